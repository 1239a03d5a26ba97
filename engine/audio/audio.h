// Audio: sources on scene objects, the class-wide listener volume (the master volume of
// everything the app plays) and pause, and the backend that makes the sound. Headless the null
// backend keeps only the state (what plays, for how long); the desktop front end installs the SDL
// one (engine/audio/sdl, its own library) with Audio::setBackend. Clip lengths for the null backend come from AudioClips (1 s unless
// told otherwise) and run on unscaled time, so a paused game (time scale 0) still ends a click.
// Depends on engine/core, engine/ui/unit_float.h (volume clamping), engine/time.
#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/unit_float.h"

namespace engine {

class AudioSource;

// What a backend must do. Sources are told apart by their handle; a backend that keeps a source
// across frames holds a Ref<AudioSource>, never a pointer.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(AudioSource& source) = 0;  // from the start
    virtual void stop(AudioSource& source) = 0;
    virtual void pause(AudioSource& source) = 0;
    virtual void resume(AudioSource& source) = 0;
    virtual bool isPlaying(const AudioSource& source) const = 0;
    virtual void forget(const AudioSource& source) = 0;  // the source is being destroyed
    // Once a frame: unscaled seconds since the last frame, master volume, global pause.
    virtual void update(double unscaledDelta, float masterVolume, bool paused) = 0;
    // A new engine starts: nothing plays any more.
    virtual void reset() = 0;
};

// Lengths of named clips, in seconds (1 s when unknown).
class AudioClips {
public:
    static void setLength(const std::string& clip, double seconds);
    static double length(const std::string& clip);
    static void clear();
};

class Audio {
public:
    static AudioBackend& backend();
    // Null puts the null backend back.
    static void setBackend(std::unique_ptr<AudioBackend> backend);

    // A live bend of every source playing a clip, set by whoever models that sound (the engine
    // loop follows the revs): pitch multiplies the source's own, timbre (0..1) blends toward the
    // clip's bright layer where the backend has one. 1 and 0 unless set; cleared when an engine starts.
    struct Modulation {
        float pitch = 1;
        float timbre = 0;
    };
    static void setModulation(const std::string& clip, Modulation m);
    static Modulation modulation(const std::string& clip);
    // The pitch a source plays at: its own times its clip's modulation.
    static float effectivePitch(const AudioSource& source);
    static void clearModulations();
};

// What was played, whichever backend makes the sound: how often each clip was started and the
// latest source that started it. Cleared when an engine starts and by clear().
class AudioLog {
public:
    static int plays(const std::string& clip);
    // The effective pitch of the latest source to start `clip`, while it still plays; 0 otherwise.
    static float playingPitch(const std::string& clip);
    static void clear();
    static void record(AudioSource& source);
};

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);  // a copy has not played yet
    ~AudioSource() override;

    std::string clip;
    UnitFloat volume{1.0f};  // 0..1, clamped on every write
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;  // plays whenever the source becomes enabled and active
    bool mute = false;

    // A disabled source, or one whose object is inactive, does not play.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    int playCount() const { return plays_; }
    // What reaches the speakers: volume x master volume, 0 when muted.
    float effectiveVolume() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool canPlay() const;
    int plays_ = 0;
};

// The listener of the scene (usually on the camera) has no settings; the class-wide master
// volume and pause belong to it. Both are reset to 1 and false when an engine starts.
class AudioListener : public Behaviour {
public:
    static float volume() { return masterVolume; }
    static void setVolume(float v) { masterVolume = v; }
    static inline UnitFloat masterVolume{1.0f};
    static inline bool pause = false;
};

// The headless backend: tracks what plays and ends non-looping clips after their length.
class NullAudioBackend : public AudioBackend {
public:
    NullAudioBackend();
    ~NullAudioBackend() override;
    void play(AudioSource& source) override;
    void stop(AudioSource& source) override;
    void pause(AudioSource& source) override;
    void resume(AudioSource& source) override;
    bool isPlaying(const AudioSource& source) const override;
    void forget(const AudioSource& source) override;
    void update(double unscaledDelta, float masterVolume, bool paused) override;
    void reset() override;
    std::size_t voices() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
