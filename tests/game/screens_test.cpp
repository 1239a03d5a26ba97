// Start-up screens and settings: the splash's timed move on and surviving service object, the
// typewriter text, the music and sound switches, the volume slider, the store tabs and the
// setting that picks the bike menu's file for the scene "Menu".
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/ui/ui.h"
#include "game/frontend/audio_settings_music.h"
#include "game/frontend/audio_settings_slider.h"
#include "game/frontend/audio_settings_sound.h"
#include "game/frontend/splash_loader.h"
#include "game/frontend/store_page.h"
#include "game/frontend/textloding.h"

namespace {

// Callers take the mark from Log::total() before the step under test, so a line logged earlier
// can't satisfy the check. The part may stand anywhere in a line, which keeps the tests free of
// the rest of the wording.
bool logged(std::size_t mark, const std::string& part) {
    for (const std::string& l : engine::Log::since(mark))
        if (l.find(part) != std::string::npos) return true;
    return false;
}

struct ScreensTest : ::testing::Test {
    engine::Engine e;
    std::vector<std::string> loads;
    // The recording loader stands in for the real one: it notes the requested name and reports
    // success, so a scene change shows up as an entry in loads and no scene file is needed. A test
    // that counts loads more than once has to clear the list itself.
    void SetUp() override {
        e.setSceneLoader([this](engine::Engine&, const std::string& name) {
            loads.push_back(name);
            return true;
        });
    }
    engine::Prefs& prefs() { return e.prefs(); }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame before the cast cuts the fraction off: 3.9
        // s gives 234 frames, 0.63 s gives 38 (37.8 rounded up) and 0.15 s gives 9.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) e.frame(1.0 / 60);
    }
};

TEST_F(ScreensTest, SplashKeepsTheServicesAndMovesOnAfterFourSeconds) {
    // Both passes share one engine and its preferences, so the pass without the credit has to come
    // first; once the key is set it would stay set for the other.
    for (bool credited : {false, true}) {
        loads.clear();
        if (credited) prefs().setString("IsSignInGoogleCreditGet", "true");
        auto* services = e.createObject("Services");
        auto* splash = e.createObject("Splash")->addComponent<game::SplashLoader>();
        splash->adsParents = services;
        e.frame(1.0 / 60);
        EXPECT_TRUE(services->survivesSceneLoads);
        // With the frame above this makes 235 frames, about 3.92 s, and the load must not have
        // come yet. The next 12 frames reach about 4.12 s, so the move on is pinned to the gap
        // between the two.
        run(3.9);
        EXPECT_TRUE(loads.empty());
        run(0.2);
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0], credited ? "Menu" : "SignInPage");
        EXPECT_FALSE(services->isDestroying()) << "the service object survived the load";
    }
}

TEST_F(ScreensTest, SplashPictureFillsTheCanvasAndANestedServiceObjectIsReported) {
    auto* canvas = e.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    auto* bg = e.createObject("Bg", canvas);
    // The picture starts at a size unlike the canvas, so the full 1920 by 1080 rectangle expected
    // below can come from nothing but the splash resizing it.
    bg->addComponent<engine::RectTransform>()->sizeDelta = {300, 200};
    auto* nested = e.createObject("Inner", canvas);
    auto* splash = e.createObject("Splash")->addComponent<game::SplashLoader>();
    splash->bg = bg->addComponent<engine::RawImage>();
    // An object with a parent can't be kept on its own through a scene load. The splash must leave
    // its flag unset and log the reason, not mark it silently.
    splash->adsParents = nested;
    const std::size_t mark = engine::Log::total();
    e.frame(1.0 / 60);
    EXPECT_EQ(bg->getComponent<engine::RectTransform>()->worldRectOnCanvas(), (engine::Rect{0, 0, 1920, 1080}));
    EXPECT_FALSE(nested->survivesSceneLoads);
    EXPECT_TRUE(logged(mark, "not a root object"));
}

