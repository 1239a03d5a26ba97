// The car menu: its shipped tables, the level list's scroll offsets, the click cooldown, the
// big-ad / "menu" placement count, the steering scheme and the level video chain, on the real
// Menu scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "game/frontend/level_buttons.h"
#include "game/frontend/menu.h"
#include "game/play/autopilot.h"
#include "game/progress/game_data.h"
#include "kits/vehicle/vehicle_settings.h"

using game::GameData;
using game::LevelButtons;
using game::Menu;

namespace {

// Checks the car menu in two ways: a bare Menu object for its tables and lookups, and the loaded
// scene for behaviour that needs buttons, preferences and frames. Scene tests usually write the
// preferences first, because the menu acts on them as the scene starts, then call load and drive
// the menu through its own methods, stepping frames to let cooldowns and tweens pass. Results are
// read from the menu's fields, the preferences and the engine log. Log checks count from a mark
// taken before the action, so earlier lines do not matter.
TEST(MenuTables, PricesByVehicleNumber) {
    struct Row {
        int number, rally, retro, bike;
    } rows[] = {
        {0, 0, 0, 0},
        {1, 0, 0, 0},
        {2, 6000, 3500, 5000},
        {3, 8000, 5000, 9000},
        {4, 120000, 120000, 120000},
        {9, 300000, 300000, 300000},
        {13, 420000, 420000, 420000},
        {14, 4500000, 4500000, 4500000},
        {15, 500000, 500000, 500000},
        {25, 500000, 500000, 500000},
    };
    Menu m;
    // Vehicle numbers index the tables directly, so 26 entries cover 0 to 25, and the last row
    // above tests the last valid index.
    ASSERT_EQ(m.priceIndex1.size(), 26u);
    ASSERT_EQ(m.priceIndex2.size(), 26u);
    ASSERT_EQ(m.priceIndex3.size(), 26u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        EXPECT_EQ(m.priceIndex1[r.number], r.rally);
        EXPECT_EQ(m.priceIndex2[r.number], r.retro);
        EXPECT_EQ(m.priceIndex3[r.number], r.bike);
    }
}

TEST(MenuTables, VideosToOpenVehiclesAndLevels) {
    Menu m;
    ASSERT_EQ(m.watchNTime.size(), 32u);
    EXPECT_EQ((std::vector<int>{m.watchNTime[0], m.watchNTime[1], m.watchNTime[2], m.watchNTime[3]}),
              (std::vector<int>{0, 5, 6, 8}));
    // Entries 4 to 31 share one value, so together with the four above the whole table is covered.
    EXPECT_TRUE(std::all_of(m.watchNTime.begin() + 4, m.watchNTime.end(), [](int v) { return v == 10; }));
    // Comparing whole vectors also fixes the length at 23, indexes 0 to 22. Index 3 holds 3, which
    // the level video chain test further down depends on.
    EXPECT_EQ(m.levelWatchCount,
              (std::vector<int>{0, 0, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9}));
    ASSERT_EQ(m.msg.size(), 8u);
    EXPECT_EQ(m.msg[4], "Upgrade your  vehicle for better performance ");
    EXPECT_EQ(m.msg[5], "Rate if you like the game, Rating will help improve the game ");
    EXPECT_EQ(Menu::highestVehicle(1), 20);
    EXPECT_EQ(Menu::highestVehicle(2), 5);
    EXPECT_EQ(Menu::highestVehicle(3), 9);
    // A mode outside 1 to 3 gives 0 instead of falling back to another mode's limit.
    EXPECT_EQ(Menu::highestVehicle(7), 0);
}

TEST(MenuTables, LevelListOffsetsByCurrentLevel) {
    // Levels 3 to 16 share offsets in pairs: 3 and 4 stop at -450, 15 and 16 at -2900. For the
    // other levels here the function returns false and must not write x.
    struct Case {
        int level;
        bool moves;
        float x;
    } cases[] = {{1, false, 0},    {2, false, 0},    {3, true, -450},   {4, true, -450},   {5, true, -823},
                 {6, true, -823},  {7, true, -1280}, {8, true, -1280},  {9, true, -1688},  {10, true, -1688},
                 {11, true, -2080}, {12, true, -2080}, {13, true, -2636}, {14, true, -2636}, {15, true, -2900},
                 {16, true, -2900}, {17, false, 0},  {22, false, 0},    {0, false, 0},     {-4, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // A value that is no offset in the table, so an output wrongly set to 0 can be told from
        // one left alone.
        float x = 12345;
        EXPECT_EQ(Menu::levelScrollX(c.level, x), c.moves);
        if (c.moves) EXPECT_EQ(x, c.x);
        else EXPECT_EQ(x, 12345) << "left untouched";
    }
}

// The real Menu scene, with the store prepared before it loads.
struct MenuScene : ::testing::Test {
    engine::Engine e;
    // Captured when the fixture is constructed, before SetUp changes the root, so that TearDown
    // can hand the previous one back to later tests.
    std::string oldRoot = engine::SceneIO::assetRoot();

    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        // The counter is static and would carry over from an earlier test in the same program,
        // shifting which showing asks for which ad.
        Menu::countSBig = 0;
    }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }

