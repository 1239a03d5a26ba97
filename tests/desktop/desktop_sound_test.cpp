// Sound: sources really play through the SDL mixer (SDL's dummy output device stands in for a
// sound card), the master volume is obeyed, a clip without a sound stays silent for its length,
// a machine without an output device runs silent after saying so, and the ride's generated sounds
// are real sounds (the engine's bright layer brighter than its idle loop and in step with it).
#include "tests/desktop/desktop_fixture.h"

#include <cstdlib>

#include "engine/audio/audio.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "engine/audio/sdl/sound_synth.h"

namespace zvtest {
namespace {

class DesktopSound : public DesktopTest {
protected:
    engine::AudioSource* source(const std::string& clip) {
        engine::GameObject* g = engine().createObject("SoundProbe");
        auto* s = g->addComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        return s;
    }
    // Frames for that much real time (the dummy device mixes in real time); the loudest sample
    // the mixer made meanwhile.
    float listen(double realSeconds) {
        app_->audio()->takePeak();
        float peak = 0;
        Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(realSeconds * 1000);
        while (SDL_GetTicks64() < end) {
            app_->frame(1.0 / 60);
            SDL_Delay(5);
            peak = std::max(peak, app_->audio()->takePeak());
        }
        return peak;
    }
};

TEST_F(DesktopSound, SourcesPlayAtTheMasterVolume) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ZV_OPEN_OR_SKIP();
    // No scene: nothing else plays.
    frames(2);
    ASSERT_NE(app_->audio(), nullptr) << "the dummy device opens";
    engine::AudioSource* s = source("CoinSound");
    engine::AudioListener::setVolume(1);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(listen(0.3), 0.05f);
    listen(0.6);
    EXPECT_FALSE(s->isPlaying()) << "a short clip ends by itself";
    engine::AudioListener::setVolume(0);
    s->Play();
    EXPECT_LT(listen(0.2), 1e-4f) << "master volume 0 is silence";
    engine::AudioListener::setVolume(1);
    s->mute = true;
    s->Play();
    EXPECT_LT(listen(0.2), 1e-4f) << "a muted source is silent";
}

// Mean size of the step between samples over their mean size: higher for a brighter sound.
double brightness(const engine::SoundClip& c) {
    double level = 0, step = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i) {
        level += std::fabs(c.at(i));
        step += std::fabs(c.at(i) - c.at(i - 1));
    }
    return level > 0 ? step / level : 0;
}

// In the DesktopSound suite so the desktop run (one filter per suite) plays it.
TEST_F(DesktopSound, RideSoundsAreMadeAndTheEngineHasABrightLayer) {
    const int rate = 48000;
    for (const char* name : {"Skid", "Boost", "Jump", "Landing", "Engine", "EngineBright"}) {
        auto c = engine::SoundSynth::make(name, rate);
        ASSERT_NE(c, nullptr) << name;
        float peak = 0;
        for (std::size_t i = 0; i < c->samples.size(); ++i) peak = std::max(peak, std::fabs(c->at(i)));
        EXPECT_GT(peak, 0.2f) << name << " is heard";
        EXPECT_LT(peak, 0.999f) << name << " never clips";
        EXPECT_GT(c->seconds(), 0.2) << name;
    }
    auto idle = engine::SoundSynth::make("Engine", rate);
    auto bright = engine::SoundSynth::make(engine::SoundSynth::brightLayer("Engine"), rate);
    ASSERT_NE(bright, nullptr);
    EXPECT_EQ(bright->samples.size(), idle->samples.size()) << "the mixer blends them sample for sample";
    EXPECT_GT(brightness(*bright), brightness(*idle) * 1.3);
    EXPECT_EQ(engine::SoundSynth::brightLayer("Skid"), "");
}

TEST_F(DesktopSound, ClipWithoutASoundIsSilentForItsLength) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ZV_OPEN_OR_SKIP();
    ASSERT_NE(app_->audio(), nullptr);
    // The mixer keeps the sound's time, so the clip ends after that much real time.
    engine::AudioClips::setLength("NoSuchClip", 1.5);
    engine::AudioSource* s = source("NoSuchClip");
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(listen(0.3), 1e-4f);
    EXPECT_TRUE(s->isPlaying());
    listen(1.6);
    EXPECT_FALSE(s->isPlaying());
    engine::AudioClips::clear();
}

TEST_F(DesktopSound, NoOutputDeviceMeansSilenceAndALogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::Log::clear();
    ZV_OPEN_OR_SKIP();
    frames(3);
    EXPECT_EQ(app_->audio(), nullptr);
    bool said = false;
    for (const engine::LogLine& l : engine::Log::lines())
        if (l.text.find("no audio device") != std::string::npos) said = true;
    EXPECT_TRUE(said);
    engine::AudioSource* s = source("CoinSound");
    s->Play();
    frames(2);
    EXPECT_TRUE(s->isPlaying()) << "the silent backend still keeps time";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace zvtest