// The text is sampled after each frame and stored when it differs from the last sample, so a
// prefix that stays up for many frames counts once while a skipped or repeated one breaks the
// list. The accented case has three letters in five bytes and must give four steps: the text grows
// by whole UTF-8 characters, and half of one never appears.
TEST_F(ScreensTest, TypewriterShowsEachPrefixOnce) {
    struct Case {
        const char* full;
        std::vector<std::string> steps;
    } cases[] = {
        {"Loading", {"", "L", "Lo", "Loa", "Load", "Loadi", "Loadin", "Loading"}},
        {"", {""}},
        {"Ünï", {"", "\xC3\x9C", "\xC3\x9Cn", "\xC3\x9Cn\xC3\xAF"}},
    };
    for (const Case& c : cases) {
        auto* g = e.createObject("Typed");
        auto* t = g->addComponent<engine::Text>();
        auto* typer = g->addComponent<game::textloding>();
        typer->fullText = c.full;
        std::vector<std::string> seen;
        // The 120 frames are 2 s, which must be enough for the longest case to finish at the
        // component's default delay; a slower default would need a longer loop here.
        for (int frame = 0; frame < 120; ++frame) {
            e.frame(1.0 / 60);
            if (seen.empty() || seen.back() != t->text) seen.push_back(t->text);
        }
        EXPECT_EQ(seen, c.steps) << c.full;
        EXPECT_EQ(typer->currentText, c.full);
        EXPECT_EQ(e.routines().count(), 0u) << "typed once, then the routine ends";
        // Removing the object keeps its routine and text out of the next case, where the routine
        // count is expected to be zero again.
        e.destroy(g);
    }
}

TEST_F(ScreensTest, TypewriterStepsEveryDelay) {
    auto* g = e.createObject("Typed");
    auto* t = g->addComponent<engine::Text>();
    auto* typer = g->addComponent<game::textloding>();
    typer->fullText = "1234567";
    typer->delay = 0.25f;
    e.frame(1.0 / 60);  // starts: ""
    // The 38 frames end near 0.63 s, past the second step at 0.5 and well short of the third at
    // 0.75, so rounding of the frame times can't change the result. Seven letters at 0.25 s need
    // 1.75 s, which the later 2 s cover.
    run(0.63);          // steps at about 0.25 and 0.5 s
    EXPECT_EQ(t->text, "12");
    run(2);
    EXPECT_EQ(t->text, "1234567");
}

TEST_F(ScreensTest, SwitchesOnAFreshInstallAndBackAndForth) {
    // The listener's volume is shared by the whole program. Starting from 0.3 makes the 1 expected
    // below proof that the switch set it, not a value left over.
    engine::AudioListener::setVolume(0.3f);
    auto* label = e.createObject("Label")->addComponent<engine::Text>();
    auto* sound = e.createObject("SoundSwitch")->addComponent<game::SoundOnOff>();
    sound->txtSound = label;
    sound->CheckSound();  // the label was set after waking
    EXPECT_EQ(prefs().getString("Sound"), "On");
    EXPECT_EQ(prefs().getInt("OneTimeSoundCheck"), 1);
    EXPECT_EQ(label->text, "Sound On");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);

    sound->SwitchSound();
    EXPECT_EQ(prefs().getString("Sound"), "Off");
    EXPECT_EQ(label->text, "Sound Off");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
    sound->SwitchSound();
    EXPECT_EQ(label->text, "Sound On");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);

    engine::Sprite on, off;
    on.file = "ui/music_on.png";
    off.file = "ui/music_off.png";
    auto* musicObj = e.createObject("Music");
    auto* img = musicObj->addComponent<engine::Image>();
    auto* music = musicObj->addComponent<game::MusicOnOff>();
    music->onTexture = on;
    music->OffTexture = off;
    // No check method has been called on the music switch, so the stored \"On\" must come from its
    // waking. The pictures are assigned after that, which is why the image is first looked at
    // after a switch.
    EXPECT_EQ(prefs().getString("Music"), "On");
    music->SwitchMusic();
    EXPECT_EQ(prefs().getString("Music"), "Off");
    EXPECT_EQ(img->sprite.file, "ui/music_off.png");
    music->SwitchMusic();
    EXPECT_EQ(img->sprite.file, "ui/music_on.png");
}