    // Preferences that affect the opening page must be set before this call. Loading again
    // replaces the menu, so a pointer from an earlier load must not be used afterwards.
    Menu* load() {
        EXPECT_TRUE(e.loadSceneNow("Menu"));
        // Two frames: buttons on a page shown at start wake then and start in the next frame.
        e.frame(1.0 / 60);
        e.frame(1.0 / 60);
        return Menu::instance.get();
    }
    void run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 0.4 s gives 24.5, cut to 24, and
        // a product that lands just under 24 still gives 24.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) e.frame(1.0 / 60);
    }
    // Returns null when no button carries the number, so callers assert before using the result.
    LevelButtons* levelButton(int no) {
        for (LevelButtons* b : e.findObjectsOfType<LevelButtons>(true))
            if (b->levelNo == no) return b;
        return nullptr;
    }
    // Counts the log lines after mark that equal text exactly; a line with one extra word is not
    // counted.
    static int countLines(std::size_t mark, const std::string& text) {
        std::vector<std::string> lines = engine::Log::since(mark);
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
};

TEST_F(MenuScene, ListScrollsToTheCurrentLevelOnlyTheFirstTime) {
    e.prefs().setInt("Level", 9);
    // With this value the menu opens on the level list instead of the main page. It is used up by
    // the start, so it has to be written again before each load.
    e.prefs().setString("ComeFrom", "Com");
    Menu* m = load();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->currentPage, "LevelSelection");
    EXPECT_EQ(e.prefs().getString("ComeFrom", "?"), "") << "the come-from value is cleared at start";
    engine::RectTransform* content = m->contentLevelSelection.get();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->anchoredPosition().x, -1688);

    // -300 is none of the table's offsets, so a second automatic scroll to -1688 would be noticed
    // below.
    content->setAnchoredPosition({-300, 0});  // the player scrolls
    // Half a second outlasts the 0.35 s during which clicks are held back at the start of a run,
    // so the close cannot be lost to it.
    run(0.5);
    m->OnLevelSeletionClose();
    run(0.5);
    EXPECT_EQ(m->currentPage, "Menu");
    m->TweenLevelSelection();
    EXPECT_EQ(content->anchoredPosition().x, -300);
}

// The levels after the last offset (and the 23 stored once level 22 is cleared) open the list at
// its far end, where their buttons are; level 2 keeps the list where it starts.
TEST_F(MenuScene, ListOpensWhereTheCurrentLevelsButtonIs) {
    for (int level : {2, 17, 20, 22, 23}) {
        SCOPED_TRACE(level);
        e.prefs().setInt("Level", level);
        e.prefs().setString("ComeFrom", "Com");
        Menu* m = load();
        ASSERT_NE(m, nullptr);
        // The flag is set in both outcomes, whether the list was moved or, as for level 2, left at
        // 0.
        EXPECT_TRUE(m->isSetAlready);
        engine::RectTransform* content = m->contentLevelSelection.get();
        ASSERT_NE(content, nullptr);
        if (level == 2) {
            EXPECT_EQ(content->anchoredPosition().x, 0);
            continue;
        }
        // The content's parent is the visible window of the list. Its rectangle and the button's
        // are both in canvas coordinates, so their edges compare directly.
        auto* view = content->gameObject()->parent()->getComponent<engine::RectTransform>();
        ASSERT_NE(view, nullptr);
        engine::Rect shown = view->worldRectOnCanvas();
        // A stored 23 is looked up as button 22, the level whose clearing produced it.
        LevelButtons* b = levelButton(std::min(level, 22));
        ASSERT_NE(b, nullptr);
        engine::Rect r = b->gameObject()->getComponent<engine::RectTransform>()->worldRectOnCanvas();
        // The whole width of the button must lie inside the window; a button cut off at an edge
        // fails.
        EXPECT_GE(r.x, shown.x);
        EXPECT_LE(r.x + r.width, shown.x + shown.width);
    }
}

