// Particle pool, skid marks and the bursts of the game's events (see particles.h).
#include "kits/effects/particles.h"

#include <algorithm>
#include <cmath>

namespace kits {

using engine::Color;
using engine::Vec3;

// ---- pool ------------------------------------------------------------------------------------

ParticlePool::ParticlePool() { live_.reserve(kCapacity); }

// Holds at most kCapacity particles, the room reserved by the constructor. Once full, a new
// particle replaces an existing one rather than being dropped.
void ParticlePool::spawn(const Particle& p) {
    if (static_cast<int>(live_.size()) < kCapacity) {
        live_.push_back(p);
        return;
    }
    // Full: slots are taken in turn, which mostly hits the older puffs.
    live_[nextVictim_++ % kCapacity] = p;
}

void ParticlePool::update(float dt) {
    // Written this way round so that NaN is refused along with zero and negative steps.
    if (!(dt > 0)) return;
    for (std::size_t i = 0; i < live_.size();) {
        Particle& p = live_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle takes the dead one's place and i stays put, so the moved one is
            // still updated in this step. With 5 alive and index 1 dying, index 4 moves to 1 and 4
            // remain. The pool is therefore not ordered by age.
            p = live_.back();
            live_.pop_back();
            continue;
        }
        p.velocity.y -= p.gravity * dt;
        // Clamped at zero because a long step would otherwise reverse the motion: drag 2.5 with dt
        // 0.5 gives 1 - 1.25.
        p.velocity *= std::max(0.0f, 1.0f - p.drag * dt);
        p.position += p.velocity * dt;
        p.size = std::max(0.01f, p.size + p.grow * dt);
        ++i;
    }
}

void ParticlePool::clear() {
    live_.clear();
    nextVictim_ = 0;
}

// ---- skid marks ------------------------------------------------------------------------------

void SkidMarks::add(const SkidSegment& s) {
    if (static_cast<int>(ring_.size()) < kCapacity) {
        ring_.push_back(s);
        return;
    }
    // head_ stays 0 while the ring fills, so the first segment overwritten is the oldest, and
    // moving it on by one keeps it at the oldest.
    ring_[head_] = s;
    head_ = (head_ + 1) % kCapacity;
}

void SkidMarks::update(float dt) {
    if (!(dt > 0)) return;
    // Segments past their life stay in the ring, whose order the overwriting in add() depends on;
    // fade() returns 0 for them.
    for (SkidSegment& s : ring_) s.age += dt;
}

void SkidMarks::clear() {
    ring_.clear();
    head_ = 0;
}

float SkidMarks::fade(const SkidSegment& s) {
    if (s.age >= kLife) return 0;
    if (s.age <= kFadeStart) return 1;
    // Falls in a straight line from 1 at kFadeStart to 0 at kLife, so halfway between the two
    // gives 0.5.
    return 1 - (s.age - kFadeStart) / (kLife - kFadeStart);
}

// ---- generator -------------------------------------------------------------------------------

float EffectRandom::value() {
    // An xorshift step. A zero state would stay zero for good, so s_ must start from a nonzero
    // value.
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // For a 32-bit state this keeps the upper 24 bits, which a float holds exactly, so the result
    // stays below 1: at most 16777215 / 16777216.
    return static_cast<float>(s_ >> 8) / static_cast<float>(1u << 24);
}

Vec3 EffectRandom::inSphere(float radius) {
    // Draws points in a cube until one lies in the sphere, as about 52% do. Eight misses in a row
    // come about 3 times in 1000 and give the default vector.
    for (int i = 0; i < 8; ++i) {
        Vec3 v{range(-1, 1), range(-1, 1), range(-1, 1)};
        if (v.sqrLength() <= 1) return v * radius;
    }
    return {};
}

// ---- Effects ---------------------------------------------------------------------------------

ParticlePool& Effects::pool() {
    static ParticlePool p;
    return p;
}

SkidMarks& Effects::marks() {
    static SkidMarks m;
    return m;
}

// A generator of its own, so switching effects off leaves the engine::Random sequence that
// Exploder draws from unchanged.
EffectRandom& Effects::random() {
    static EffectRandom r;
    return r;
}