TEST_F(ScreensTest, OddStoredSwitchTextsCountAsOffAndAreLogged) {
    // Marking both one-time checks as done stops the first-run step from writing \"On\" over the
    // odd texts stored below.
    prefs().setInt("OneTimeSoundCheck", 1);
    prefs().setInt("OneTimeMusicCheck", 1);
    prefs().setString("Sound", "on");
    prefs().setString("Music", "ON");
    // The mark is taken before the components are added, so a warning logged on waking counts as
    // well as one from the explicit checks.
    const std::size_t mark = engine::Log::total();
    auto* g = e.createObject("Switches");
    auto* img = g->addComponent<engine::Image>();
    auto* music = g->addComponent<game::MusicOnOff>();
    music->OffTexture.file = "ui/music_off.png";
    music->CheckMusic();
    auto* label = g->addComponent<engine::Text>();
    auto* sound = g->addComponent<game::SoundOnOff>();
    sound->txtSound = label;
    sound->CheckSound();
    EXPECT_EQ(img->sprite.file, "ui/music_off.png");
    EXPECT_EQ(label->text, "Sound Off");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
    EXPECT_TRUE(logged(mark, "\"Music\" holds \"ON\""));
    EXPECT_TRUE(logged(mark, "\"Sound\" holds \"on\""));
    sound->SwitchSound();
    EXPECT_EQ(prefs().getString("Sound"), "On") << "switching repairs the stored text";
    EXPECT_EQ(label->text, "Sound On");
    // Nothing stored (the switch woke before, the value went): off, and switching on says so.
    prefs().deleteKey("Sound");
    // The one-time flag is still 1, so the missing value isn't filled in with the fresh-install
    // \"On\" and reads as off.
    sound->CheckSound();
    EXPECT_EQ(label->text, "Sound Off");
    sound->SwitchSound();
    EXPECT_EQ(prefs().getString("Sound"), "On");
    EXPECT_EQ(label->text, "Sound On");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
}

TEST_F(ScreensTest, SliderSetsTheVolumeOfItsSource) {
    auto* g = e.createObject("Music");
    auto* src = g->addComponent<engine::AudioSource>();
    auto* slider = e.createObject("Slider")->addComponent<engine::Slider>();
    slider->maxValue = 2;
    auto* s = g->addComponent<game::SoundBaseOnSlider>();
    s->speedSlider = slider;
    e.frame(1.0 / 60);
    slider->setValue(1);
    // The volume is the slider's value as a share of its maximum: 1 of 2 gives 0.5.
    s->ChangeOfVolue();
    EXPECT_FLOAT_EQ(src->volume, 0.5f);
    // A maximum of 0 with a value of 0 would make the share 0 / 0. The source must keep its
    // earlier 0.5, and the lowered minimum still leaves the slider a range.
    slider->maxValue = 0;
    slider->minValue = -1;
    slider->setValue(0);
    s->ChangeOfVolue();
    EXPECT_FLOAT_EQ(src->volume, 0.5f) << "a slider with no positive maximum changes nothing";
}

TEST_F(ScreensTest, StoreTabsShowOnePanel) {
    auto* store = e.createObject("Store")->addComponent<game::StorePage>();
    std::vector<engine::GameObject*> tabs;
    for (int i = 0; i < 3; ++i) {
        tabs.push_back(e.createObject("Tab" + std::to_string(i)));
        store->storeTaps.push_back(tabs.back());
    }
    EXPECT_TRUE(tabs[0]->activeSelf() && tabs[2]->activeSelf()) << "untouched until the first tab click";
    store->TapStore(2);
    EXPECT_FALSE(tabs[0]->activeSelf());
    EXPECT_FALSE(tabs[1]->activeSelf());
    EXPECT_TRUE(tabs[2]->activeSelf());
    const std::size_t mark = engine::Log::total();
    // Tab numbers count from 0, so with three tabs 7 is out of range and has to end in a log line,
    // not an access past the list.
    store->TapStore(7);
    EXPECT_TRUE(logged(mark, "no tab 7"));
    EXPECT_EQ(game::StorePage::instance.get(), store);

    auto* glow = e.createObject("Glow")->addComponent<engine::Image>();
    glow->setEnabled(false);
    store->Flash(glow);
    EXPECT_TRUE(glow->enabled);
    // The flash switches the image on at once and off again by itself; 9 frames, 0.15 s, must be
    // enough for that.
    run(0.15);
    EXPECT_FALSE(glow->enabled);
}

TEST_F(ScreensTest, MenuSceneFileFollowsTheMenuSetting) {
    struct Case {
        const char* setting;
        const char* scene;
        const char* file;
    } cases[] = {{"bike", "Menu", "MenuZevrando"}, {"car", "Menu", "Menu"}, {"Bike", "Menu", "Menu"},
                 {"bike", "InGame", "InGame"}, {"bike", "SignInPage", "SignInPage"}};
    // Settings are shared by the whole program, so the old value is put back at the end. The loop
    // uses EXPECT, which carries on after a failure, so the restoring line is still reached.
    const std::string before = engine::Settings::get("game.menu");
    for (const Case& c : cases) {
        // The file changes for the exact pair \"bike\" and \"Menu\". A capital letter in the
        // setting or another scene name leaves the scene's own name as the file.
        engine::Settings::set("game.menu", c.setting);
        EXPECT_EQ(engine::SceneIO::sceneFileFor(c.scene), c.file) << c.setting << " " << c.scene;
    }
    engine::Settings::set("game.menu", before);
}

}  // namespace
