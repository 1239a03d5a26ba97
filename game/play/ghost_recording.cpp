// The ghost file form (see ghost_recording.h).
#include "game/play/ghost_recording.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game {

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'G', 'R'};
// decode accepts this version only, so a change to the byte layout or to the prediction needs a
// new number.
constexpr std::uint8_t kVersion = 2;
constexpr float kPosScale = 500.0f;  // steps of 2 mm
// A component of 1 is stored as 4096, which fits 16 bits with room for rounding.
constexpr float kRotScale = 4096.0f;
constexpr std::uint8_t kInputsChanged = 1, kCut = 2, kNibbles = 16;
// Bits 2-3 of the flag byte: the change of the time step (zigzag 0..2); 3 says a varint step follows.
constexpr int kDtEscape = 3;
// Bit 4: the seven residuals (position, rotation) all fit in -8..7 and sit in four bytes of nibbles.
constexpr int kResiduals = 7;
// Adds up to 31; decode refuses a sample with any of the three upper bits set.
constexpr std::uint8_t kFlagBits = kInputsChanged | kCut | (kDtEscape << 2) | kNibbles;
// The shortest sample is one flag byte and four nibble bytes, with the time step in the flags and
// the inputs unchanged.
constexpr std::size_t kMinSampleBytes = 5;

