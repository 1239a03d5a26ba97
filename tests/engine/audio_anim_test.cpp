// Audio sources (volume clamping, play counts, clip ends on unscaled time, the enabled and active
// rules, play on enable, the master volume and pause) and animators (parameters by name and type,
// scene start values, operations by name, the on/off animation component, and the scenario
// command that reads a parameter).
// Depends on engine/audio, engine/anim, engine/scene_io, engine/platform/scenario, engine/core.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/platform/scenario.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"

namespace audio_anim_test {

using engine::Animator;
using engine::AudioClips;
using engine::AudioListener;
using engine::AudioSource;
using engine::GameObject;

struct AudioTest : ::testing::Test {
    engine::Engine e;
    void TearDown() override { AudioClips::clear(); }
    void run(double seconds, double dt = 0.1) {
        for (double t = 0; t < seconds - 1e-9; t += dt) e.frame(dt);
    }
    AudioSource* source(const std::string& clip, bool playOnAwake = false) {
        // Fields are set before the source wakes, as a scene file sets them.
        GameObject* g = e.createObject("Sound");
        g->SetActive(false);
        auto* s = g->addComponent<AudioSource>();
        s->clip = clip;
        s->playOnAwake = playOnAwake;
        g->SetActive(true);
        return s;
    }
};

TEST_F(AudioTest, VolumeIsClampedEverywhere) {
    AudioSource* s = source("engine");
    s->volume = 1.5f;
    EXPECT_EQ(s->volume, 1.0f);
    s->volume = -2.0f;
    EXPECT_EQ(s->volume, 0.0f);
    for (int i = 0; i < 30; ++i) s->volume += 0.01f;  // the accelerator ramp
    EXPECT_NEAR(s->volume, 0.3f, 1e-5);
    for (int i = 0; i < 40; ++i) s->volume -= 0.01f;
    EXPECT_EQ(s->volume, 0.0f);

    ASSERT_TRUE(engine::SceneIO::loadSceneText(e, R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "fields": {"clip": "menu", "volume": 3, "playOnAwake": false}}]}]})", "audio.json"));
    EXPECT_EQ(e.find("Music")->getComponent<AudioSource>()->volume, 1.0f);
}

TEST_F(AudioTest, PlayCountsAndClipsEndOnUnscaledTime) {
    AudioClips::setLength("click", 0.5);
    AudioSource* click = source("click");
    AudioSource* music = source("music");
    music->loop = true;
    click->Play();
    music->Play();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(click->playCount(), 1);
    engine::Time::setTimeScale(0);  // the game is paused; sounds still run out
    run(0.3);
    EXPECT_TRUE(click->isPlaying());
    run(0.3);
    EXPECT_FALSE(click->isPlaying());
    run(3.0);
    EXPECT_TRUE(music->isPlaying()) << "a looping clip plays on";
    click->Play();
    click->Play();
    EXPECT_EQ(click->playCount(), 3);
    music->Pause();
    EXPECT_FALSE(music->isPlaying());
    music->UnPause();
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioTest, DisabledOrInactiveSourcesDoNotPlay) {
    AudioSource* s = source("win", true);
    EXPECT_TRUE(s->isPlaying()) << "play on awake";
    EXPECT_EQ(s->playCount(), 1);
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->playCount(), 1);
    s->setEnabled(true);  // switching it on plays it again, as the level-complete music does
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->playCount(), 2);

    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_EQ(s->playCount(), 2);

    // A disabled source in a scene file stays silent until it is switched on.
    ASSERT_TRUE(engine::SceneIO::loadSceneText(e, R"({"objects": [{"name": "Done", "components": [
        {"type": "AudioSource", "enabled": false, "fields": {"clip": "done"}}]}]})", "audio.json"));
    auto* done = e.find("Done")->getComponent<AudioSource>();
    EXPECT_FALSE(done->isPlaying());
    EXPECT_EQ(done->playCount(), 0);
    done->setEnabled(true);
    EXPECT_TRUE(done->isPlaying());
}

