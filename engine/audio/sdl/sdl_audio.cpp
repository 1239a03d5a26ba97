// The SDL sound backend (see sdl_audio.h). Voices live in a table the audio callback reads under
// SDL's device lock; the main thread holds that lock only to add, change or drop voices.
#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/audio/sdl/sound_synth.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/platform/sdl/sdl_system.h"

namespace engine {

namespace {

std::uint64_t keyOf(const AudioSource& s) {
    return (static_cast<std::uint64_t>(s.handle().index) << 32) | s.handle().generation;
}

}  // namespace

struct SdlAudioBackend::Impl {
    struct Voice {
        std::shared_ptr<const SoundClip> clip;  // null: a silent stand-in for an unknown clip
        std::shared_ptr<const SoundClip> bright;  // the clip's bright layer, same length, when it has one
        float blend = 0;                          // 0 the clip .. 1 its bright layer
        bool waiting = false;                   // its sound is still being made (starts when ready)
        double position = 0;                    // in clip samples
        double silentLeft = 0;                  // seconds, for clips without a sound
        float gain = 1;
        float rate = 1;  // clip samples per output sample
        bool loop = false;
        bool paused = false;
        bool ended = false;
    };
    struct Slot {
        Ref<AudioSource> source;
        Voice voice;
    };

    SDL_AudioDeviceID device = 0;
    int rate = 48000;
    // Touched by the callback under the device lock.
    std::unordered_map<std::uint64_t, Slot> slots;
    float master = 1;
    bool globalPause = false;
    float peak = 0;
    // Sounds are made on a worker thread when the device opens (the music loops take a while);
    // `made` is guarded by `clipMutex`.
    std::mutex clipMutex;
    std::unordered_map<std::string, std::shared_ptr<const SoundClip>> made;
    std::set<std::string> known;  // names the synthesizer makes
    std::thread maker;
    std::atomic<bool> stopMaking{false};
    // Main thread only.
    std::set<std::string> warned;

    void makeAll() {
        for (const std::string& n : SoundSynth::names()) {
            if (stopMaking) return;
            auto c = SoundSynth::make(n, rate);
            std::lock_guard<std::mutex> g(clipMutex);
            made[n] = std::move(c);
        }
        // The music loops are built in float buffers of megabytes; freed, they stay in this
        // thread's malloc arena for the rest of the run unless handed back.
        malloc_trim(0);
    }
    void startMaking() {
        for (const std::string& n : SoundSynth::names()) known.insert(n);
        try {
            maker = std::thread([this] { makeAll(); });
        } catch (const std::exception& e) {
            // No thread to spare: make them now, once.
            Log::warn(std::string("the sounds are made before the game goes on (") + e.what() + ")");
            makeAll();
        }
    }
    ~Impl() {
        stopMaking = true;
        if (maker.joinable()) maker.join();
    }

    struct Lock {
        SDL_AudioDeviceID d;
        explicit Lock(SDL_AudioDeviceID dev) : d(dev) { SDL_LockAudioDevice(d); }
        ~Lock() { SDL_UnlockAudioDevice(d); }
    };

    // The clip's sound when made; `waiting` when it is being made still.
    std::shared_ptr<const SoundClip> clipFor(const std::string& name, bool& waiting) {
        waiting = false;
        if (!known.count(name)) {
            if (!name.empty() && warned.insert(name).second) Log::info("no sound for the clip \"" + name + "\"; it plays silent");
            return nullptr;
        }
        std::lock_guard<std::mutex> g(clipMutex);
        auto it = made.find(name);
        if (it == made.end()) {
            waiting = true;
            return nullptr;
        }
        return it->second;
    }

    void settle(Voice& v, const AudioSource& s) {
        float pitch = std::clamp(Audio::effectivePitch(s), 0.05f, 4.0f);
        v.blend = Audio::modulation(s.clip).timbre;
        if (v.clip && !v.bright) {
            const std::string layer = SoundSynth::brightLayer(s.clip);
            bool pending = false;
            if (!layer.empty()) v.bright = clipFor(layer, pending);
            if (v.bright && v.bright->samples.size() != v.clip->samples.size()) v.bright = nullptr;
        }
        v.rate = v.clip ? pitch * static_cast<float>(v.clip->rate) / static_cast<float>(rate) : pitch;
        v.gain = s.mute ? 0.0f : static_cast<float>(s.volume);
        v.loop = s.loop;
    }

    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        const int frames = len / static_cast<int>(sizeof(float) * 2);
        std::fill(out, out + frames * 2, 0.0f);
        if (self->globalPause) return;
        const float master = self->master;
        for (auto& [key, slot] : self->slots) {
            Voice& v = slot.voice;
            if (v.ended || v.paused || v.waiting) continue;
            if (!v.clip) {
                v.silentLeft -= static_cast<double>(frames) / self->rate * v.rate;
                if (v.silentLeft <= 0 && !v.loop) v.ended = true;
                continue;
            }
            const std::vector<std::int16_t>& s = v.clip->samples;
            const double n = static_cast<double>(s.size());
            const float g = v.gain * master;
            for (int i = 0; i < frames; ++i) {
                if (v.position >= n) {
                    if (v.loop && n > 0) v.position = std::fmod(v.position, n);
                    else {
                        v.ended = true;
                        break;
                    }
                }
                auto i0 = static_cast<std::size_t>(v.position);
                std::size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
                float f = static_cast<float>(v.position - static_cast<double>(i0));
                const float x0 = s[i0], x1 = s[i1];
                float x = x0 + (x1 - x0) * f;
                if (v.bright && v.blend > 0) {
                    const std::vector<std::int16_t>& b = v.bright->samples;
                    const float b0 = b[i0], b1 = b[i1];
                    x += (b0 + (b1 - b0) * f - x) * v.blend;
                }
                x *= g * SoundClip::kScale;
                out[i * 2] += x;
                out[i * 2 + 1] += x;
                v.position += v.rate;
            }
        }
        float pk = self->peak;
        for (int i = 0; i < frames * 2; ++i) {
            float x = out[i];
            // Soft limit: many voices at once never clip harshly.
            x = x > 0.8f || x < -0.8f ? std::tanh(x) : x;
            out[i] = x;
            pk = std::max(pk, std::fabs(x));
        }
        self->peak = pk;
    }
};

