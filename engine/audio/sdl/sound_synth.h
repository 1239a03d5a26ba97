// The game's sounds, generated (no recorded audio ships with the game): interface clicks and
// whooshes, the countdown beep, coin, star and pickup chimes, crash and brake noises, tyre squeal,
// boost roar, jump and landing, an engine loop (with a bright layer under load) whose pitch the
// mixer bends with the revs, jingles for a won and a lost level,
// and one music loop per scene. Clips are mono 16-bit samples (half the memory of floats: the
// music loops alone are half a minute) made at the device's rate.
// Depends on the standard library only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SoundClip {
    std::string name;
    int rate = 48000;
    std::vector<std::int16_t> samples;  // mono, full scale 32767
    static constexpr float kScale = 1.0f / 32767.0f;
    // Sample i in -1 .. 1.
    float at(std::size_t i) const { return static_cast<float>(samples[i]) * kScale; }
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0; }
};

class SoundSynth {
public:
    // The generated clip of that name, or null when the game has no sound of that name.
    static std::shared_ptr<const SoundClip> make(const std::string& name, int rate);
    // Names make() knows.
    static std::vector<std::string> names();
    // The clip a mixer blends toward as the sound's timbre brightens ("" when it has none); it is
    // as long as the clip and in step with it.
    static std::string brightLayer(const std::string& name);
};

}  // namespace engine
