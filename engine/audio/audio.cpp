// Audio sources, the listener's master volume, the backend switch and the null backend.
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

// Built on the first call, so code that runs during static initialization can use the table
// whatever the order of source files.
std::unordered_map<std::string, double>& clipLengths() {
    static std::unordered_map<std::string, double> m;
    return m;
}

// Never freed: sources destroyed during process exit still reach it.
std::unique_ptr<AudioBackend>& backendSlot() {
    // The slot holds the null backend from the start and setBackend never leaves it empty, so
    // backend() can dereference it unchecked.
    static auto* b = new std::unique_ptr<AudioBackend>(std::make_unique<NullAudioBackend>());
    return *b;
}

std::unordered_map<std::string, Audio::Modulation>& modulations() {
    static std::unordered_map<std::string, Audio::Modulation> m;
    return m;
}

// The source is held as a Ref because the log can outlive it; playingPitch checks for null before
// using it.
struct LogEntry {
    int plays = 0;
    Ref<AudioSource> latest;
};
std::unordered_map<std::string, LogEntry>& playLog() {
    static std::unordered_map<std::string, LogEntry> m;
    return m;
}

// Index in the high half, generation in the low: index 3, generation 2 gives 0x0000000300000002.
// Two sources share a key only if both parts match.
std::uint64_t keyOf(const AudioSource& s) {
    return (static_cast<std::uint64_t>(s.handle().index) << 32) | s.handle().generation;
}

}  // namespace

// ---- clips and backend -------------------------------------------------------------------------

void AudioClips::setLength(const std::string& clip, double seconds) {
    // NaN, infinite and negative lengths leave the earlier entry as it was. Zero is accepted, and
    // update() has a case for it.
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::warn("audio clip \"" + clip + "\": a length must be zero or more seconds");
        return;
    }
    clipLengths()[clip] = seconds;
}

double AudioClips::length(const std::string& clip) {
    auto it = clipLengths().find(clip);
    return it == clipLengths().end() ? 1.0 : it->second;
}

void AudioClips::clear() { clipLengths().clear(); }

AudioBackend& Audio::backend() { return *backendSlot(); }

// Assigning destroys the previous backend. Its voices are not handed over, so a source that was
// playing has to be started again.
void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    backendSlot() = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void Audio::setModulation(const std::string& clip, Modulation m) {
    if (!std::isfinite(m.pitch) || m.pitch <= 0) m.pitch = 1;
    // The finite test comes first because clamp would let NaN through. A timbre of 1.5 becomes 1,
    // NaN becomes 0.
    m.timbre = std::isfinite(m.timbre) ? std::clamp(m.timbre, 0.0f, 1.0f) : 0.0f;
    modulations()[clip] = m;
}

Audio::Modulation Audio::modulation(const std::string& clip) {
    auto it = modulations().find(clip);
    return it == modulations().end() ? Modulation{} : it->second;
}

// The sign of the source's pitch is dropped: -1.5 with a modulation of 2 gives 3. A pitch of 0
// stays 0, and a null backend voice at that speed never advances.
float Audio::effectivePitch(const AudioSource& s) {
    float own = std::isfinite(s.pitch) ? std::fabs(s.pitch) : 1.0f;
    return own * modulation(s.clip).pitch;
}

void Audio::clearModulations() { modulations().clear(); }

// ---- log -----------------------------------------------------------------------------------------

int AudioLog::plays(const std::string& clip) {
    auto it = playLog().find(clip);
    return it == playLog().end() ? 0 : it->second.plays;
}

// Only the latest starter counts: once it has stopped, paused or gone, this is 0 even if an
// earlier source still plays the clip.
float AudioLog::playingPitch(const std::string& clip) {
    auto it = playLog().find(clip);
    if (it == playLog().end()) return 0;
    const AudioSource* s = it->second.latest.get();
    return s && s->isPlaying() ? Audio::effectivePitch(*s) : 0.0f;
}

void AudioLog::clear() { playLog().clear(); }

void AudioLog::record(AudioSource& s) {
    LogEntry& e = playLog()[s.clip];
    ++e.plays;
    e.latest = Ref<AudioSource>(&s);
}

// ---- AudioSource -------------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o), clip(o.clip), volume(o.volume), pitch(o.pitch), loop(o.loop), playOnAwake(o.playOnAwake),
      mute(o.mute) {}

// Drops the backend's voice while the handle can still be read, as the base class is destroyed
// after this body.
AudioSource::~AudioSource() { Audio::backend().forget(*this); }

bool AudioSource::canPlay() const {
    return enabled && !isDestroying() && gameObject() && gameObject()->activeInHierarchy();
}

void AudioSource::Play() {
    if (!canPlay()) {
        Log::warn("audio source on \"" + (gameObject() ? gameObject()->path() : std::string("?")) +
                  "\" is disabled or inactive and does not play");
        return;
    }
    // Counted and logged only after canPlay() passes, so refused calls show up in neither
    // playCount() nor AudioLog.
    ++plays_;
    AudioLog::record(*this);
    Audio::backend().play(*this);
}

