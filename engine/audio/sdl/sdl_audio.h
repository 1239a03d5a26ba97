// The SDL sound backend: audio sources really play. A mixer on SDL's audio thread plays one voice
// per playing source from the generated clips (sound_synth.h), at the source's volume x the master
// volume, muted, paused and pitched as the source says times its clip's modulation (audio.h), which
// also blends a clip with a bright layer (the engine's) toward it, looping when it loops. The main thread
// copies each source's settings into its voice once a frame and learns there which voices ended.
// The sounds are made on a worker thread as the device opens; a source started before its sound
// is ready starts when it is.
// Without an audio device install() fails with the reason; the null backend then stays and the
// game runs silent. A clip the game names but has no sound for stays silent for its length.
// Depends on SDL2 (audio), engine/audio/audio.h, sound_synth.h, engine/platform/sdl (SdlSystem).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    ~SdlAudioBackend() override;

    // Opens the default output device. Null with `error` set when there is none.
    static std::unique_ptr<SdlAudioBackend> open(std::string& error);

    int sampleRate() const;
    std::size_t voices() const;
    // The loudest sample mixed since the last call (tests: something is audible).
    float takePeak();

    void play(AudioSource& source) override;
    void stop(AudioSource& source) override;
    void pause(AudioSource& source) override;
    void resume(AudioSource& source) override;
    bool isPlaying(const AudioSource& source) const override;
    void forget(const AudioSource& source) override;
    void update(double unscaledDelta, float masterVolume, bool paused) override;
    void reset() override;

    struct Impl;

private:
    SdlAudioBackend() = default;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