// The demo finds the level it wants on a list scrolled away from it and swipes to it, as a player
// would, instead of waiting for a button it cannot reach.
TEST_F(MenuScene, TheDemoSwipesTheListToTheLevelItWants) {
    e.prefs().setInt("Level", 14);
    // A locked level leads nowhere when pressed, so without this the demo could not get past the
    // list.
    e.prefs().setString(GameData::levelUnlockKey(14, 1), "true");
    e.prefs().setString("ComeFrom", "Com");
    e.prefs().setString("DailyReward", "2099-01-01 00:00:00");
    Menu* m = load();
    ASSERT_NE(m, nullptr);
    run(1);
    m->contentLevelSelection->setAnchoredPosition({0, 0});  // the player scrolled back to the start
    // The reference tests false once the menu is destroyed, whereas the raw pointer m would dangle
    // after the demo leaves the scene.
    const engine::Ref<Menu> live = m;
    const std::size_t mark = engine::Log::total();
    game::Autopilot::setDemo(true);
    run(20);
    // The switch is static, so it has to be turned off again or the demo would go on playing in
    // later tests.
    game::Autopilot::setDemo(false);
    // Reaching the button may take several swipes, but the level itself may be pressed just once.
    EXPECT_GE(countLines(mark, "Autopilot demo: swipes the level list toward level 14"), 1);
    EXPECT_EQ(countLines(mark, "Autopilot demo: presses OnLevelClick 14"), 1);
    // By now the demo may have chosen the vehicle and loaded the level, which destroyed the menu.
    if (live) EXPECT_NE(live->currentPage, "LevelSelection");
    EXPECT_EQ(GameData::GetLevel(), 14);
}

TEST_F(MenuScene, AnAcceptedClickHoldsBackClicksForThreeHundredFiftyMilliseconds) {
    Menu* m = load();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->ClickCheck()) << "the first 0.35 s of the run hold clicks back";
    run(0.4);
    EXPECT_TRUE(m->ClickCheck());
    run(0.2);
    EXPECT_FALSE(m->ClickCheck());
    // The refused click did not restart the wait: 0.4 s have passed since the accepted one, though
    // only 0.2 s since the refusal.
    run(0.2);
    EXPECT_TRUE(m->ClickCheck());
}

TEST_F(MenuScene, FirstAndFifthMainMenusAskForTheBigAdTheOthersForTheMenuPlacement) {
    // Taken before load because the scene opens on the main menu, and that showing already counts:
    // one here and five in the loop make the 6 below.
    const std::size_t mark = engine::Log::total();
    Menu* m = load();
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 5; ++i) {
        m->TweenMenu();
        e.frame(1.0 / 60);
        e.frame(1.0 / 60);
    }
    EXPECT_EQ(Menu::countSBig, 6);
    // Showings 1, 5 and 6 ask for the big promotion; 2 to 4 for the "menu" placement.
    EXPECT_EQ(countLines(mark, "Menu big promotion ad request"), 3);
    EXPECT_EQ(countLines(mark, "Menu ad request \"menu\""), 3);
}