TEST_F(AudioTest, MasterVolumeAndPause) {
    AudioSource* s = source("menu");
    s->volume = 0.5f;
    AudioListener::setVolume(2);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.5f);
    AudioListener::setVolume(0);
    EXPECT_EQ(s->effectiveVolume(), 0.0f);
    AudioListener::setVolume(0.5f);
    s->mute = true;
    EXPECT_EQ(s->effectiveVolume(), 0.0f);
    s->mute = false;
    EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.25f);

    AudioListener::pause = true;
    s->Play();
    run(3.0);
    EXPECT_TRUE(s->isPlaying()) << "a paused listener holds every clip where it is";
    AudioListener::pause = false;
    run(1.1);
    EXPECT_FALSE(s->isPlaying());

    // The runner reads and writes the class-wide value by name; a new run starts at full volume.
    const engine::FieldInfo* f = engine::Registry::find("AudioListener")->findField("volume");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->codec->fromValue(f->address(nullptr), engine::Value(-1.0f)));
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    { engine::Engine next; }
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

// ---- animators ---------------------------------------------------------------------------------

// A scene script that keeps its animator in a field, as the level controller keeps its fade.
// The record every backend shares: what started, how often, and the pitch its clip's bend gives.
TEST_F(AudioTest, PlayLogAndClipModulation) {
    AudioSource* engineLoop = source("Engine");
    engineLoop->loop = true;
    engineLoop->pitch = 0.5f;
    AudioSource* other = source("Skid");
    EXPECT_EQ(engine::AudioLog::plays("Engine"), 0);
    EXPECT_EQ(engine::AudioLog::playingPitch("Engine"), 0);  // never started
    engineLoop->Play();
    other->Play();
    other->Play();
    EXPECT_EQ(engine::AudioLog::plays("Engine"), 1);
    EXPECT_EQ(engine::AudioLog::plays("Skid"), 2);
    EXPECT_FLOAT_EQ(engine::AudioLog::playingPitch("Engine"), 0.5f);
    engine::Audio::setModulation("Engine", {3.0f, 2.0f});  // timbre is clamped to 0..1
    EXPECT_FLOAT_EQ(engine::AudioLog::playingPitch("Engine"), 1.5f);
    EXPECT_FLOAT_EQ(engine::Audio::modulation("Engine").timbre, 1.0f);
    EXPECT_FLOAT_EQ(engine::Audio::effectivePitch(*other), 1.0f);  // other clips unbent
    engine::Audio::setModulation("Engine", {-1.0f, 0});             // nonsense bends nothing
    EXPECT_FLOAT_EQ(engine::AudioLog::playingPitch("Engine"), 0.5f);
    engineLoop->Stop();
    EXPECT_EQ(engine::AudioLog::playingPitch("Engine"), 0);
    // A new engine starts with an empty record and no bends.
    engine::Audio::setModulation("Engine", {2.0f, 0});
    {
        engine::Engine fresh;
        EXPECT_EQ(engine::AudioLog::plays("Skid"), 0);
        EXPECT_FLOAT_EQ(engine::Audio::modulation("Engine").pitch, 1.0f);
    }
}

class AnimHolder : public engine::Behaviour {
public:
    engine::Ref<Animator> fadeAnimator;
};
ZV_TYPE(AnimHolder, engine::Behaviour) { t.field("fadeAnimator", &AnimHolder::fadeAnimator); }

TEST(AnimatorTest, ParametersByNameAndType) {
    engine::Engine e;
    auto* a = e.createObject("Fade")->addComponent<Animator>();
    EXPECT_FALSE(a->GetBool("In"));
    EXPECT_EQ(a->GetInteger("Index"), 0);
    a->SetBool("In", true);
    a->SetInteger("Index", 1);
    a->SetFloat("Speed", 0.5f);
    a->SetTrigger("Go");
    EXPECT_TRUE(a->GetBool("In"));
    EXPECT_EQ(a->GetInteger("Index"), 1);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f);
    EXPECT_TRUE(a->isTriggerSet("Go"));
    a->ResetTrigger("Go");
    EXPECT_FALSE(a->isTriggerSet("Go"));
    a->SetBool("In", false);
    EXPECT_FALSE(a->GetBool("In"));
    EXPECT_EQ(a->parameters.size(), 4u) << "one parameter per name";
    EXPECT_FALSE(Animator::boolOf(a->gameObject(), "In"));
    EXPECT_EQ(Animator::intOf(a->gameObject(), "Index"), 1);
    EXPECT_FALSE(Animator::boolOf(nullptr, "In"));

    // Operations by name, as scene actions and delayed calls use them.
    EXPECT_TRUE(a->callOperation("SetBool", engine::OpArg::of(std::string("In true"))));
    EXPECT_TRUE(a->GetBool("In"));
    EXPECT_TRUE(a->callOperation("SetInteger", engine::OpArg::of(std::string("Index,0"))));
    EXPECT_EQ(a->GetInteger("Index"), 0);
    a->callOperation("SetInteger", engine::OpArg::of(std::string("Index lots")));  // refused with a warning
    EXPECT_EQ(a->GetInteger("Index"), 0);
}