SdlAudioBackend::~SdlAudioBackend() {
    if (impl_ && impl_->device) {
        SDL_CloseAudioDevice(impl_->device);
        SdlSystem::release(SDL_INIT_AUDIO);
    }
    impl_.reset();  // joins the sound maker
}

// Whether this machine has anything to play sound on. Asked first because the sound libraries
// print pages of errors when they look for a device that is not there.
static bool soundDeviceLikely(std::string& why) {
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        std::string r = run;
        if (std::filesystem::exists(r + "/pulse/native", ec) || std::filesystem::exists(r + "/pipewire-0", ec)) return true;
    }
    why = "no sound card and no sound server";
    return false;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
    if (!soundDeviceLikely(error)) return nullptr;
    if (!SdlSystem::acquire(SDL_INIT_AUDIO, error)) return nullptr;
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    b->impl_ = std::make_unique<Impl>();
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Impl::callback;
    want.userdata = b->impl_.get();
    SDL_AudioSpec got{};
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        error = SDL_GetError();
        if (error.empty()) error = "no output device";
        SdlSystem::release(SDL_INIT_AUDIO);
        return nullptr;
    }
    b->impl_->device = dev;
    b->impl_->rate = got.freq > 0 ? got.freq : 48000;
    b->impl_->startMaking();
    SDL_PauseAudioDevice(dev, 0);
    return b;
}

int SdlAudioBackend::sampleRate() const { return impl_->rate; }

std::size_t SdlAudioBackend::voices() const {
    Impl::Lock l(impl_->device);
    std::size_t n = 0;
    for (auto& [k, s] : impl_->slots)
        if (!s.voice.ended) ++n;
    return n;
}

float SdlAudioBackend::takePeak() {
    Impl::Lock l(impl_->device);
    float p = impl_->peak;
    impl_->peak = 0;
    return p;
}

void SdlAudioBackend::play(AudioSource& s) {
    Impl::Voice v;
    v.clip = impl_->clipFor(s.clip, v.waiting);
    v.silentLeft = AudioClips::length(s.clip);
    impl_->settle(v, s);
    Impl::Lock l(impl_->device);
    impl_->slots[keyOf(s)] = {Ref<AudioSource>(&s), v};
}

void SdlAudioBackend::stop(AudioSource& s) {
    Impl::Lock l(impl_->device);
    impl_->slots.erase(keyOf(s));
}

void SdlAudioBackend::pause(AudioSource& s) {
    Impl::Lock l(impl_->device);
    if (auto it = impl_->slots.find(keyOf(s)); it != impl_->slots.end()) it->second.voice.paused = true;
}

void SdlAudioBackend::resume(AudioSource& s) {
    Impl::Lock l(impl_->device);
    if (auto it = impl_->slots.find(keyOf(s)); it != impl_->slots.end()) it->second.voice.paused = false;
}

bool SdlAudioBackend::isPlaying(const AudioSource& s) const {
    Impl::Lock l(impl_->device);
    auto it = impl_->slots.find(keyOf(s));
    return it != impl_->slots.end() && !it->second.voice.ended && !it->second.voice.paused;
}

void SdlAudioBackend::forget(const AudioSource& s) {
    Impl::Lock l(impl_->device);
    impl_->slots.erase(keyOf(s));
}

void SdlAudioBackend::update(double, float masterVolume, bool paused) {
    Impl::Lock l(impl_->device);
    impl_->master = std::isfinite(masterVolume) ? std::clamp(masterVolume, 0.0f, 1.0f) : 0.0f;
    impl_->globalPause = paused;
    for (auto it = impl_->slots.begin(); it != impl_->slots.end();) {
        AudioSource* src = it->second.source.get();
        if (!src || it->second.voice.ended) {
            it = impl_->slots.erase(it);
            continue;
        }
        Impl::Voice& v = it->second.voice;
        if (v.waiting) {
            // Made meanwhile: it starts now.
            bool still = false;
            if (auto c = impl_->clipFor(src->clip, still); !still) {
                v.clip = std::move(c);
                v.waiting = false;
                v.position = 0;
            }
        }
        impl_->settle(v, *src);
        ++it;
    }
}

void SdlAudioBackend::reset() {
    Impl::Lock l(impl_->device);
    impl_->slots.clear();
}

}  // namespace engine