// Folds the sign into the lowest bit so that small values of either sign stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
std::uint64_t zig(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }
std::int64_t unzig(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Seven bits per byte, lowest first, with the top bit meaning that more follows: 300 becomes AC 02
// in hex.
void putVar(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
void putSigned(std::string& out, std::int64_t v) { putVar(out, zig(v)); }

// Failure is sticky: a read past the end gives 0 and clears ok, and nothing in here sets it again,
// so a caller may read several values and check once.
struct Reader {
    std::string_view b;
    std::size_t at = 0;
    bool ok = true;
    std::uint8_t byte() {
        if (at >= b.size()) {
            ok = false;
            return 0;
        }
        return static_cast<std::uint8_t>(b[at++]);
    }
    std::uint64_t var() {
        std::uint64_t v = 0;
        // Ten bytes are enough for 64 bits; a value still continuing after them is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t c = byte();
            if (!ok) return 0;
            v |= static_cast<std::uint64_t>(c & 0x7f) << shift;
            if (!(c & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    std::int64_t sgn() { return unzig(var()); }
};

// The limit lies within 32 bits and matches fits32 in decode. At 500 steps per metre it allows
// 4,000 km each way.
std::int32_t clampTo32(double v) { return static_cast<std::int32_t>(std::clamp(std::lround(v), -2000000000L, 2000000000L)); }
// Maps lo..hi onto 0..255, with non-finite input taken as lo. A boost of 1.75 in 1..2.5 is half
// way, 127.5, stored as 128 and read back as about 1.753.
std::uint8_t unit8(float v, float lo, float hi) {
    if (!std::isfinite(v)) v = lo;
    return static_cast<std::uint8_t>(std::lround((std::clamp(v, lo, hi) - lo) / (hi - lo) * 255.0f));
}
float fromUnit8(std::uint8_t v, float lo, float hi) { return lo + (hi - lo) * (static_cast<float>(v) / 255.0f); }

// Position predicted from the two samples before, scaled to this step's length.
std::int64_t predict(std::int64_t p1, std::int64_t p0, std::int64_t dt, std::int64_t dtPrev) {
    // Without a previous time step there is no speed to extend, so the last value is held.
    if (dtPrev <= 0) return p1;
    std::int64_t d = p1 - p0;
    std::int64_t n = d * dt;
    // Integer arithmetic gives encoder and decoder the same guess. It rounds to nearest, mirrored
    // for negatives: from 100 to 110 in 16 ms, a 17 ms step gives 178 / 16 = 11, so 121.
    return p1 + (n >= 0 ? (n + dtPrev / 2) / dtPrev : -((-n + dtPrev / 2) / dtPrev));
}

// Rounding leaves the stored components slightly off unit length, so they are normalised again.
engine::Quat quatOf(const std::int16_t r[4]) {
    engine::Quat q{r[0] / kRotScale, r[1] / kRotScale, r[2] / kRotScale, r[3] / kRotScale};
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n < 1e-6f) return engine::Quat::identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

}  // namespace

// The usual reflected CRC-32; the text 123456789 gives CBF43926 in hex. The table is built once,
// on the first call.
std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = table[(c ^ static_cast<std::uint8_t>(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Quantises one pose and appends it. Once the recording is full, further samples are dropped and
// the earlier ones stay as they are.
void GhostRecording::add(double seconds, engine::Vec3 position, engine::Quat rotation, const GhostInputs& inputs, bool cut) {
    if (samples_.size() >= maxSamples) return;
    Sample s;
    s.ms = clampTo32(seconds * 1000.0);
    // Time may stand still but not run back: the search in at() needs sorted samples, and decode
    // refuses negative steps.
    if (!samples_.empty()) s.ms = std::max(s.ms, samples_.back().ms);
    s.pos[0] = clampTo32(position.x * kPosScale);
    s.pos[1] = clampTo32(position.y * kPosScale);
    s.pos[2] = clampTo32(position.z * kPosScale);
    float n = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w);
    engine::Quat q = std::isfinite(n) && n > 1e-6f ? engine::Quat{rotation.x / n, rotation.y / n, rotation.z / n, rotation.w / n}
                                                   : engine::Quat::identity();
    // q and -q are one rotation: keep the sign nearest the last sample so the deltas stay small.
    if (!samples_.empty()) {
        const std::int16_t* r = samples_.back().rot;
        if (q.x * r[0] + q.y * r[1] + q.z * r[2] + q.w * r[3] < 0) q = {-q.x, -q.y, -q.z, -q.w};
    }
    const float c[4] = {q.x, q.y, q.z, q.w};
    for (int i = 0; i < 4; ++i) s.rot[i] = static_cast<std::int16_t>(std::lround(c[i] * kRotScale));
    // Steering uses 0 to 254 with 127 as the centre, so straight ahead comes back as exactly 0.
    // Half lock gives 64 + 127 = 191.
    s.in[0] = static_cast<std::uint8_t>(std::lround(std::clamp(std::isfinite(inputs.steer) ? inputs.steer : 0.0f, -1.0f, 1.0f) * 127.0f) + 127);
    s.in[1] = unit8(inputs.throttle, 0, 1);
    s.in[2] = unit8(inputs.brake, 0, 1);
    s.in[3] = unit8(inputs.handbrake, 0, 1);
    s.in[4] = unit8(inputs.boost, 1, 2.5f);
    // The first sample has nothing to build on, so it counts as a cut whatever the caller says;
    // decode insists on it.
    s.cut = cut || samples_.empty();
    samples_.push_back(s);
}

GhostPose GhostRecording::poseOf(const Sample& s) const {
    GhostPose p;
    p.position = {s.pos[0] / kPosScale, s.pos[1] / kPosScale, s.pos[2] / kPosScale};
    p.rotation = quatOf(s.rot);
    p.inputs.steer = (static_cast<int>(s.in[0]) - 127) / 127.0f;
    p.inputs.throttle = fromUnit8(s.in[1], 0, 1);
    p.inputs.brake = fromUnit8(s.in[2], 0, 1);
    p.inputs.handbrake = fromUnit8(s.in[3], 0, 1);
    p.inputs.boost = fromUnit8(s.in[4], 1, 2.5f);
    return p;
}

// Outside the recorded time the first or last pose is held, and an empty recording gives a default
// pose.
GhostPose GhostRecording::at(double seconds) const {
    if (samples_.empty()) return {};
    const double ms = seconds * 1000.0;
    // Finds the first sample later than the asked time, so the one before it is at or before that
    // time. Of several samples with equal times, the last is used.
    auto next = std::upper_bound(samples_.begin(), samples_.end(), ms, [](double v, const Sample& s) { return v < s.ms; });
    if (next == samples_.begin()) return poseOf(samples_.front());
    if (next == samples_.end()) return poseOf(samples_.back());
    const Sample& a = *(next - 1);
    const Sample& b = *next;
    GhostPose pa = poseOf(a);
    // Before a cut the old pose is held until the new one is due, so the vehicle jumps instead of
    // gliding across the gap.
    if (b.cut || b.ms <= a.ms) return pa;
    GhostPose pb = poseOf(b);
    // Between samples at 1000 and 1040 ms, a time of 1010 gives 0.25.
    float k = static_cast<float>((ms - a.ms) / (b.ms - a.ms));
    pa.position = engine::lerp(pa.position, pb.position, k);
    // The samples are close together: a normalised blend is as good as a slerp.
    engine::Quat q{pa.rotation.x + (pb.rotation.x - pa.rotation.x) * k, pa.rotation.y + (pb.rotation.y - pa.rotation.y) * k,
                   pa.rotation.z + (pb.rotation.z - pa.rotation.z) * k, pa.rotation.w + (pb.rotation.w - pa.rotation.w) * k};
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n > 1e-6f) pa.rotation = {q.x / n, q.y / n, q.z / n, q.w / n};
    return pa;
}

// Writes the header, the samples as differences from a prediction, and the checksum. decode
// repeats the same predictions, so the two must be changed together.
std::string GhostRecording::encode() const {
    std::string out(kMagic, 4);
    out.push_back(static_cast<char>(kVersion));
    // Negative numbers are written as 0; cast to unsigned they would become huge and decode would
    // refuse the header.
    putVar(out, static_cast<std::uint64_t>(std::max(0, level)));
    putVar(out, static_cast<std::uint64_t>(std::max(0, vehicleClass)));
    putVar(out, static_cast<std::uint64_t>(std::max(0, vehicle)));
    putSigned(out, score);
    putVar(out, samples_.size());
    out.reserve(out.size() + samples_.size() * 6 + 8);
    const Sample* p0 = nullptr;  // two samples back, on the same stretch
    const Sample* p1 = nullptr;  // the sample before
    std::int64_t dtPrev = 0;
    for (const Sample& s : samples_) {
        // The first step is the sample's own time, counted from zero.
        const std::int64_t dt = p1 ? s.ms - p1->ms : s.ms;
        const bool changed = !p1 || !std::equal(std::begin(s.in), std::end(s.in), std::begin(p1->in));
        std::int64_t res[kResiduals];
        // A cut stores the full value, the sample after it a plain difference, and later ones the
        // distance from the predicted path. After 100 and 110 at even steps, 121 is stored as 1.
        for (int i = 0; i < 3; ++i)
            res[i] = s.pos[i] - (s.cut ? 0 : p0 ? predict(p1->pos[i], p0->pos[i], dt, dtPrev) : p1->pos[i]);
        for (int i = 0; i < 4; ++i)
            res[3 + i] = s.rot[i] - (s.cut ? 0 : p0 ? predict(p1->rot[i], p0->rot[i], dt, dtPrev) : p1->rot[i]);
        const bool nibbles = !s.cut && std::all_of(std::begin(res), std::end(res), [](std::int64_t v) { return v >= -8 && v <= 7; });
        // After a step of 16 ms, 16 gives 0, 15 gives 1 and 17 gives 2, which all fit the flag
        // bits. A step of 18 gives 4, so the escape is set and the whole step, 18, follows.
        const std::uint64_t dz = zig(dt - dtPrev);
        const std::uint8_t flags = (changed ? kInputsChanged : 0) | (s.cut ? kCut : 0) | (nibbles ? kNibbles : 0) |
                                   static_cast<std::uint8_t>(std::min<std::uint64_t>(dz, kDtEscape) << 2);
        out.push_back(static_cast<char>(flags));
        if (dz >= static_cast<std::uint64_t>(kDtEscape)) putVar(out, static_cast<std::uint64_t>(dt));
        if (nibbles) {
            for (int i = 0; i < kResiduals; i += 2) {
                // Two residuals share a byte in four-bit two's complement, the first in the lower
                // half: 5 and -3 become D5 in hex. The seventh leaves its upper half zero.
                const int lo = static_cast<int>(res[i]) & 0xf;
                const int hi = i + 1 < kResiduals ? (static_cast<int>(res[i + 1]) & 0xf) : 0;
                out.push_back(static_cast<char>(lo | (hi << 4)));
            }
        } else {
            for (std::int64_t v : res) putSigned(out, v);
        }
        if (changed) out.append(reinterpret_cast<const char*>(s.in), 5);
        // After a cut the next sample must not be predicted from the jump, so the older reference
        // is dropped.
        p0 = s.cut ? nullptr : p1;
        p1 = &s;
        dtPrev = dt;
    }
    // The checksum covers everything before it, header included, and is written lowest byte first
    // whatever the machine's own order.
    const std::uint32_t c = crc32(out);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((c >> (8 * i)) & 0xff));
    return out;
}

// Gives a recording only if all the checks pass; otherwise the result is empty and why says what
// was wrong. The version is tested ahead of the checksum, so another format is reported as that
// and not as damage.
std::optional<GhostRecording> GhostRecording::decode(std::string_view bytes, std::string& why) {
    // Nine bytes are the magic, the version and the checksum; the subtractions of 4 below rely on
    // this minimum.
    if (bytes.size() < 4 + 1 + 4 || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
        why = "not a ghost recording";
        return std::nullopt;
    }
    if (static_cast<std::uint8_t>(bytes[4]) != kVersion) {
        why = "ghost format version " + std::to_string(static_cast<std::uint8_t>(bytes[4])) + " is not known";
        return std::nullopt;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[bytes.size() - 4 + i])) << (8 * i);
    if (crc32(body) != stored) {
        why = "damaged (checksum differs)";
        return std::nullopt;
    }
    Reader r{body, 5};
    GhostRecording g;
    const std::uint64_t level = r.var(), cls = r.var(), vehicle = r.var();
    const std::int64_t score = r.sgn();
    const std::uint64_t count = r.var();
    // The ranges are checked on the wide values, before the casts to int could cut them down.
    if (!r.ok || level > 100000 || cls > 100 || vehicle > 100000 || score < INT32_MIN || score > INT32_MAX) {
        why = "damaged header";
        return std::nullopt;
    }
    // Every sample takes some bytes, so a count the bytes cannot hold is refused before any allocation.
    if (count == 0 || count > maxSamples || count > (body.size() - r.at) / kMinSampleBytes) {
        why = "damaged (sample count " + std::to_string(count) + ")";
        return std::nullopt;
    }
    g.level = static_cast<int>(level);
    g.vehicleClass = static_cast<int>(cls);
    g.vehicle = static_cast<int>(vehicle);
    g.score = static_cast<int>(score);
    // Reserving the full count also keeps p0 and p1 valid: they point into this vector, which must
    // not reallocate during the loop.
    g.samples_.reserve(count);
    const Sample* p0 = nullptr;
    const Sample* p1 = nullptr;
    std::int64_t dtPrev = 0;
    auto fits32 = [](std::int64_t v) { return v >= -2000000000LL && v <= 2000000000LL; };
    auto fits16 = [](std::int64_t v) { return v >= -4200 && v <= 4200; };  // |component| <= 1 and rounding
    for (std::uint64_t i = 0; i < count; ++i) {
        Sample s;
        const std::uint8_t flags = r.byte();
        if (flags & ~kFlagBits) r.ok = false;
        s.cut = (flags & kCut) != 0;
        if (!p1 && !s.cut) r.ok = false;  // the first sample stands on its own
        if (s.cut && (flags & kNibbles)) r.ok = false;
        const std::uint64_t dz = (flags >> 2) & kDtEscape;
        // The small codes are changes to the previous step: 1 means one millisecond less, 2 one
        // more. The escape is followed by the step itself.
        std::int64_t dt = dz == static_cast<std::uint64_t>(kDtEscape) ? static_cast<std::int64_t>(r.var()) : dtPrev + unzig(dz);
        // One step may span an hour at most. A varint too large for the signed type shows up as
        // negative and is refused too.
        if (dt < 0 || dt > 3600000) r.ok = false;
        const std::int64_t ms = (p1 ? p1->ms : 0) + dt;
        if (!fits32(ms)) r.ok = false;
        s.ms = static_cast<std::int32_t>(ms);
        std::int64_t res[kResiduals] = {};
        if (flags & kNibbles) {
            for (int k = 0; k < kResiduals; k += 2) {
                const std::uint8_t b = r.byte();
                // Restores the sign of a four-bit value: D in hex is 5 - 8 = -3.
                res[k] = (b & 0x7) - (b & 0x8);
                // The last byte holds a single residual, so its upper half must be zero.
                if (k + 1 < kResiduals) res[k + 1] = ((b >> 4) & 0x7) - ((b >> 4) & 0x8);
                else if (b >> 4) r.ok = false;
            }
        } else {
            for (auto& v : res) {
                v = r.sgn();
                // A residual may exceed the range of a position, since going from -2 to 2 billion
                // is a difference of 4 billion. Dividing by 4 allows up to about 8 billion.
                if (!fits32(v / 4)) r.ok = false;
            }
        }
        for (int k = 0; k < 3 && r.ok; ++k) {
            // This must match the expression in encode exactly; a different guess would shift this
            // sample and those predicted from it.
            const std::int64_t guess = s.cut ? 0 : p0 ? predict(p1->pos[k], p0->pos[k], dt, dtPrev) : p1->pos[k];
            const std::int64_t v = guess + res[k];
            if (!fits32(v)) r.ok = false;
            s.pos[k] = static_cast<std::int32_t>(v);
        }
        std::int64_t norm = 0;
        for (int k = 0; k < 4 && r.ok; ++k) {
            const std::int64_t guess = s.cut ? 0 : p0 ? predict(p1->rot[k], p0->rot[k], dt, dtPrev) : p1->rot[k];
            // A residual far out of range is replaced by 20000, which fits16 then refuses.
            const std::int64_t v = res[3 + k] < -20000 || res[3 + k] > 20000 ? 20000 : guess + res[3 + k];
            if (!fits16(v)) r.ok = false;
            s.rot[k] = static_cast<std::int16_t>(v);
            norm += v * v;
        }
        // A rotation is a unit quaternion, give or take the rounding.
        if (r.ok && (norm < 4000LL * 4000 || norm > 4200LL * 4200)) r.ok = false;
        // Unchanged inputs are copied from the sample before. The first sample has none before it
        // and must bring its own.
        if (flags & kInputsChanged) {
            for (auto& b : s.in) b = r.byte();
        } else if (p1) {
            std::copy(std::begin(p1->in), std::end(p1->in), std::begin(s.in));
        } else {
            r.ok = false;
        }
        // One check covers all the reads and tests above, and it comes before the sample is
        // stored.
        if (!r.ok) {
            why = "damaged (sample " + std::to_string(i) + " of " + std::to_string(count) + ")";
            return std::nullopt;
        }
        g.samples_.push_back(s);
        p1 = &g.samples_.back();
        // Sets the references as encode does: none two back after a cut, otherwise the last but
        // one.
        p0 = s.cut ? nullptr : (g.samples_.size() >= 2 ? &g.samples_[g.samples_.size() - 2] : nullptr);
        dtPrev = dt;
    }
    // The samples must use up the body exactly; leftover bytes mean that the count and the data
    // disagree.
    if (r.at != body.size()) {
        why = "damaged (" + std::to_string(body.size() - r.at) + " bytes after the last sample)";
        return std::nullopt;
    }
    return g;
}

}  // namespace game
