// The level controller in the real "InGame" scene: the scene's references, the set-up with good and
// bad stored choices, the count-ups, the crash offer against pages, buttons pressed out of turn,
// the parking count and the engine sound, and the placements asked of the facade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/player_locator.h"

using game::GameData;
using game::GameManager;

namespace {

// Each test gets its own engine, but the asset root, the failure count and the screen controls are
// static and outlive it. SetUp puts those in a known state, so no test depends on which one ran
// before it.
struct InGameScene : ::testing::Test {
    engine::Engine e;
    // Read while the fixture is constructed, before SetUp changes the root, so TearDown can put
    // the earlier one back.
    std::string oldRoot = engine::SceneIO::assetRoot();
    std::size_t logMark = 0;

    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        GameManager::levelFailedCount = 0;
        kits::ScreenControls::reset();
    }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }

    // Loads the scene and runs one frame, so callers see the controller after its first update.
    // Each call replaces the scene: pointers taken from an earlier load must be fetched again. It
    // also moves logMark, so logged() sees only lines written since this load began.
    GameManager* load() {
        logMark = engine::Log::total();
        EXPECT_TRUE(e.loadSceneNow("InGame"));
        e.frame(1.0 / 60);
        return GameManager::instance.get();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
    }
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one: 0.15 s is 9 frames.
    void run(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }
    bool logged(const std::string& part) const {
        for (const std::string& l : engine::Log::since(logMark))
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Returns every error line the log holds, including older ones. A test that cares only about
    // its own load takes the size first and looks at what follows.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const engine::LogLine& l : engine::Log::lines())
            if (l.level == engine::LogLevel::Error) out.push_back(l.text);
        return out;
    }
    // A missing object reads as 12345, which equals neither the hidden height of -2048 nor the
    // shown height of 0, so a lost reference fails the comparison instead of passing it.
    static float y(const GameManager::ObjRef& r) { return r ? r->transform.localPosition.y : 12345.f; }
};

TEST_F(InGameScene, LoadsWithEveryReferenceResolvedAndOneLevelActive) {
    e.prefs().setInt("Level", 3);
    e.prefs().setInt("CarMode", 1);
    e.prefs().setInt("Vehicle", 2);
    std::size_t errorsBefore = errors().size();
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    const auto& report = engine::SceneIO::lastReport();
    // The report has to be empty; each line in it becomes a failure of its own, so one run lists
    // all the references that did not resolve.
    for (const std::string& line : report) ADD_FAILURE() << line;
    std::vector<std::string> errs = errors();
    for (std::size_t i = errorsBefore; i < errs.size(); ++i)
        if (errs[i].rfind("GameManager:", 0) == 0 || errs[i].find("template") != std::string::npos)
            ADD_FAILURE() << "error logged: " << errs[i];

    // The lists are indexed by level number, so 22 levels need 23 entries. Index 0 is not a level,
    // and the loop below starts at 1.
    ASSERT_EQ(gm->Levels.size(), 23u);
    ASSERT_EQ(gm->carPos.size(), 23u);
    for (int i = 1; i <= 22; ++i) {
        ASSERT_TRUE(gm->Levels[i]) << i;
        EXPECT_TRUE(gm->carPos[i]) << i;
        EXPECT_EQ(gm->Levels[i]->activeSelf(), i == 3) << i;
    }
    ASSERT_TRUE(gm->player);
    EXPECT_EQ(gm->player->name, "rally_2");
    // One frame of physics has already run, so the vehicle may have settled a little; hence a
    // tolerance and not an exact match.
    engine::Vec3 d = gm->player->transform.position() - gm->carPos[3]->transform.position();
    EXPECT_LT(d.length(), 0.5f) << "the vehicle starts on the level's start point";
    EXPECT_EQ(kits::PlayerLocator::player(), gm->player.get());
    ASSERT_TRUE(gm->vehicleCam && gm->bikeCam);
    EXPECT_TRUE(gm->vehicleCam->gameObject()->activeSelf());
    EXPECT_FALSE(gm->bikeCam->gameObject()->activeSelf());
    EXPECT_EQ(gm->vehicleCam->playerCar.get(), gm->player->getComponent<kits::CarController>());
    EXPECT_EQ(gm->bgSource->gameObject()->parent(), gm->vehicleCam->gameObject()) << "the music plays at the camera";
    EXPECT_EQ(engine::RenderSettings::skybox.name, "skybox2") << "odd levels take skybox2";
    EXPECT_TRUE(gm->canvasPages->activeSelf());
    EXPECT_EQ(GameData::starCollected, 3);
    // The "?" default keeps a key that was never written apart from one that holds "false".
    EXPECT_EQ(e.prefs().getString("CanSavedPlayer", "?"), "false");
}

