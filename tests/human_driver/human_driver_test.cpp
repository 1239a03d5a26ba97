// The human-like driver rides every level with rally car 1, retro car 1 and bike 1, a few times
// each with a different start delay and moments of looking. Over the levels ridden each class must
// finish at least as often as it fails; every level's rate is printed ("human driver: level N
// CLASS: k of m finished"), the figures of the README's table. ZV_HUMAN_RUNS sets the runs per
// level (default 3), ZV_HUMAN_LEVELS the levels from the first (default 22; the sanitizer build
// rides a few, for what it checks is memory, not the figures); ZV_HUMAN_ASSETS rides another
// asset folder (an earlier state of the game).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"
#include "game/play/game_manager.h"
#include "game/play/level_route.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"
#include "testkit/human_driver.h"
#include "tests/support/level_rides.h"

using game::GameManager;

namespace {

using levelrides::Ride;

int fromEnv(const char* name, int fallback, int most) {
    const char* s = std::getenv(name);
    int n = s ? std::atoi(s) : fallback;
    return n > 0 && n <= most ? n : fallback;
}

constexpr double kFrame = 1.0 / 60;

// One ride from the scene's start to its end: "finished", "failed" or "out of time".
std::string rideOnce(const Ride& r, unsigned run) {
    testkit::HumanDriver driver(1000u * static_cast<unsigned>(r.level) + run, 0.3f + 0.45f * static_cast<float>(run));
    engine::Engine e;
    e.prefs().setInt("Level", r.level);
    e.prefs().setInt("CarMode", r.carMode);
    e.prefs().setInt("Vehicle", 1);
    e.prefs().setInt("Controls", 0);  // the arrows: the keys press them
    kits::VehicleSettings* vs = kits::VehicleSettings::get();
    if (!vs) return "no vehicle settings";
    vs->useAccelerometerForSteering = false;
    vs->useSteeringWheelForSteering = false;
    if (!e.loadSceneNow("InGame")) return "no InGame scene";
    driver.attach(e);
    const int limit = static_cast<int>((GameManager::LevelSeconds(r.level) + 15) * 60);
    for (int f = 0; f < limit && driver.outcome().empty(); ++f) e.frame(kFrame);
    std::string o = driver.outcome().empty() ? "out of time" : driver.outcome();
    if (o == "finished") return o;
    // Where it ended, for the message: the nearest waypoint of the route (the driver never reads it).
    GameManager* gm = GameManager::instance.get();
    auto* route = gm ? gm->Levels[static_cast<std::size_t>(r.level)]->getComponent<game::LevelRoute>() : nullptr;
    if (!route || !gm->player) return o;
    engine::Vec3 p = gm->player->transform.position();
    std::size_t near = 0;
    for (std::size_t i = 0; i < route->waypoints.size(); ++i)
        if ((route->worldWaypoint(i) - p).length() < (route->worldWaypoint(near) - p).length()) near = i;
    char buf[120];
    std::snprintf(buf, sizeof buf, " at waypoint %zu of %zu after %.0f s%s", near, route->waypoints.size(),
                  engine::Time::timeAsDouble() - gm->_startTime, gm->isCrashed ? (p.y < -1.5f ? " (fell)" : " (crash)") : "");
    return o + buf;
}

struct Vehicle {
    int carMode;
    const char* name;
};

void PrintTo(const Vehicle& v, std::ostream* os) { *os << v.name; }

struct HumanDriverRides : ::testing::TestWithParam<Vehicle> {
    std::string oldRoot = engine::SceneIO::assetRoot();
    void SetUp() override {
        const char* other = std::getenv("ZV_HUMAN_ASSETS");
        engine::SceneIO::setAssetRoot(other && *other ? other : ZV_ASSET_DIR);
    }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }
};

TEST_P(HumanDriverRides, FinishAtLeastAsOftenAsItFails) {
    const Vehicle v = GetParam();
    const int runs = fromEnv("ZV_HUMAN_RUNS", 3, 100);
    const int levels = fromEnv("ZV_HUMAN_LEVELS", 22, 22);
    int finished = 0, rides = 0;
    for (int level = 1; level <= levels; ++level) {
        int here = 0;
        std::string how;
        for (int i = 0; i < runs; ++i) {
            kits::ScreenControls::reset();
            GameManager::levelFailedCount = 0;
            std::string o = rideOnce({level, v.carMode, v.name}, static_cast<unsigned>(i));
            if (o == "finished") ++here;
            how += (how.empty() ? "" : ", ") + o;
        }
        std::printf("human driver: level %d %s: %d of %d finished (%s)\n", level, v.name, here, runs, how.c_str());
        std::fflush(stdout);
        finished += here;
        rides += runs;
    }
    std::printf("human driver: %s: %d of %d finished\n", v.name, finished, rides);
    EXPECT_GE(finished, rides - finished);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, HumanDriverRides,
                         ::testing::Values(Vehicle{1, "rally_1"}, Vehicle{2, "retro_1"}, Vehicle{3, "bike_1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
