// Every level can be finished: the autopilot rides each of the 22 levels in the real "InGame"
// scene with bike 1, rally car 1 and retro car 1, through the on-screen controls only (the
// steering scheme rotates over arrows, tilt and wheel), and must reach the finish or park within
// the level's time without a crash or a time-out. The completion is then checked against the
// scoring rules, computed here from what was observed: the run starts 0.5 s into the scene, each
// star picked up adds one to the three a level starts with, and
// score = whole seconds of the run x stars x 20; stored stars, best and total, the unlock of the
// next level and the level-complete page with its count-ups, lit stars and next button.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"
#include "engine/ui/graphic.h"
#include "game/play/autopilot.h"
#include "game/play/coin_handler.h"
#include "game/play/game_manager.h"
#include "game/play/gear_manager.h"
#include "game/play/ghost_run.h"
#include "game/play/level_route.h"
#include "game/progress/game_data.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"
#include "tests/support/level_rides.h"

using game::Autopilot;
using game::GameData;
using game::GameManager;
using game::GhostRun;

namespace {

using levelrides::allRides;
using levelrides::Ride;

constexpr double kFrame = 1.0 / 60;
constexpr int kTotalBefore = 1000;  // an earlier total the run's score is added to

int liveStars(engine::Engine& e) {
    int n = 0;
    for (game::CoinHandler* c : e.findObjectsOfType<game::CoinHandler>())
        if (c->gameObject()->activeInHierarchy() && !c->isCollected) ++n;
    return n;
}

std::string textOf(const engine::Ref<engine::Text>& t) { return t ? t->text : "<no text>"; }

struct EveryLevel : ::testing::TestWithParam<Ride> {
    std::string oldRoot = engine::SceneIO::assetRoot();
    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        kits::ScreenControls::reset();
        GameManager::levelFailedCount = 0;
    }
    void TearDown() override {
        Autopilot::setEnabled(false);
        engine::SceneIO::setAssetRoot(oldRoot);
    }
};