TEST(AnimatorTest, SceneStartValuesAndTheAnimationSwitch) {
    engine::Engine e;
    ASSERT_TRUE(engine::SceneIO::loadSceneText(e, R"({"objects": [
        {"name": "Badge", "components": [{"type": "Animator", "fields": {"parameters": [
            {"name": "In", "type": "Bool", "boolValue": true}, {"name": "Index", "type": "Int", "intValue": 2}]}}]},
        {"name": "Day", "components": [{"type": "Animation", "enabled": false, "fields": {"clip": "pulse"}}]}]})",
                                                 "anim.json"));
    auto* a = e.find("Badge")->getComponent<Animator>();
    EXPECT_TRUE(a->GetBool("In"));
    EXPECT_EQ(a->GetInteger("Index"), 2);

    auto* anim = e.find("Day")->getComponent<engine::Animation>();
    EXPECT_FALSE(anim->isPlaying());
    anim->setEnabled(true);
    EXPECT_TRUE(anim->isPlaying()) << "switched on, it plays";
    anim->setEnabled(false);
    EXPECT_FALSE(anim->isPlaying());
    anim->playAutomatically = false;
    anim->setEnabled(true);
    EXPECT_FALSE(anim->isPlaying());
    anim->Play();
    EXPECT_TRUE(anim->isPlaying());
    anim->gameObject()->SetActive(false);
    EXPECT_FALSE(anim->isPlaying());
}

// The smallest context the scenario command needs.
class FakeScenario : public engine::ScenarioContext {
public:
    explicit FakeScenario(engine::Engine& e) : e_(e) {}
    engine::Engine& engine() override { return e_; }
    int line() const override { return 1; }
    double fps() const override { return 60; }
    void runFrames(long n) override {
        for (long i = 0; i < n; ++i) e_.frame(1.0 / 60);
    }
    void pass() override { ++passed; }
    void fail(const std::string& expected, const std::string& found) override { failures.push_back(expected + " / " + found); }
    int passed = 0;
    std::vector<std::string> failures;

private:
    engine::Engine& e_;
};

TEST(AnimatorTest, ScenarioReadsAParameterThroughAField) {
    engine::Engine e;
    GameObject* fade = e.createObject("Fade");
    auto* a = fade->addComponent<Animator>();
    auto* holder = e.createObject("GameManager")->addComponent<AnimHolder>();
    holder->fadeAnimator = a;
    a->SetBool("In", true);
    a->SetInteger("Index", 3);

    const engine::ScenarioCommand* cmd = engine::ScenarioCommands::find("expect animator");
    ASSERT_NE(cmd, nullptr);
    EXPECT_FALSE(cmd->check({"Animator", "In"}).empty());
    EXPECT_FALSE(cmd->check({"NoSuchType", "In", "true"}).empty());
    ASSERT_TRUE(cmd->check({"AnimHolder.fadeAnimator", "In", "true"}).empty());

    FakeScenario ctx(e);
    cmd->run(ctx, {"AnimHolder.fadeAnimator", "In", "true"});
    cmd->run(ctx, {"Animator", "Index", "3"});
    cmd->run(ctx, {"AnimHolder.fadeAnimator", "Never", "false"});  // never set reads false
    EXPECT_EQ(ctx.passed, 3);
    EXPECT_TRUE(ctx.failures.empty());
    cmd->run(ctx, {"AnimHolder.fadeAnimator", "In", "false"});
    cmd->run(ctx, {"AnimHolder", "In", "true"});  // no animator on the holder's object
    ASSERT_EQ(ctx.failures.size(), 2u);
    EXPECT_NE(ctx.failures[0].find("true"), std::string::npos) << ctx.failures[0];
    EXPECT_NE(ctx.failures[1].find("no animator"), std::string::npos) << ctx.failures[1];
}

}  // namespace audio_anim_test