namespace {

Color jitter(Color c, float amount) {
    // One factor for all three channels changes the brightness and keeps the hue; amount 0.12
    // gives 0.88 to 1.12.
    float k = 1 + Effects::random().range(-amount, amount);
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Sparks are tiny on screen: drawn hotter than white so the few pixels they cover still glow.
constexpr Color kSpark{2.4f, 1.8f, 0.8f, 1};

// `n` particles thrown out of `at` at speed lo..hi, upwards biased by `lift`.
void spray(int n, Vec3 at, Vec3 carry, float lo, float hi, float lift, Particle base, Color color, float sizeJitter) {
    EffectRandom& r = Effects::random();
    for (int i = 0; i < n; ++i) {
        Vec3 d = r.inSphere(1.0f);
        // Upward directions pass unchanged, downward ones are bent up by lift: y = -0.5 becomes 0
        // at lift 0.5 and 0.5 at lift 1.
        d.y = std::fabs(d.y) * lift + (1 - lift) * d.y;
        if (d.sqrLength() < 1e-6f) d = Vec3::up();
        Particle p = base;
        p.position = at + r.inSphere(0.15f);
        p.velocity = carry + d.normalized() * r.range(lo, hi);
        p.color = jitter(color, 0.12f);
        p.size = base.size * (1 + r.range(-sizeJitter, sizeJitter));
        // Lifetimes are spread so that a burst thins out instead of vanishing at once.
        p.life = base.life * r.range(0.7f, 1.2f);
        Effects::pool().spawn(p);
    }
}

Particle puff(float size, float grow, float life, float drag, float gravity, bool additive) {
    Particle p;
    p.size = size;
    p.grow = grow;
    p.life = life;
    p.drag = drag;
    p.gravity = gravity;
    p.additive = additive;
    return p;
}

Particle sparkBase() { return puff(0.22f, -0.2f, 0.6f, 0.6f, 9.81f, true); }

}  // namespace

void Effects::burst(Burst kind, Vec3 at, Vec3 carry) {
    // Counted before enabled is looked at, so the totals tell which events happened even with
    // effects off.
    switch (kind) {
        case Burst::Sparkle: ++sparkles; break;
        case Burst::SavePoint: ++savePointBursts; break;
        case Burst::Finish: ++finishBursts; break;
        case Burst::Sparks: ++sparkBursts; break;
        case Burst::Crash: ++crashBursts; break;
        case Burst::Landing: ++landingBursts; break;
    }
    if (!enabled) return;
    switch (kind) {
        case Burst::Sparkle:
            spray(30, at, {}, 2.0f, 5.0f, 0.6f, puff(0.35f, -0.3f, 0.8f, 2.5f, -0.5f, true), {2.0f, 1.7f, 0.7f, 1}, 0.4f);
            break;
        case Burst::SavePoint: {
            // A ring of light spreading along the ground, and a column going up.
            Particle p = puff(0.35f, 0, 0.9f, 1.8f, 0, true);
            for (int i = 0; i < 36; ++i) {
                // Steps of 10 degrees: i = 9 is a quarter turn.
                float a = static_cast<float>(i) / 36 * 6.2831853f;
                Particle q = p;
                q.position = at + Vec3{0, 0.3f, 0};
                q.velocity = Vec3{std::cos(a), 0.15f, std::sin(a)} * 7.0f;
                q.color = {0.3f, 0.8f, 1.0f, 1};
                pool().spawn(q);
            }
            // Changed after the ring has copied p, so the ring stays without gravity while the
            // column floats up.
            p.gravity = -3;
            spray(24, at + Vec3{0, 0.5f, 0}, {}, 0.5f, 1.5f, 1.0f, p, {0.6f, 0.95f, 1.0f, 1}, 0.3f);
            break;
        }
        case Burst::Finish: {
            // Confetti in the game's colours, falling slowly.
            static const Color confetti[] = {{1, 0.25f, 0.2f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.9f, 0.4f, 1},
                                             {0.3f, 0.6f, 1, 1}, {1, 1, 1, 1}};
            Particle p = puff(0.28f, 0, 2.2f, 1.4f, 3.0f, false);
            // One spray of 20 per colour, 100 pieces in all; the loop bound must match the length
            // of the table.
            for (int i = 0; i < 5; ++i) spray(20, at + Vec3{0, 2.0f, 0}, carry * 0.3f, 4, 10, 0.9f, p, confetti[i], 0.3f);
            break;
        }
        case Burst::Sparks: spray(40, at, carry * 0.5f, 3, 9, 0.5f, sparkBase(), kSpark, 0.3f); break;
        case Burst::Crash: {
            spray(70, at, carry * 0.5f, 4, 12, 0.5f, sparkBase(), kSpark, 0.3f);
            // Few big puffs rather than many: the software renderers pay for every covered pixel.
            spray(24, at + Vec3{0, 0.5f, 0}, carry * 0.3f, 1, 5, 0.7f, puff(1.0f, 1.4f, 0.7f, 2.2f, -2.5f, true),
                  {1.0f, 0.45f, 0.1f, 1}, 0.4f);
            spray(16, at + Vec3{0, 0.8f, 0}, carry * 0.2f, 0.5f, 2.5f, 0.9f, puff(1.2f, 0.8f, 2.6f, 1.2f, -1.2f, false),
                  {0.18f, 0.17f, 0.17f, 0.85f}, 0.3f);
            break;
        }
        case Burst::Landing:
            spray(16, at, carry * 0.4f, 1.5f, 4.0f, 0.3f, puff(0.7f, 1.3f, 1.1f, 2.4f, -0.3f, false), {0.62f, 0.54f, 0.42f, 0.55f},
                  0.3f);
            break;
    }
}

void Effects::dust(Vec3 at, Vec3 carry, int count, bool smoke) {
    if (count <= 0) return;
    (smoke ? smokePuffs : dustPuffs) += count;
    if (!enabled) return;
    Particle p = smoke ? puff(0.55f, 1.5f, 1.6f, 2.0f, -0.6f, false) : puff(0.5f, 1.1f, 1.0f, 2.0f, -0.2f, false);
    Color c = smoke ? Color{0.82f, 0.82f, 0.84f, 0.5f} : Color{0.60f, 0.52f, 0.40f, 0.5f};
    spray(count, at + Vec3{0, 0.3f, 0}, carry, 0.4f, 1.6f, 0.8f, p, c, 0.3f);
}

void Effects::flame(Vec3 at, Vec3 backwards, Vec3 carry, int count) {
    if (count <= 0) return;
    flamePuffs += count;
    if (!enabled) return;
    EffectRandom& r = random();
    // Seen from the chase camera the flame comes straight at the eye, so it must be long and open
    // out to read as one; a faster ride blows it out further behind.
    const float stretch = 1 + std::clamp(carry.length() / 30.0f, 0.0f, 1.2f);
    for (int i = 0; i < count; ++i) {
        // Even steps add a core, so count 3 makes 3 flame particles and 2 cores, while flamePuffs
        // grows by 3.
        if (i % 2 == 0) {
            // The hot core at the nozzle: short, tight, blue-white.
            Particle c;
            c.position = at + r.inSphere(0.03f);
            c.velocity = carry + backwards * r.range(3, 5);
            c.size = r.range(0.3f, 0.4f);
            c.grow = -0.8f;
            c.life = r.range(0.05f, 0.09f);
            c.additive = true;
            c.color = {0.7f, 0.85f, 1.8f, 1};
            pool().spawn(c);
        }
        // The flame: yellow at the root, opening and cooling to orange and red (the draw cools
        // it), licking up a little as it goes.
        Particle p;
        p.position = at + backwards * r.range(0.05f, 0.3f) + r.inSphere(0.06f);
        // stretch runs from 1 to 2.2: a carry of length 15 gives 1.5, so 7.5 to 11.25 here, and
        // from 36 on it stays at 2.2. backwards is not normalised, so its length scales the speed
        // as well.
        p.velocity = carry + backwards * (r.range(5, 7.5f) * stretch) + r.inSphere(0.8f);
        p.size = r.range(0.3f, 0.5f);
        p.grow = r.range(0.9f, 1.5f);
        p.life = r.range(0.14f, 0.22f) * stretch;
        p.gravity = -3;
        p.additive = true;
        p.color = r.value() < 0.3f ? Color{1.7f, 1.1f, 0.35f, 1} : Color{1.6f, 0.62f, 0.14f, 1};
        pool().spawn(p);
    }
}

void Effects::skid(const SkidSegment& s) {
    ++skidSegments;
    if (enabled) marks().add(s);
}

void Effects::update(float dt) {
    pool().update(dt);
    marks().update(dt);
    alive = pool().alive();
}

void Effects::reset() {
    pool().clear();
    marks().clear();
    // Restarting the generator lets the same calls after a reset give the same particles. enabled
    // is left as it was.
    random() = EffectRandom();
    dustPuffs = smokePuffs = skidSegments = flamePuffs = 0;
    sparkles = savePointBursts = finishBursts = sparkBursts = crashBursts = landingBursts = jumps = 0;
    alive = 0;
    rpm = 0;
    gear = 1;
}

}  // namespace kits