TEST_F(MenuScene, SteeringSchemeMarksOneButtonAndSetsThePackageSwitches) {
    Menu* m = load();
    ASSERT_NE(m, nullptr);
    kits::VehicleSettings* vs = kits::VehicleSettings::get();
    ASSERT_NE(vs, nullptr);
    // The three flags after control are the expected interactable states: the button of the scheme
    // in use is the one switched off. Control 1 disables tilt and turns on the accelerometer, 2
    // disables steer and turns on the wheel, and 0 disables the arrows with both switches off.
    struct Case {
        int control;
        bool arr, tilt, steer, accel, wheel;
    } cases[] = {{1, true, false, true, true, false}, {2, true, true, false, false, true},
                 {0, false, true, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        m->SetControl(c.control);
        EXPECT_EQ(e.prefs().getInt("Controls", -1), c.control);
        EXPECT_EQ(m->arrBtn->interactable, c.arr);
        EXPECT_EQ(m->tiltBtn->interactable, c.tilt);
        EXPECT_EQ(m->steerBtn->interactable, c.steer);
        EXPECT_EQ(vs->useAccelerometerForSteering, c.accel);
        EXPECT_EQ(vs->useSteeringWheelForSteering, c.wheel);
    }
    // An unknown scheme is stored but marks nothing and leaves the switches alone.
    m->SetControl(7);
    EXPECT_EQ(e.prefs().getInt("Controls", -1), 7);
    EXPECT_TRUE(m->arrBtn->interactable && m->tiltBtn->interactable && m->steerBtn->interactable);
    // Both are off because scheme 0 ran last in the loop. If the cases were reordered to end with
    // 1 or 2, that scheme's switch would still be on here.
    EXPECT_FALSE(vs->useAccelerometerForSteering);
    EXPECT_FALSE(vs->useSteeringWheelForSteering);
}

TEST_F(MenuScene, LevelVideoChainCountsEveryVideoAndOpensTheLevelAtItsTotal) {
    e.prefs().setString("ComeFrom", "Com");
    Menu* m = load();
    ASSERT_NE(m, nullptr);
    LevelButtons* three = levelButton(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->levelText->text, "Lock");
    EXPECT_EQ(three->watchText->text, "Watch 3X");
    run(0.5);
    // Pressing a locked level only remembers it in levelToUnlock. The page stays and no level is
    // stored, so the read below returns its default 0.
    three->OnLevelClick(3);
    EXPECT_EQ(m->levelToUnlock, 3);
    EXPECT_EQ(m->currentPage, "LevelSelection") << "a locked level leads nowhere";
    EXPECT_EQ(e.prefs().getInt("Level", 0), 0);

    // Starting the chain records what the reward is for and which button to refresh. Each
    // OnCallBackVideo then stands for one finished video; level 3 needs three, so after two it is
    // still locked and the next video is already scheduled.
    m->OnWatchToUnlockLevel(3);
    EXPECT_EQ(m->rewardFor, "Level");
    EXPECT_EQ(m->CurrentlevelBtn.get(), three);
    m->OnCallBackVideo();
    m->OnCallBackVideo();
    EXPECT_FALSE(GameData::IsLevelUnlock(3, 1));
    EXPECT_EQ(GameData::AlreadyWatchVideo(3, "Level"), 2);
    EXPECT_TRUE(m->isInvoking<&game::Menu::ShowRewardVideo>()) << "the next video of the chain follows";
    m->OnCallBackVideo();
    EXPECT_TRUE(GameData::IsLevelUnlock(3, 1));
    EXPECT_EQ(GameData::AlreadyWatchVideo(3, "Level"), 3);
    // The button remembered in CurrentlevelBtn is updated in place, with no reload of the scene.
    EXPECT_EQ(three->levelText->text, "Level 3");
    EXPECT_FALSE(three->lockObj->activeSelf());
    EXPECT_EQ(m->watchCount_, 3) << "the level chain does not reset its counter";
}

TEST_F(MenuScene, OddStoredChoicesShowTheFirstBikeAndSayWhy) {
    e.prefs().setInt("CarMode", 7);
    e.prefs().setInt("Vehicle", 99);
    e.prefs().setInt("Coins", 4000);
    const std::size_t mark = engine::Log::total();
    Menu* m = load();
    ASSERT_NE(m, nullptr);
    // The unknown mode is replaced in the store itself, 7 becoming 3, while vehicle 99 is shown as
    // number 1, whose price is 0.
    EXPECT_EQ(e.prefs().getInt("CarMode", 0), 3);
    EXPECT_EQ(m->GetCurrentPlayerIndex(), 1);
    EXPECT_EQ(m->GetPrice(), 0);
    std::vector<std::string> lines = engine::Log::since(mark);
    auto said = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(said("\"CarMode\" 7"));
    EXPECT_TRUE(said("stored vehicle 99"));
    // Correcting the stored choices must not cost the player coins.
    EXPECT_EQ(e.prefs().getInt("Coins", 0), 4000);
}

TEST_F(MenuScene, ClickSoundOnlyWhileSoundIsOnAtTheCameraAndItOutlivesTheScene) {
    Menu* m = load();
    ASSERT_NE(m, nullptr);
    // Supplies a bare object for the click sound, so the test can count sounds by name without the
    // real template. Other names get null.
    e.setTemplateLoader([](engine::Engine&, const std::string& name) -> engine::GameObject* {
        return name == "ButtonClick" ? new engine::GameObject("ButtonClick") : nullptr;
    });
    // Objects already marked for destruction may still be among the roots, so they are left out of
    // the count.
    auto clicks = [&] {
        std::vector<engine::GameObject*> out;
        for (const auto& r : e.roots())
            if (r->name == "ButtonClick" && !r->isDestroying()) out.push_back(r.get());
        return out;
    };
    // The setting is compared exactly: lower-case "on" and an empty value are as silent as "Off".
    for (const char* off : {"Off", "on", ""}) {
        e.prefs().setString("Sound", off);
        m->OnClick();
        m->ClickCheck();
    }
    EXPECT_TRUE(clicks().empty());

    e.prefs().setString("Sound", "On");
    EXPECT_FALSE(m->ClickCheck()) << "held back, and still heard";
    ASSERT_EQ(clicks().size(), 1u);
    engine::GameObject* click = clicks()[0];
    EXPECT_TRUE(click->survivesSceneLoads);
    EXPECT_EQ(click->transform.position(), e.findWithTag("MainCamera")->transform.position());
    // Loading replaces the scene's own objects. A count still at 1 shows that the sound was
    // neither removed with them nor made a second time.
    ASSERT_TRUE(e.loadSceneNow("Menu"));
    EXPECT_EQ(clicks().size(), 1u);
}

}  // namespace