// Every bad choice must still give a playable scene. Class 9 falls back to the bikes but keeps its
// vehicle number, giving bike_2, while vehicle 42 of class 1 falls back to rally_1.
TEST_F(InGameScene, StoredNumbersWithoutAnEntryPlayEntryOne) {
    struct Case {
        const char* what;
        int level, mode, vehicle;
        bool levelAsText;
        const char* vehicleName;
        const char* logPart;
    } cases[] = {
        {"level past the list", 99, 1, 1, false, "rally_1", "level 99 has no level object"},
        {"negative level", -4, 2, 3, false, "retro_3", "level -4 has no level object"},
        {"vehicle past the list", 2, 1, 42, false, "rally_1", "vehicle 42 of class 1 has no entry"},
        {"unknown class", 2, 9, 2, false, "bike_2", "vehicle class 9 is unknown"},
        {"level stored as text", 0, 3, 1, true, "bike_1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the text level or the numbers of one case would carry over into the next.
        e.prefs().deleteAll();
        // Storing text under a key that is read as a number makes the level read as 0, which is
        // why that case lists level 0.
        if (c.levelAsText) e.prefs().setString("Level", "seven");
        else e.prefs().setInt("Level", c.level);
        e.prefs().setInt("CarMode", c.mode);
        e.prefs().setInt("Vehicle", c.vehicle);
        GameManager* gm = load();
        ASSERT_NE(gm, nullptr);
        // Mirrors the fallback the controller should make: 99, -4 and 0 all play level 1, while 2
        // is kept.
        int played = c.level >= 1 && c.level <= 22 ? c.level : 1;
        for (int i = 1; i <= 22; ++i) EXPECT_EQ(gm->Levels[i]->activeSelf(), i == played) << i;
        ASSERT_TRUE(gm->player);
        EXPECT_EQ(gm->player->name, c.vehicleName);
        if (*c.logPart) {
            EXPECT_TRUE(logged(c.logPart)) << c.logPart;
        }
        bool bike = std::string(c.vehicleName).rfind("bike", 0) == 0;
        EXPECT_EQ(gm->bikeCam->gameObject()->activeSelf(), bike);
        if (bike) {
            EXPECT_EQ(gm->bikeCam->target.get(), gm->player.get());
        }
        // The stored values are left as they were: nothing is lost by playing entry 1.
        if (!c.levelAsText) {
            EXPECT_EQ(e.prefs().getInt("Level"), c.level);
        }
        EXPECT_EQ(e.prefs().getInt("Vehicle"), c.vehicle);
        run(0.6);
        // The time and the level played can differ: a stored 99 plays level 1 but is given 340 s,
        // the time for 99, not the 180 s of level 1.
        EXPECT_EQ(gm->levelTime, c.levelAsText ? 145 : GameManager::LevelSeconds(c.level))
            << "the time allowed reads the raw stored level (0 when it is of the wrong kind)";
    }
}

// The count-ups: one value per frame up to the threshold; the frame that writes the threshold also
// writes every later value, so it ends showing the target. A target of 0 ends showing 0, and the
// stars, the next button and the rest follow.
TEST_F(InGameScene, CountUpsEndAlsoForATargetOfZero) {
    e.prefs().setInt("Level", 2);
    e.prefs().setInt("TotalScore", 0);
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    // Only one frame has passed since the load, so the whole seconds played are 0 and the score is
    // 0 whatever the stars.
    gm->OnLevelCompleted();  // well within the first second: the run scores 0
    EXPECT_EQ(gm->animatedScore, 0);
    EXPECT_EQ(gm->animatedBestScore, 0);
    EXPECT_EQ(gm->animatedTotalScore, 0);
    run(2.5);  // 1 s, a frame for the count, three stars 0.2 s apart
    EXPECT_EQ(gm->scoreTxt->text, "0");
    EXPECT_EQ(gm->totalTxt->text, "0");
    EXPECT_EQ(gm->totalborderTxt->text, "0");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(gm->stars[i]->activeSelf()) << i;
    EXPECT_TRUE(gm->nextBtnLC->activeSelf());
    EXPECT_TRUE(gm->player->getComponent<engine::Rigidbody>()->isKinematic);
}

TEST_F(InGameScene, CountUpShowsFirstValuesOnSuccessiveFramesThenTheTotal) {
    e.prefs().setInt("Level", 2);
    e.prefs().setInt("TotalScore", 100000);
    GameData::starCollected = 5;
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    run(40);
    // Set again after the load, because the set-up puts the count back to 3.
    GameData::starCollected = 5;  // two star pickups on top of the three of the start
    gm->OnLevelCompleted();
    int score = gm->animatedScore;
    // With 5 stars each whole second is worth 5 * 20 = 100, so the score is a multiple of 100.
    // About 40 s were played, so 4000 is near; the lower bound of 39 s leaves a second for
    // start-up.
    EXPECT_EQ(score % 100, 0);
    EXPECT_GE(score, 39 * 5 * 20);
    EXPECT_EQ(gm->animatedTotalScore, 100000 + score);
    std::vector<std::string> total, shown;
    for (int i = 0; i < 100; ++i) {
        e.frame(1.0 / 60);
        // Only changes of text are kept, so the lists hold the order of the values shown and not
        // how many frames each one stayed. The 100 frames cover the 1 s wait and both counts.
        if (total.empty() || total.back() != gm->totalTxt->text) total.push_back(gm->totalTxt->text);
        if (shown.empty() || shown.back() != gm->scoreTxt->text) shown.push_back(gm->scoreTxt->text);
    }
    // The total passes through 0 to 5 and the score through 0 to 2, one value a frame, before a
    // single frame jumps to the target. For a score of 4000 the total would end at 104000.
    std::vector<std::string> expectedTotal = {"0", "1", "2", "3", "4", "5", std::to_string(100000 + score)};
    std::vector<std::string> expectedScore = {"0", "1", "2", std::to_string(score)};
    EXPECT_EQ(total, expectedTotal);
    EXPECT_EQ(shown, expectedScore);
    run(1.0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(gm->stars[i]->activeSelf()) << "more stars than images light them all";
    EXPECT_TRUE(gm->nextBtnLC->activeSelf());
    // The stored star count is the 5 collected, not the 3 images that could be lit.
    EXPECT_EQ(e.prefs().getInt("CurrentLevelStar2OfMode1"), 5);
}

// Cars stop for real after the finish and stay stopped once the level is complete; a finish that
// completes nothing (a page was already up) hands the car back.
TEST_F(InGameScene, CarsBrakeAfterTheFinish) {
    e.prefs().setInt("Level", 2);
    e.prefs().setInt("CarMode", 1);
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    auto* car = gm->player->getComponent<kits::CarController>();
    ASSERT_NE(car, nullptr);
    // The gas stays held through the finish, so the car can only slow down if the finish overrides
    // the player's input.
    kits::ScreenControls::hold(kits::DriveControl::Gas, 1);
    run(4);
    float cruising = car->speed;
    EXPECT_GT(cruising, 20) << "km/h on full throttle";
    gm->OnFinished();
    run(2.0);  // 1 s, then fifty brake steps of a frame each
    EXPECT_FALSE(car->canControl);
    EXPECT_LT(car->speed, cruising * 0.75f);
    EXPECT_FALSE(gm->breakControl->pressing) << "the brake button is let go at the end";
    run(1.0);
    EXPECT_FALSE(car->canControl) << "the completed level keeps the car stopped";
    EXPECT_LT(std::abs(car->speed), 5.0f);
    kits::ScreenControls::reset();

    // The new load makes a new controller and a new vehicle, so both pointers are fetched again
    // before the second half.
    e.prefs().setInt("Level", 2);
    gm = load();
    car = gm->player->getComponent<kits::CarController>();
    run(1);
    // The failed page goes up before the finish, so the finish has nothing to complete. The car
    // must then get its control back, or the player would be left with a dead vehicle.
    gm->ShowLevelFailed();
    gm->OnFinished();
    run(2);
    EXPECT_EQ(gm->currentPage, "LevelFailed");
    EXPECT_TRUE(car->canControl) << "nothing was completed: the car is the player's again";
}

// The click and beep sounds are resources that play once and remove themselves after 2 s; the click
// survives the scene load it may start.
TEST_F(InGameScene, SoundObjectsPlayAndRemoveThemselves) {
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    // Objects already marked for destruction are skipped, so a sound counts as gone from the
    // moment its removal is asked for.
    auto count = [&](const char* name) {
        int n = 0;
        e.forEachObject([&](engine::GameObject* g) { n += g->name == name && !g->isDestroying(); });
        return n;
    };
    gm->OnClick();
    ASSERT_EQ(count("ButtonClick"), 1);
    engine::GameObject* click = e.find("ButtonClick");
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(click->survivesSceneLoads);
    EXPECT_EQ(click->transform.position(), engine::Camera::main()->transform().position());
    auto* source = click->getComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->playCount(), 1);
    // Loaded directly and not through load(), which leaves gm pointing at the old scene's
    // controller; it is fetched anew before the beeps.
    e.loadSceneNow("InGame");
    frames(1);
    EXPECT_EQ(count("ButtonClick"), 1) << "heard across the scene load";
    run(2.1);
    EXPECT_EQ(count("ButtonClick"), 0);

    gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    gm->BeamFiveSecond();
    // The second call must not start a second series: there is still one beep at once, and five
    // over the whole run.
    gm->BeamFiveSecond();
    EXPECT_EQ(count("BeapSound"), 1);
    EXPECT_EQ(gm->timerText->color, engine::Color(1, 0, 0, 1));
    // Beeps begin at 0, 1, 2, 3 and 4 s and last 2 s each. At 1.5 s the first two exist, at 5.5 s
    // only the last, and at 7.5 s none.
    run(1.5);
    EXPECT_EQ(count("BeapSound"), 2) << "one a second, each gone 2 s after it began";
    run(4);
    EXPECT_EQ(count("BeapSound"), 1) << "five in all";
    run(2);
    EXPECT_EQ(count("BeapSound"), 0);
}

TEST_F(InGameScene, CrashOfferStaysAwayWhenAPageWentUpMeanwhile) {
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    run(1);
    // The scene's set-up stores "false", so the offer has to be allowed after the load and before
    // the crash.
    GameData::SetCanSavePlayerTo("true");
    gm->LevelFailedByCrash();
    EXPECT_TRUE(gm->isCrashed);
    EXPECT_FALSE(gm->isPageThere) << "the crash itself covers nothing";
    run(1);
    // The page goes up 1 s after the crash, inside the 2 s the offer waits. The check comes 3.5 s
    // after the crash, well past the time it would have appeared.
    gm->OnLevelCompleted();
    run(2.5);
    EXPECT_EQ(y(gm->saveMeCrash), -2048) << "no crash offer over the level-complete page";

    // Without a page the offer comes in, and the controls go off.
    e.prefs().deleteAll();
    gm = load();
    run(1);
    GameData::SetCanSavePlayerTo("true");
    gm->LevelFailedByCrash();
    // The two runs bracket the 2 s delay: at 1.9 s the panel is still at its hidden height, and by
    // 3.4 s it has reached 0.
    run(1.9);
    EXPECT_EQ(y(gm->saveMeCrash), -2048) << "not before 2 s";
    run(1.5);
    EXPECT_EQ(y(gm->saveMeCrash), 0);
    EXPECT_FALSE(gm->canvasControl->enabled);
}

TEST_F(InGameScene, ButtonsPressedOutOfTurnTakeNothing) {
    e.prefs().setInt("Level", 4);
    e.prefs().setInt("Coins", 1000);
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    run(1);
    // None of these calls has its page or offer up, or its index is out of range. They must leave
    // coins, level, page state and lucky number untouched, which the checks after the half second
    // confirm.
    gm->OnUseCoinsToContinue();  // no offer up
    gm->OnClaim10Min();          // no minutes reward up
    gm->OnPlayCom();             // nothing completed
    gm->OnBacKButton();          // the page name starts as "LevelCompleted"
    gm->ShowRewards(0);
    gm->ShowRewards(7);
    gm->ShowDirection(-3);
    gm->ShowDirection(99);
    gm->CheckControl(9);
    gm->ChangeController(-1);
    run(0.5);
    EXPECT_EQ(e.prefs().getInt("Coins"), 1000);
    EXPECT_EQ(e.prefs().getInt("Level"), 4);
    EXPECT_FALSE(gm->isPageThere);
    EXPECT_EQ(gm->luckyNo, 0);

    // After a completion, next stores the next level once however often it is pressed.
    run(1);
    gm->OnLevelCompleted();
    // The first press stores level 5. The second press and the back button come before any frame
    // has run, so they meet the same scene, and the level must not move on to 6.
    gm->OnPlayCom();
    gm->OnPlayCom();
    gm->OnBacKButton();
    EXPECT_EQ(e.prefs().getInt("Level"), 5);
    EXPECT_EQ(e.prefs().getString("ComeFrom"), "Com");
    EXPECT_TRUE(GameData::IsLevelUnlock(5, 1));
}

TEST_F(InGameScene, PlacementsAndBannersGoThroughTheFacade) {
    engine::GameObject* services = e.createObject("Services");
    // The object is made before the scene is loaded, so without this flag the load would remove it
    // and the controller would have no facade to ask.
    services->survivesSceneLoads = true;
    services->addComponent<game::JAllCalls>();
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    // The pending call is the thing checked: still waiting after about 1 s, and gone after the
    // further 1.1 s, just past the 2 s.
    EXPECT_TRUE(gm->isInvoking<&GameManager::HideBanner>()) << "the banner is hidden again 2 s into the scene";
    run(1);
    EXPECT_TRUE(gm->isInvoking<&GameManager::HideBanner>());
    run(1.1);
    EXPECT_FALSE(gm->isInvoking<&GameManager::HideBanner>());
    gm->OnPauseBtn();
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(gm->isInvoking<&GameManager::ShowBanner>());
    bool asked = false;
    // The request is visible only as a running routine in the engine's description, so it is
    // looked for frame by frame, for up to four frames.
    for (int i = 0; i < 4 && !asked; ++i) {
        e.frame(1.0 / 60);
        asked = e.routines().describe().find("ShowAdAt paused") != std::string::npos;
    }
    EXPECT_TRUE(asked) << "the pause asks for the \"paused\" placement while the game stands still";
    // The frames go on but game time stands still at a time scale of 0, so 3 s of them must not
    // use up the banner's delay.
    run(3);
    EXPECT_TRUE(gm->isInvoking<&GameManager::ShowBanner>()) << "the pause's banner waits for play to resume";
    gm->OnHidePause();
    // Checks at 0.4 s and 0.5 s after the resume bracket the 0.45 s delay.
    run(0.4);
    EXPECT_TRUE(gm->isInvoking<&GameManager::ShowBanner>());
    run(0.1);
    EXPECT_FALSE(gm->isInvoking<&GameManager::ShowBanner>()) << "shown 0.45 s into play, after the resume hid it";
    gm->ShowLevelFailed();
    frames(2);
    EXPECT_NE(e.routines().describe().find("ShowAdAt levelFail"), std::string::npos) << e.routines().describe();
    EXPECT_EQ(gm->currentPage, "LevelFailed");
}

// Parking: a count runs 4 s from the shift to park; there is only ever one, and leaving the bay
// or the lever leaving park stops it.
TEST_F(InGameScene, ParkingCountsFromTheShiftToPark) {
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    run(1);
    gm->OnPark("Front");
    gm->OnPark("Back");
    gm->OnParkGear();
    EXPECT_FALSE(gm->parkingImage->gameObject()->activeSelf()) << "middle not inside: nothing starts";
    gm->OnPark("Middle");
    // A name that is not one of the bay's parts must not disturb the state set by "Middle".
    gm->OnPark("Roof");
    EXPECT_TRUE(gm->isStay);
    gm->OnParkGear();
    run(0.15);
    gm->OnParkGear();  // reverse to park passes drive: asked twice, one count from the second
    EXPECT_TRUE(gm->parkingImage->gameObject()->activeSelf());
    run(1.0);
    // An even fill over 4 s would stand at 0.25 one second after the second shift. The value
    // expected is 0.35, so the fill cannot be read as the share of time elapsed.
    EXPECT_FLOAT_EQ(gm->parkingImage->fillAmount, 0.35f);
    gm->OnNotPark("Middle");
    EXPECT_FALSE(gm->isStay);
    EXPECT_FALSE(gm->parkingImage->gameObject()->activeSelf());
    // Together with the second before it, this is 5 s from the last shift, longer than a whole
    // count, so a count that had survived would have completed the level by now.
    run(4.0);
    EXPECT_FALSE(gm->isPageThere) << "no count is left behind to complete the level outside the bay";

    // Back in the bay: out of park stops the count, the bay still counts as stood in.
    gm->OnPark("Middle");
    gm->OnParkGear();
    run(2.5);
    gm->OnLeavePark();
    EXPECT_TRUE(gm->isStay);
    EXPECT_FALSE(gm->parkingImage->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(gm->parkingImage->fillAmount, 0);
    // 2.5 s before leaving park and 3 s after make 5.5 s, enough to expose a count that was only
    // hidden and not stopped.
    run(3.0);
    EXPECT_FALSE(gm->isPageThere);
    // "Middle" is not reported again: isStay was kept when the lever left park, so the shift alone
    // starts a new count from zero. The checks at 3.9 s and 4.1 s bracket its 4 s.
    gm->OnParkGear();
    run(3.9);
    EXPECT_FALSE(gm->isPageThere);
    run(0.2);
    EXPECT_TRUE(gm->isPageThere) << "a full count from the last shift completes the level";
    EXPECT_TRUE(gm->LevelCompletedPanel->activeSelf());
}

TEST_F(InGameScene, EngineSoundRampsOnlyInDrive) {
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    // The gear state is reached through the registry by class and field name, so renaming either
    // one breaks this test at the null check and not at compile time.
    const engine::FieldInfo* gear = engine::Registry::find("GearManager")
                                        ? engine::Registry::find("GearManager")->findField("gearisIn")
                                        : nullptr;
    ASSERT_NE(gear, nullptr);
    // This points at the static field itself, so writing through it changes the gear the
    // controller sees: 0 for park, 1 for drive. The cast relies on the field being an int.
    int* gearisIn = static_cast<int*>(gear->staticAddress);
    run(1);
    engine::AudioSource* a = gm->acceleration.get();
    ASSERT_NE(a, nullptr);
    a->volume = 0.2f;
    *gearisIn = 0;
    gm->Accelerat();
    run(1);
    EXPECT_FLOAT_EQ(a->volume, 0.2f) << "park: no ramp";
    *gearisIn = 1;
    gm->Accelerat();
    run(0.2);
    gm->Accelerat();  // a new press replaces the running ramp
    run(1);
    // The ramp must have carried the volume from 0.2 to above 0.55 without passing 0.8, even
    // though the pedal was pressed twice. After the release it has to fall below 0.55 again.
    EXPECT_GT(a->volume, 0.5f + 0.05f);
    EXPECT_LE(a->volume, 0.8f + 1e-4f);
    gm->OnReleaseAccel();
    run(1);
    EXPECT_LT(a->volume, 0.55f);
}

}  // namespace

namespace {

// A level controller whose scene left its references empty names each one when it wakes, and
// still runs its set-up, timer, pages and exits without them.
TEST(InGameController, EmptySceneFieldsAreNamedAndNothingBreaks) {
    engine::Engine e;
    // Taken before the component is added, because the missing fields are reported as it wakes,
    // before any frame has run.
    std::size_t mark = engine::Log::total();
    engine::GameObject* g = e.createObject("Controller");
    GameManager* gm = g->addComponent<GameManager>();
    auto reported = [&](const std::string& field) {
        // The closing quote is part of the text searched for, so a field is not taken as reported
        // just because a longer name begins the same way.
        std::string line = "GameManager: scene field \"" + field + "\"";
        for (const std::string& l : engine::Log::since(mark))
            if (l.find(line) != std::string::npos) return true;
        return false;
    };
    for (const char* f : {"timerText", "Levels", "carPos", "rally", "bike", "vehicleCam", "saveMePanel",
                          "currancypanel", "fireEffectPref", "stars", "brakeNormal"})
        EXPECT_TRUE(reported(f)) << f;
    EXPECT_FALSE(reported("player")) << "the vehicle is made at run time";
    for (int i = 0; i < 60; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(GameManager::instance.get(), gm);
    EXPECT_FALSE(gm->player);
    // No frame runs between these calls, so the finish and the crash still have their delayed
    // parts pending when the failed page goes up. The 2 s of frames afterwards let that work run
    // with empty references, and "LevelFailed" must still be the page at the end.
    gm->OnFinished();
    gm->LevelFailedByCrash();
    gm->OnPauseBtn();
    gm->OnHidePause();
    gm->ShowLevelFailed();
    gm->OnBacKButton();
    gm->OnBacKButton();
    gm->CheckForLuckyPanelElseLoadMenu();
    gm->SwipeTheLuckyBoxes();
    gm->OnSaveMeCallBackContinue();
    gm->CheckControl(2);
    gm->Accelerat();
    for (int i = 0; i < 120; ++i) e.frame(1.0 / 60);
    EXPECT_TRUE(gm->isPageThere);
    EXPECT_EQ(gm->currentPage, "LevelFailed");
}

}  // namespace
