// The HUD's speedometer and route bar in the real "InGame" scene: they read the ridden vehicle's
// speed and how far along the level's route it stands, for a car and a bike, and follow a new
// vehicle put down after a retry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/ui/graphic.h"
#include "game/play/game_manager.h"
#include "game/play/level_route.h"
#include "game/play/ride_gauges.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"

using game::GameManager;
using game::LevelRoute;
using game::RideGauges;

namespace {

struct Gauges : ::testing::TestWithParam<int> {
    engine::Engine e;
    std::string oldRoot = engine::SceneIO::assetRoot();
    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        kits::ScreenControls::reset();
    }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) e.frame(1.0 / 60);
    }
    RideGauges* gauges() {
        auto all = e.findObjectsOfType<RideGauges>();
        return all.empty() ? nullptr : all.front();
    }
    float vehicleSpeed(engine::GameObject* v) {
        if (auto* c = v->getComponent<kits::CarController>()) return c->speed;
        return v->getComponent<kits::BikeController>()->speed;
    }
};

TEST_P(Gauges, ShowTheVehiclesSpeedAndHowFarAlongTheRouteItIs) {
    e.prefs().setInt("Level", 3);
    e.prefs().setInt("CarMode", GetParam());
    ASSERT_TRUE(e.loadSceneNow("InGame"));
    run(1.5);
    GameManager* gm = GameManager::instance.get();
    ASSERT_TRUE(gm && gm->player);
    RideGauges* g = gauges();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->speedText && g->progressFill);
    EXPECT_EQ(g->speed, 0);
    EXPECT_LT(g->progress, 0.02f) << "at the start marker";
    EXPECT_EQ(g->speedText->text, "0");

    // Rolling along the way at about 60 km/h: the number is the vehicle's, whole and positive.
    engine::GameObject* v = gm->player.get();
    auto* body = v->getComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    body->velocity = v->transform.forward() * 16.7f;
    run(0.1);
    EXPECT_GT(g->speed, 30);
    EXPECT_EQ(g->speed, static_cast<int>(std::lround(std::fabs(vehicleSpeed(v)))));
    EXPECT_EQ(g->speedText->text, std::to_string(g->speed));

    // Put down half way, then near the end (short of the finish line, which ends the ride): the
    // bar follows, the fill shows it.
    LevelRoute* route = LevelRoute::activeOf(gm->Levels);
    ASSERT_NE(route, nullptr);
    ASSERT_GT(route->waypoints.size(), 6u);
    body->velocity = {};
    for (std::size_t k : {route->waypoints.size() / 2, route->waypoints.size() - 3}) {
        float along = 0;
        for (std::size_t i = 1; i <= k; ++i) along += (route->waypoints[i] - route->waypoints[i - 1]).length();
        v->transform.setPosition(route->worldWaypoint(k) + engine::Vec3{0, 1, 0});
        run(0.05);
        EXPECT_NEAR(g->progress, along / route->length(), 0.02f) << "at waypoint " << k;
        EXPECT_FLOAT_EQ(g->progressFill->fillAmount, g->progress);
    }

    // A retry: the new vehicle stands at the start again.
    ASSERT_TRUE(e.loadSceneNow("InGame"));
    run(1.5);
    ASSERT_NE(gauges(), nullptr);
    EXPECT_LT(gauges()->progress, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(CarAndBike, Gauges, ::testing::Values(1, 3));

}  // namespace
