// Sound generation (see sound_synth.h): a few oscillators, noise and envelopes, and a small
// sequencer for the music loops (drums, bass, pad and arpeggio over a four-chord progression).
// Loops are written with wrap-around, so the tail of the last bar sounds into the first and the
// loop point cannot be heard.
#include "engine/audio/sdl/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>

namespace engine {

namespace {

using std::numbers::pi;

// Equal temperament with note 69 at 440 Hz: every 12 steps double the frequency, so note 81 gives
// 880 Hz. The note is a double so that a caller can detune by part of a semitone, as the pad in
// music() does with 0.07.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Noise {
    // A xorshift generator must not hold zero, since shifting and XORing zero gives zero for ever.
    // The fixed start makes each clip come out the same on every run.
    std::uint32_t s = 0x9e3779b9u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Dividing by 2^31 spreads the 32-bit state over 0 to 2 and the subtraction centres it: a
        // state of 2147483648 gives 0.
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

struct Buffer {
    int rate;
    std::vector<float> s;
    bool wrap = false;
    // The length is cut to whole samples but never falls below one, so the modulo in add() has no
    // zero divisor even for a zero or negative duration.
    Buffer(int r, double seconds, bool loop = false)
        : rate(r), s(static_cast<std::size_t>(std::max(1.0, seconds * r)), 0.0f), wrap(loop) {}
    void add(long i, float v) {
        if (wrap) {
            long n = static_cast<long>(s.size());
            // The remainder keeps the sign of i, hence the correction after it. With n = 100,
            // index 105 lands on 5, and -3 stays -3 until n is added and makes it 97.
            i %= n;
            if (i < 0) i += n;
        } else if (i < 0 || i >= static_cast<long>(s.size())) {
            return;
        }
        // Samples are summed, not replaced, so overlapping notes and layers mix. The sum may pass
        // 1 here, as finish() scales it later.
        s[static_cast<std::size_t>(i)] += v;
    }
    // Serves for lengths as well as positions: 0.3 s at 48000 is 14400 samples.
    long at(double seconds) const { return static_cast<long>(std::lround(seconds * rate)); }
};

float tri(double phase) {
    // Phase counts cycles, not radians, and only its fraction matters. The wave starts at -1,
    // crosses 0 at 0.25, peaks at 1 at 0.5 and comes back down.
    double p = phase - std::floor(phase);
    return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
}
float saw(double phase) { return static_cast<float>(2 * (phase - std::floor(phase)) - 1); }
// The duty is the share of the cycle spent at +1. Any value but 0.5 shifts the average: 0.3 gives
// 0.3 - 0.7 = -0.4.
float square(double phase, double duty = 0.5) { return phase - std::floor(phase) < duty ? 1.0f : -1.0f; }

// A plucked or struck tone: `shape` of the phase, exponential decay.
void tone(Buffer& b, double start, double length, double hz, float gain, double decay,
          const std::function<float(double)>& shape, double attack = 0.004) {
    long i0 = b.at(start), n = b.at(length);
    double phase = 0;
    for (long k = 0; k < n; ++k) {
        double t = static_cast<double>(k) / b.rate;
        // A linear rise over `attack` seconds multiplied by the decay, so a tone starts from zero
        // and does not click. A larger `decay` dies away faster; 0 would hold the level.
        double env = std::min(1.0, t / attack) * std::exp(-t * decay);
        // The last 10 ms fade out whatever the decay has left, because a tone cut off at full
        // level would click. At 48000 that is 480 samples, the final one scaled by 1/480.
        double tailFade = std::min(1.0, static_cast<double>(n - k) / (0.01 * b.rate));
        b.add(i0 + k, static_cast<float>(shape(phase) * env * tailFade) * gain);
        phase += hz / b.rate;
    }
}

void sine(Buffer& b, double start, double length, double hz, float gain, double decay, double attack = 0.004) {
    tone(b, start, length, hz, gain, decay, [](double p) { return static_cast<float>(std::sin(2 * pi * p)); }, attack);
}

// Filtered noise: a one-pole low-pass from `cutoffHz`, optionally high-passed.
void noiseBurst(Buffer& b, double start, double length, float gain, double decay, double lowHz, double highHz,
                std::uint32_t seed) {
    Noise nz;
    // The multiplication spreads small neighbouring seeds over all the bits, so bursts with seeds
    // 1 and 2 start from very different states. Equal seeds give equal noise.
    nz.s ^= seed * 2654435761u;
    long i0 = b.at(start), n = b.at(length);
    // The share of the distance to the input that the filter covers per sample. 5000 Hz at a rate
    // of 32000 gives 1 - exp(-0.98), about 0.63; a cut-off of 0 gives 0, a filter that never
    // moves.
    double aLow = 1 - std::exp(-2 * pi * lowHz / b.rate);
    double aHigh = 1 - std::exp(-2 * pi * highHz / b.rate);
    double lp = 0, lp2 = 0;
    for (long k = 0; k < n; ++k) {
        double t = static_cast<double>(k) / b.rate;
        double x = nz.next();
        lp += aLow * (x - lp);
        // The second filter follows the first at `highHz`, and subtracting it below removes what
        // lies under that frequency, which leaves a band between the two cut-offs.
        lp2 += aHigh * (lp - lp2);
        double y = highHz > 0 ? lp - lp2 : lp;
        double env = std::min(1.0, t / 0.002) * std::exp(-t * decay);
        b.add(i0 + k, static_cast<float>(y * env) * gain);
    }
}

// A whoosh: noise through a low-pass whose cut-off sweeps from `fromHz` to `toHz` over the
// buffer, swelling and fading.
void sweptNoise(Buffer& b, double fromHz, double toHz) {
    Noise nz;
    double lp = 0;
    long n = static_cast<long>(b.s.size());
    for (long k = 0; k < n; ++k) {
        // Runs from 0 to just under 1 over the whole buffer, so the buffer's length alone sets how
        // fast the sweep goes.
        double t = static_cast<double>(k) / n;
        double a = 1 - std::exp(-2 * pi * (fromHz + (toHz - fromHz) * t) / b.rate);
        lp += a * (nz.next() - lp);
        // This assigns instead of adding, so it wipes anything already in the buffer; other layers
        // have to come after it. The half sine starts at zero, is loudest in the middle and
        // returns to about zero.
        b.s[static_cast<std::size_t>(k)] = static_cast<float>(lp * std::sin(pi * t));
    }
}

void kick(Buffer& b, double at, float gain) {
    long i0 = b.at(at), n = b.at(0.3);
    double phase = 0;
    for (long k = 0; k < n; ++k) {
        double t = static_cast<double>(k) / b.rate;
        // The pitch drops from 155 Hz at the start to about 52 Hz after 0.1 s and settles towards
        // 45. Because it changes, the phase is accumulated step by step rather than computed as hz
        // * t.
        double hz = 45 + 110 * std::exp(-t * 28);
        b.add(i0 + k, static_cast<float>(std::sin(2 * pi * phase) * std::exp(-t * 9)) * gain);
        phase += hz / b.rate;
    }
}

void finish(Buffer& b, float peak = 0.9f) {
    float m = 0;
    for (float v : b.s) m = std::max(m, std::fabs(v));
    // A buffer that is silent, or nearly so, keeps its level instead of being divided by a peak
    // close to zero.
    float g = m > 1e-6f ? peak / m : 1.0f;
    // Soft saturation lifts quiet parts more than loud ones, so `peak` is the level going in, not
    // coming out: 0.9 becomes tanh(1.08) / tanh(1.2), about 0.95. Dividing by tanh(1.2) keeps an
    // input of 1 at 1.
    for (float& v : b.s) v = std::tanh(v * g * 1.2f) / std::tanh(1.2f);
}

std::shared_ptr<SoundClip> pack(const std::string& name, Buffer& b, float peak = 0.9f) {
    // Changes the caller's buffer in place, so a buffer should be packed once, after its last
    // layer.
    finish(b, peak);
    auto c = std::make_shared<SoundClip>();
    c->name = name;
    c->rate = b.rate;
    c->samples.reserve(b.s.size());
    // Scaling by 32767 on both sides keeps the range symmetrical and matches SoundClip::kScale,
    // which turns the samples back into -1 to 1.
    for (float v : b.s) c->samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    return c;
}

struct Chord {
    int root;    // midi
    bool minor;
};

// Four-chord loop: kick, clap, hats, bass on eighths (sixteenths when `drive`), a soft pad and a
// plucked arpeggio.
std::shared_ptr<SoundClip> music(const std::string& name, int rate, double bpm, const std::vector<Chord>& chords,
                                 bool drive) {
    // The loops are the longest clips by far; their brightest part, the hats, is noise filtered
    // to 6-12 kHz, which 32 kHz still holds, at two thirds of the memory of 48 kHz (the mixer
    // resamples by the clip's rate).
    rate = std::min(rate, 32000);
    const double beat = 60.0 / bpm;
    const double bar = beat * 4;
    // The progression is played twice, so four chords fill eight bars: 15 s at 128 beats a minute.
    // The index into the chords wraps round for the second half.
    const int bars = static_cast<int>(chords.size()) * 2;
    Buffer b(rate, bar * bars, true);
    for (int bi = 0; bi < bars; ++bi) {
        const Chord& ch = chords[static_cast<std::size_t>(bi) % chords.size()];
        double t0 = bi * bar;
        int third = ch.minor ? 3 : 4;
        // Root, third and fifth as semitones above the root: a major 60 gives 60, 64, 67 and a
        // minor 57 gives 57, 60, 64.
        int notes[3] = {ch.root, ch.root + third, ch.root + 7};
        // Drums.
        for (int q = 0; q < 4; ++q) {
            double t = t0 + q * beat;
            // Beats one and three; with `drive`, every second bar gets another kick on its last
            // beat.
            if (q == 0 || q == 2 || (drive && q == 3 && bi % 2 == 1)) kick(b, t, 0.9f);
            if (q == 1 || q == 3) noiseBurst(b, t, 0.2, 0.45f, 22, 5000, 900, static_cast<std::uint32_t>(bi * 7 + q));
            for (int e = 0; e < 2; ++e)
                noiseBurst(b, t + e * beat / 2, 0.05, e == 1 ? 0.16f : 0.10f, 70, 12000, 6000,
                           static_cast<std::uint32_t>(bi * 31 + q * 3 + e));
        }
        // Bass.
        int steps = drive ? 16 : 8;
        double step = bar / steps;
        for (int s = 0; s < steps; ++s) {
            // Two octaves below the root, so 60 becomes 36. With `drive`, the last of every four
            // steps jumps up an octave.
            int n = notes[0] - 24 + ((s % 4 == 3 && drive) ? 12 : 0);
            tone(b, t0 + s * step, step * 0.95, midiHz(n), 0.32f, 5.0,
                 [](double p) { return 0.7f * tri(p) + 0.3f * square(p, 0.3); });
        }
        // Pad: the triad held over the bar, slow attack, detuned saws.
        for (int k = 0; k < 3; ++k)
            for (double det : {-0.07, 0.07})
                tone(b, t0, bar, midiHz(notes[k] - 12 + det), 0.045f, 0.6,
                     [](double p) { return 0.6f * saw(p) + 0.4f * tri(p); }, 0.25);
        // Arpeggio on sixteenths.
        static const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int s = 0; s < 16; ++s) {
            int idx = pattern[s % 8];
            // An octave above the triad. In the second half of the bar the root goes up once more,
            // so for root 60 it sounds as 72 and then as 84.
            int n = notes[idx] + 12 + ((s / 8) % 2 == 1 && idx == 0 ? 12 : 0);
            // Each note lasts 1.6 steps and so rings into the next one. The last note of the last
            // bar runs past the end, and the buffer's wrap carries it to the start.
            tone(b, t0 + s * bar / 16, bar / 16 * 1.6, midiHz(n), 0.13f, 14.0,
                 [](double p) { return static_cast<float>(0.7 * std::sin(2 * pi * p)) + 0.3f * tri(2 * p); });
        }
    }
    return pack(name, b, 0.8f);
}

// One second with whole cycles of every part, so it loops seamlessly at any pitch. The bright
// layer (the engine under load) fires at the same rate, so the two blend sample for sample, and
// adds the upper harmonics and intake rasp of a revving engine.
std::shared_ptr<SoundClip> engineLoop(int rate, bool bright) {
    Buffer b(rate, 1.0, true);
    Noise nz;
    double lp = 0;
    // All parts must complete whole cycles in the one second: 60 here, 30 for the half-rate square
    // and the pulse. An f of 61 would leave that square at 30.5 cycles and put a jump at the loop
    // point.
    const double f = 60;
    for (std::size_t k = 0; k < b.s.size(); ++k) {
        double t = static_cast<double>(k) / rate;
        if (!bright) {
            double v = 0.55 * saw(f * t) + 0.3 * std::sin(2 * pi * 2 * f * t) + 0.2 * square(f * t * 0.5, 0.35);
            // Firing pulses give the putter of a four-stroke.
            double pulse = 0.65 + 0.35 * std::sin(2 * pi * 30 * t);
            lp += 0.08 * (nz.next() - lp);
            b.s[k] = static_cast<float>(v * pulse * 0.7 + lp * 0.5);
        } else {
            double v = 0.5 * saw(f * t) + 0.35 * square(f * t, 0.3) + 0.22 * std::sin(2 * pi * 3 * f * t) +
                       0.16 * std::sin(2 * pi * 5 * f * t) + 0.1 * saw(4 * f * t);
            double pulse = 0.75 + 0.25 * std::sin(2 * pi * 30 * t);
            lp += 0.3 * (nz.next() - lp);
            b.s[k] = static_cast<float>(v * pulse * 0.75 + lp * 0.35 * pulse);
        }
    }
    // Soften the buzz; less of it for the bright layer.
    double y = 0;
    // The filter value y is carried from one pass into the next, so the second pass starts from
    // the end of the clip instead of from silence.
    for (int pass = 0; pass < (bright ? 1 : 2); ++pass)
        for (float& x : b.s) {
            y += (bright ? 0.6 : 0.35) * (x - y);
            x = static_cast<float>(y);
        }
    return pack(bright ? "EngineBright" : "Engine", b, 0.7f);
}

// Tyres sliding: a wavering squeal over rough hiss, one second that loops.
std::shared_ptr<SoundClip> skidLoop(int rate) {
    Buffer b(rate, 1.0, true);
    long n = static_cast<long>(b.s.size());
    double phase = 0;
    for (long k = 0; k < n; ++k) {
        double t = static_cast<double>(k) / rate;
        // The pitch wavers within 1200 to 1500 Hz. Both wobbles complete whole cycles in the
        // second and cancel out, so the phase ends on 1350 whole cycles and the loop closes.
        double hz = 1350 + 110 * std::sin(2 * pi * 5 * t) + 40 * std::sin(2 * pi * 13 * t);
        phase += hz / rate;
        b.s[static_cast<std::size_t>(k)] = static_cast<float>(0.4 * std::sin(2 * pi * phase) + 0.15 * tri(2 * phase));
    }
    // Added after the loop above, which assigns its samples and would erase the hiss. A decay of 0
    // keeps the level steady for the whole second.
    noiseBurst(b, 0, 1.0, 0.5f, 0, 4500, 1200, 11);
    return pack("Skid", b, 0.5f);
}

// The boost's roar: low rumbling noise with a breathy top, looped.
std::shared_ptr<SoundClip> boostLoop(int rate) {
    Buffer b(rate, 1.0, true);
    noiseBurst(b, 0, 1.0, 1.0f, 0, 600, 0, 21);
    noiseBurst(b, 0, 1.0, 0.45f, 0, 6000, 2500, 23);
    for (std::size_t k = 0; k < b.s.size(); ++k) {
        double t = static_cast<double>(k) / rate;
        // Nine whole cycles a second, moving the level between 0.6 and 1, so the flutter also
        // meets itself at the loop point.
        b.s[k] *= static_cast<float>(0.8 + 0.2 * std::sin(2 * pi * 9 * t));
    }
    return pack("Boost", b, 0.55f);
}

// Picks the recipe by exact name and makes the clip afresh on each call; nothing is cached here. A
// new sound needs a branch here and an entry in SoundSynth::names().
std::shared_ptr<SoundClip> build(const std::string& name, int rate) {
    if (name == "ButtonClick") {
        Buffer b(rate, 0.09);
        noiseBurst(b, 0, 0.03, 0.5f, 160, 8000, 1500, 1);
        sine(b, 0, 0.08, 1800, 0.6f, 60);
        sine(b, 0.004, 0.06, 900, 0.3f, 70);
        return pack(name, b, 0.6f);
    }
    if (name == "ButtonIn" || name == "ButtonOut") {
        bool in = name == "ButtonIn";
        Buffer b(rate, 0.32);
        sweptNoise(b, in ? 300 : 4300, in ? 4300 : 300);
        return pack(name, b, 0.45f);
    }
    if (name == "BeapSound") {
        Buffer b(rate, 0.22);
        tone(b, 0, 0.2, 880, 0.5f, 6, [](double p) { return 0.6f * square(p) + 0.4f * static_cast<float>(std::sin(2 * pi * p)); });
        return pack(name, b, 0.55f);
    }
    if (name == "CoinSound") {
        Buffer b(rate, 0.4);
        sine(b, 0, 0.1, midiHz(83), 0.5f, 25);
        // The second note enters at 70 ms while the first still rings for another 30 ms, and the
        // line below doubles it an octave higher.
        sine(b, 0.07, 0.33, midiHz(88), 0.6f, 9);
        sine(b, 0.07, 0.33, midiHz(100), 0.15f, 14);
        return pack(name, b, 0.6f);
    }
    if (name == "StarSound" || name == "ClaimPulse") {
        bool star = name == "StarSound";
        Buffer b(rate, star ? 0.7 : 0.45);
        int base = star ? 84 : 79;
        int steps[4] = {0, 4, 7, 12};
        // StarSound climbs through 84, 88, 91 and 96; ClaimPulse plays only the first three steps
        // from 79. Each note starts 60 ms after the one before, so they pile up into a chord.
        for (int i = 0; i < (star ? 4 : 3); ++i) {
            sine(b, i * 0.06, 0.5, midiHz(base + steps[i]), 0.4f, 8);
            sine(b, i * 0.06, 0.3, midiHz(base + steps[i] + 12), 0.12f, 14);
        }
        return pack(name, b, 0.6f);
    }
    if (name == "PickUp") {
        Buffer b(rate, 0.25);
        long n = static_cast<long>(b.s.size());
        double phase = 0;
        for (long k = 0; k < n; ++k) {
            double t = static_cast<double>(k) / rate;
            // Rises from 500 to 2700 Hz over the buffer; the 0.25 must match the buffer's length.
            double hz = 500 + 2200 * (t / 0.25);
            phase += hz / rate;
            b.s[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(2 * pi * phase) * std::exp(-t * 6) * 0.6);
        }
        return pack(name, b, 0.55f);
    }
    if (name == "Crash") {
        Buffer b(rate, 1.1);
        kick(b, 0, 1.0f);
        noiseBurst(b, 0, 1.1, 1.0f, 4.5, 2500, 0, 7);
        noiseBurst(b, 0.02, 0.6, 0.5f, 9, 7000, 2500, 9);
        // Six short pings 70 ms apart, climbing from 1200 to 3550 Hz over the noise.
        for (int i = 0; i < 6; ++i) sine(b, 0.05 + i * 0.07, 0.25, 1200 + 470.0 * i, 0.08f, 18);
        return pack(name, b, 0.85f);
    }
    if (name == "Brake") {
        Buffer b(rate, 0.8);
        long n = static_cast<long>(b.s.size());
        double phase = 0;
        for (long k = 0; k < n; ++k) {
            double t = static_cast<double>(k) / rate;
            double hz = 2100 + 90 * std::sin(2 * pi * 7 * t);
            phase += hz / rate;
            double env = std::min(1.0, t / 0.05) * std::exp(-t * 2.5);
            b.s[static_cast<std::size_t>(k)] = static_cast<float>(std::sin(2 * pi * phase) * env * 0.25);
        }
        noiseBurst(b, 0, 0.8, 0.35f, 3, 3000, 800, 3);
        return pack(name, b, 0.5f);
    }
    if (name == "Engine" || name == "EngineBright") return engineLoop(rate, name == "EngineBright");
    if (name == "Skid") return skidLoop(rate);
    if (name == "Boost") return boostLoop(rate);
    if (name == "Jump") {
        // Air rushing past as the wheels leave the ground: noise swept upwards.
        Buffer b(rate, 0.45);
        sweptNoise(b, 400, 3900);
        return pack(name, b, 0.45f);
    }
    if (name == "Landing") {
        // A thump of the suspension bottoming out and a rattle of the body.
        Buffer b(rate, 0.5);
        kick(b, 0, 1.0f);
        noiseBurst(b, 0, 0.35, 0.6f, 14, 1800, 0, 31);
        for (int i = 0; i < 4; ++i) noiseBurst(b, 0.03 + i * 0.045, 0.05, 0.25f, 60, 5000, 1500, 33 + i);
        return pack(name, b, 0.75f);
    }
    if (name == "EngineStart") {
        Buffer b(rate, 1.3);
        long n = static_cast<long>(b.s.size());
        double phase = 0;
        for (long k = 0; k < n; ++k) {
            double t = static_cast<double>(k) / rate;
            // For 0.35 s the pitch creeps from 20 to about 30 Hz, then it starts again at 45,
            // swells to 125 at 0.825 s and falls back to 45 at the end.
            double hz = t < 0.35 ? 20 + 30 * t : 45 + 80 * std::sin(pi * std::min(1.0, (t - 0.35) / 0.95));
            phase += hz / rate;
            double env = std::min(1.0, t / 0.05) * (t > 1.1 ? std::max(0.0, (1.3 - t) / 0.2) : 1.0);
            b.s[static_cast<std::size_t>(k)] =
                static_cast<float>((0.6 * saw(phase) + 0.3 * std::sin(2 * pi * 2 * phase)) * env * (0.7 + 0.3 * square(phase * 0.5)));
        }
        return pack(name, b, 0.7f);
    }
    if (name == "LevelCompleted" || name == "LevelFailed") {
        bool won = name == "LevelCompleted";
        Buffer b(rate, 1.6);
        const int upNotes[5] = {72, 76, 79, 84, 88};
        const int downNotes[5] = {67, 66, 65, 64, 60};
        for (int i = 0; i < 5; ++i) {
            int n = won ? upNotes[i] : downNotes[i];
            double at = i * (won ? 0.11 : 0.2);
            double len = i == 4 ? 0.9 : 0.35;
            tone(b, at, len, midiHz(n), 0.4f, i == 4 ? 2.5 : 6,
                 [](double p) { return 0.6f * static_cast<float>(std::sin(2 * pi * p)) + 0.4f * tri(p); });
            if (won) sine(b, at, len, midiHz(n + 12), 0.1f, 8);
        }
        return pack(name, b, 0.7f);
    }
    if (name == "MenuMusic") return music(name, rate, 112, {{60, false}, {67, false}, {69, true}, {65, false}}, false);
    if (name == "InGameMusic") return music(name, rate, 128, {{57, true}, {53, false}, {60, false}, {55, false}}, true);
    return nullptr;
}

}  // namespace

std::shared_ptr<const SoundClip> SoundSynth::make(const std::string& name, int rate) {
    // A rate of 8000 or below, zero and negative values included, is replaced by 48000, so the
    // recipes never divide by a useless rate.
    return build(name, rate > 8000 ? rate : 48000);
}

std::vector<std::string> SoundSynth::names() {
    // Kept by hand beside the branches of build(): a name listed here without a branch there would
    // make make() return null.
    return {"ButtonClick", "ButtonIn", "ButtonOut", "BeapSound", "CoinSound", "StarSound", "ClaimPulse", "PickUp",
            "Crash", "Brake", "Engine", "EngineBright", "EngineStart", "Skid", "Boost", "Jump", "Landing",
            "LevelCompleted", "LevelFailed", "MenuMusic", "InGameMusic"};
}

std::string SoundSynth::brightLayer(const std::string& name) { return name == "Engine" ? "EngineBright" : std::string(); }

}  // namespace engine