void AudioSource::Stop() { Audio::backend().stop(*this); }
void AudioSource::Pause() { Audio::backend().pause(*this); }
// Does nothing, without a warning, when the source cannot play. After a disable the voice is gone,
// so resuming does not bring it back; Play() must.
void AudioSource::UnPause() {
    if (canPlay()) Audio::backend().resume(*this);
}

bool AudioSource::isPlaying() const { return Audio::backend().isPlaying(*this); }

float AudioSource::effectiveVolume() const { return mute ? 0.0f : volume * AudioListener::volume(); }

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// Stops rather than pauses, so enabling again starts from the beginning, and only with playOnAwake
// set.
void AudioSource::OnDisable() { Audio::backend().stop(*this); }

// ---- NullAudioBackend --------------------------------------------------------------------------

struct NullAudioBackend::Impl {
    // Settings are copied when play() is called; update() works from these copies, not from the
    // source.
    struct Voice {
        std::string clip;
        double remaining = 0;  // seconds of the clip left at pitch 1
        float speed = 1;
        bool loop = false;
        bool paused = false;
    };
    std::unordered_map<std::uint64_t, Voice> voices;
};

NullAudioBackend::NullAudioBackend() : impl_(std::make_unique<Impl>()) {}
NullAudioBackend::~NullAudioBackend() = default;

void NullAudioBackend::play(AudioSource& s) {
    // Replaces any voice the source already has, so playing again restarts the clip and clears its
    // pause.
    impl_->voices[keyOf(s)] = {s.clip, AudioClips::length(s.clip), Audio::effectivePitch(s), s.loop, false};
}

void NullAudioBackend::stop(AudioSource& s) { impl_->voices.erase(keyOf(s)); }

void NullAudioBackend::pause(AudioSource& s) {
    if (auto it = impl_->voices.find(keyOf(s)); it != impl_->voices.end()) it->second.paused = true;
}

void NullAudioBackend::resume(AudioSource& s) {
    if (auto it = impl_->voices.find(keyOf(s)); it != impl_->voices.end()) it->second.paused = false;
}

// Finished voices are erased in update(), so a clip that has run out still reads as playing until
// the next update.
bool NullAudioBackend::isPlaying(const AudioSource& s) const {
    auto it = impl_->voices.find(keyOf(s));
    return it != impl_->voices.end() && !it->second.paused;
}

void NullAudioBackend::forget(const AudioSource& s) { impl_->voices.erase(keyOf(s)); }

void NullAudioBackend::update(double dt, float, bool paused) {
    // Written as !(dt > 0) so that NaN is turned away too. Under the global pause voices keep
    // their state and isPlaying() stays true.
    if (paused || !(dt > 0)) return;
    for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
        Impl::Voice& v = it->second;
        // Clip time runs at the voice's speed: a 2 s clip at speed 2 ends after 1 s.
        if (!v.paused) v.remaining -= dt * v.speed;
        if (v.remaining > 0) {
            ++it;
        } else if (v.loop) {
            double len = AudioClips::length(v.clip);
            // fmod keeps the sign of the overshoot, so adding the length lands above 0 and at most
            // at len: with length 2, -4.5 becomes -0.5, then 1.5. A zero length gets 1.0, which
            // avoids a division by zero and keeps the loop alive.
            v.remaining = len > 0 ? std::fmod(v.remaining, len) + len : 1.0;
            ++it;
        } else {
            it = impl_->voices.erase(it);
        }
    }
}

void NullAudioBackend::reset() { impl_->voices.clear(); }

std::size_t NullAudioBackend::voices() const { return impl_->voices.size(); }

// ---- registration ------------------------------------------------------------------------------

ZV_TYPE(AudioSource, engine::Behaviour) {
    // The names are strings of their own: renaming a member leaves the registered name unchanged.
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("mute", &AudioSource::mute);
    t.op("Play", &AudioSource::Play);
    t.op("Stop", &AudioSource::Stop);
    t.op("Pause", &AudioSource::Pause);
    t.op("UnPause", &AudioSource::UnPause);
    t.query("isPlaying", &AudioSource::isPlaying);
    t.query("playCount", &AudioSource::playCount);
}

ZV_TYPE(AudioListener, engine::Behaviour) {
    t.staticField("volume", &AudioListener::masterVolume);
    t.staticField("pause", &AudioListener::pause);
}

// Every engine run starts at full volume, unpaused, with nothing playing.
ZV_ENGINE_MODULE(audio) {
    AudioListener::masterVolume = 1.0f;
    AudioListener::pause = false;
    // Empties the installed backend but keeps it installed. Clip lengths are not cleared here and
    // carry over to the next engine.
    Audio::backend().reset();
    Audio::clearModulations();
    AudioLog::clear();
    Engine* engine = &e;
    e.addHook(Phase::Render, "audio", [engine] {
        // The backend is looked up each frame, so one installed during a run gets its updates from
        // the next Render phase on.
        Audio::backend().update(engine->time().unscaledDeltaTime, AudioListener::volume(), AudioListener::pause);
    });
}

}  // namespace engine
