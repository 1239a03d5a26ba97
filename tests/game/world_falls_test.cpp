// Every fall ends the ride, however many crash continues came before. On each level, in the real
// "InGame" scene, the vehicle takes the first save point; then the autopilot heads off the side of
// the road on purpose, and the fall must be noticed (a crash, the crash offer 2 s later); a video
// puts a fresh vehicle back above the save point, and the next fall off the road is noticed
// again, three falls in all. A level without a save point ends at its first fall, on the
// level-failed page. Rally and retro cars take turns over the levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"
#include "game/play/autopilot.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/player_locator.h"
#include "kits/vehicle/vehicle_settings.h"

using game::Autopilot;
using game::GameData;
using game::GameManager;

namespace {

struct EveryFall : ::testing::TestWithParam<int> {
    std::string oldRoot = engine::SceneIO::assetRoot();
    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        kits::ScreenControls::reset();
    }
    void TearDown() override {
        Autopilot::setEnabled(false);
        engine::SceneIO::setAssetRoot(oldRoot);
    }
};

TEST_P(EveryFall, IsNoticedAfterEveryContinue) {
    const int level = GetParam();
    const int carMode = 1 + level % 2;
    engine::Engine e;
    e.prefs().setInt("Level", level);
    e.prefs().setInt("CarMode", carMode);
    e.prefs().setInt("Vehicle", 1);
    e.prefs().setInt("Controls", 0);
    if (kits::VehicleSettings* vs = kits::VehicleSettings::get())
        vs->useAccelerometerForSteering = vs->useSteeringWheelForSteering = false;
    ASSERT_TRUE(e.loadSceneNow("InGame"));
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) e.frame(1.0 / 60);
    };
    run(1);
    GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    engine::GameObject* savePoint = nullptr;
    e.forEachObject([&](engine::GameObject* g) {
        if (!savePoint && g->tag == "SavePoint") savePoint = g;
    }, false);
    const float road = gm->player->transform.position().y - 0.3f;
    if (savePoint) {
        kits::PlayerLocator::place(gm->player.get(), savePoint->transform.position(), savePoint->transform.rotation());
        run(0.5);
        ASSERT_TRUE(GameData::canSavePlayer()) << "the save point was taken";
    }

    Autopilot::setEnabled(true);
    Autopilot::astray = true;
    for (int fall = 1; fall <= (savePoint ? 3 : 1); ++fall) {
        SCOPED_TRACE("fall " + std::to_string(fall));
        engine::GameObject* vehicle = gm->player.get();
        ASSERT_NE(vehicle, nullptr);
        bool crashed = false;
        for (int f = 0; f < 20 * 60 && !crashed; ++f) {
            e.frame(1.0 / 60);
            crashed = gm->isCrashed;
        }
        const float y = vehicle->transform.position().y;
        ASSERT_TRUE(crashed) << "no crash page on its way; the vehicle is at y = " << y << ", the road at " << road;
        EXPECT_LT(y, road - 2) << "the ride ended by a fall, not by something on the road";
        EXPECT_FALSE(gm->isPageThere);
        if (!savePoint) {
            run(2.2);
            EXPECT_EQ(gm->currentPage, "LevelFailed");
            EXPECT_TRUE(gm->isPageThere);
            break;
        }
        run(3.3);
        EXPECT_NEAR(gm->saveMeCrash->transform.localPosition.y, 0, 1) << "the crash offer is up";
        gm->OnSaveMeCrash();
        ASSERT_EQ(gm->rewardFor, "SavePlayer");
        gm->OnCallBackVideo();  // the video was watched
        ASSERT_FALSE(gm->isCrashed);
        ASSERT_NE(gm->player.get(), vehicle) << "a fresh vehicle";
        run(0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryFall, ::testing::Range(1, 23),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