TEST_P(EveryLevel, IsFinishedByTheAutopilotAndScored) {
    const Ride r = GetParam();
    const int scheme = (r.level + r.carMode) % 3;  // 0 arrows, 1 tilt, 2 wheel
    engine::Engine e;
    e.prefs().setInt("Level", r.level);
    e.prefs().setInt("CarMode", r.carMode);
    e.prefs().setInt("Vehicle", 1);
    e.prefs().setInt("Controls", scheme);
    e.prefs().setInt("TotalScore", kTotalBefore);
    e.prefs().setInt(GameData::levelBestKey(r.level, 1), 1);
    kits::VehicleSettings* vs = kits::VehicleSettings::get();
    ASSERT_NE(vs, nullptr);
    vs->useAccelerometerForSteering = scheme == 1;
    vs->useSteeringWheelForSteering = scheme == 2;

    ASSERT_TRUE(e.loadSceneNow("InGame"));
    e.frame(kFrame);  // the scene starts in its first frame
    const double sceneStart = engine::Time::timeAsDouble();
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->player);
    ASSERT_EQ(gm->player->name, r.name);
    engine::GameObject* player = gm->player.get();
    const int starsAtStart = liveStars(e);
    game::LevelRoute* route = gm->Levels[static_cast<std::size_t>(r.level)]->getComponent<game::LevelRoute>();
    ASSERT_NE(route, nullptr);
    const float allowed = GameManager::LevelSeconds(r.level);

    Autopilot::setEnabled(true);
    float highestFill = 0;
    bool completed = false;
    double runSeconds = 0;
    engine::Vec3 endPosition{};
    const int limit = static_cast<int>((allowed + 15) * 60);
    for (int f = 0; f < limit && !completed; ++f) {
        e.frame(kFrame);
        ASSERT_FALSE(gm->isCrashed) << "crashed near waypoint " << Autopilot::waypoint << " after "
                                    << engine::Time::timeAsDouble() - sceneStart << " s";
        ASSERT_EQ(gm->player.get(), player) << "the vehicle was replaced";
        if (gm->parkingImage && gm->parkingImage->gameObject()->activeInHierarchy())
            highestFill = std::max(highestFill, static_cast<float>(gm->parkingImage->fillAmount));
        if (gm->isPageThere) {
            ASSERT_TRUE(gm->LevelCompletedPanel && gm->LevelCompletedPanel->activeInHierarchy())
                << "a page other than the level-complete page came up near waypoint " << Autopilot::waypoint
                << " (time out or failure) after " << engine::Time::timeAsDouble() - sceneStart << " s";
            completed = true;
            runSeconds = engine::Time::timeAsDouble() - static_cast<double>(gm->_startTime);
            endPosition = player->transform.position();
        }
    }
    ASSERT_TRUE(completed) << "no completion within " << allowed + 15 << " s; the autopilot was " << Autopilot::state
                           << " near waypoint " << Autopilot::waypoint << " of " << route->waypoints.size();

    // Within the level's time, counted from the run that starts half a second into the scene.
    EXPECT_GE(gm->_startTime, sceneStart + 0.5 - 1e-4);
    EXPECT_LE(gm->_startTime, sceneStart + 0.5 + kFrame + 1e-4);
    EXPECT_GT(runSeconds, 0);
    EXPECT_LT(runSeconds, allowed) << "finished after the time was up";
    if (route->parking) {
        EXPECT_FLOAT_EQ(highestFill, 1.0f) << "a parking level completes through the full count";
        EXPECT_EQ(game::GearManager::gearisIn, 0) << "parked with the lever in P";
    }

    // Stars: three to start with, one more per star picked up.
    const int picked = starsAtStart - liveStars(e);
    const int stars = 3 + picked;
    EXPECT_EQ(GameData::starCollected, stars);
    const int score = static_cast<int>(std::trunc(runSeconds)) * stars * 20;
    EXPECT_EQ(e.prefs().getInt(GameData::levelStarKey(r.level, 1), -1), stars);
    EXPECT_EQ(e.prefs().getInt(GameData::levelBestKey(r.level, 1), -1), score);
    EXPECT_EQ(e.prefs().getInt("TotalScore", -1), kTotalBefore + score);
    EXPECT_EQ(e.prefs().getString(GameData::levelUnlockKey(r.level + 1, 1)), "true");
    EXPECT_TRUE(gm->canShowLuckyPanel) << "the first completion opens the lucky boxes";

    // The page: its title, and after the count-ups the figures, the stars and the next button.
    EXPECT_TRUE(gm->blackFadeCom && gm->blackFadeCom->activeInHierarchy());
    EXPECT_EQ(gm->levelcleared && gm->levelcleared->activeInHierarchy(), r.level <= 15);
    EXPECT_EQ(gm->gamewin && gm->gamewin->activeInHierarchy(), r.level > 15);
    for (int f = 0; f < 6 * 60; ++f) e.frame(kFrame);
    EXPECT_EQ(textOf(gm->scoreTxt), std::to_string(score));
    EXPECT_EQ(textOf(gm->levelbestTxt), std::to_string(score));
    EXPECT_EQ(textOf(gm->totalTxt), std::to_string(kTotalBefore + score));
    const int lit = GameManager::StarsToLight(stars, static_cast<int>(gm->stars.size()));
    for (std::size_t i = 0; i < gm->stars.size(); ++i)
        EXPECT_EQ(gm->stars[i] && gm->stars[i]->activeSelf(), static_cast<int>(i) < lit) << "star image " << i;
    EXPECT_TRUE(gm->nextBtnLC && gm->nextBtnLC->activeInHierarchy());
    EXPECT_NEAR(gm->lCpage->transform.localPosition.y, 0, 0.5);
    EXPECT_EQ(Autopilot::state, "waiting") << "hands off while the page is up";
    EXPECT_EQ(Autopilot::lastRide, "finished");
    EXPECT_NEAR(Autopilot::lastRideSeconds, runSeconds, 1e-3);

    // The ride, a new best, is the level's ghost for the class now: the whole timer run.
    GhostRun* ghosts = GhostRun::instance.get();
    ASSERT_NE(ghosts, nullptr);
    EXPECT_TRUE(ghosts->lastRunKept);
    EXPECT_NEAR(ghosts->lastRunSeconds, runSeconds, 0.002);
    std::optional<game::GhostRecording> stored = GhostRun::storedGhost(r.level, r.carMode);
    ASSERT_TRUE(stored) << "no readable ghost stored";
    EXPECT_NEAR(stored->duration(), runSeconds, 0.002);
    EXPECT_LT((stored->at(1e9).position - endPosition).length(), 0.002f);
    std::printf("ghost of level %d on %s: %.1f s, %zu bytes\n", r.level, r.name, stored->duration(), stored->encode().size());
    // Its replay ends within a frame of where the run ended, at the same place.
    Autopilot::setEnabled(false);
    ghosts->OnReplay();
    ASSERT_TRUE(ghosts->replaying);
    int replayFrames = 0;
    while (ghosts->replaying && replayFrames < static_cast<int>((runSeconds + 5) * 60)) {
        e.frame(kFrame);
        ++replayFrames;
    }
    EXPECT_TRUE(ghosts->replayEnded);
    EXPECT_GE(ghosts->replayTime, runSeconds - 0.002);
    EXPECT_LE(ghosts->replayTime, runSeconds + kFrame + 0.002) << "the replay ran on past the end of the run";
    EXPECT_LT((ghosts->replayEndPosition - endPosition).length(), 0.002f)
        << "ended at " << ghosts->replayEndPosition.x << " " << ghosts->replayEndPosition.y << " " << ghosts->replayEndPosition.z;
    EXPECT_TRUE(gm->player && gm->player->activeSelf()) << "the vehicle is back after the replay";

    // The next ride races it: the same ride meets the ghost where the first one was.
    ASSERT_TRUE(e.loadSceneNow("InGame"));
    e.frame(kFrame);
    Autopilot::setEnabled(true);
    for (int f = 0; f < 6 * 60; ++f) e.frame(kFrame);
    GhostRun* next = GhostRun::instance.get();
    GameManager* gm2 = GameManager::instance.get();
    ASSERT_TRUE(next && gm2 && gm2->player);
    ASSERT_TRUE(next->ghost) << "no ghost rides";
    EXPECT_NEAR(next->ghostSeconds, runSeconds, 0.002);
    EXPECT_TRUE(next->ghost->activeSelf());
    // On the clock of the timer run: where the stored run was that long after its start.
    const double t = engine::Time::timeAsDouble() - static_cast<double>(gm2->_startTime);
    EXPECT_LT((next->ghost->transform.position() - stored->at(t).position).length(), 0.01f);
    // And the same ride is about there too (the bikes sway a little from ride to ride).
    EXPECT_LT((next->ghost->transform.position() - gm2->player->transform.position()).length(), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(AutopilotRides, EveryLevel, ::testing::ValuesIn(allRides()), [](const auto& info) {
    return "Level" + std::to_string(info.param.level) + "_" + info.param.name;
});

}  // namespace
