// The human-like driver rides every level with rally car 1, retro car 1 and bike 1, a few times
// each with a different start delay and moments of looking. Every level, per class, must be
// finished at least as often as it fails; each is a test of its own so that CTest rides them side
// by side. Each prints its rate ("human driver: level N CLASS: k of m finished (...)"), the figures
// of the README's table, and for each failed ride what ended it and where. ZV_HUMAN_RUNS sets the
// runs per level (default 3), ZV_HUMAN_LEVELS the levels ridden from the first (default 22; the
// sanitizer build rides a few, for what it checks is memory, not the figures); ZV_HUMAN_TRACE=1
// prints the driver's last ten seconds of a failed ride, ZV_HUMAN_TRACE=all every ride whole;
// ZV_HUMAN_ASSETS rides another asset folder (an earlier state of the game).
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

struct RideResult {
    bool finished = false;
    std::string told;  // "finished", else what ended it and where
    std::vector<std::string> trace;
};

// One ride from the scene's start to its end.
RideResult rideOnce(const Ride& r, unsigned run, bool trace) {
    RideResult out;
    testkit::HumanDriver driver(1000u * static_cast<unsigned>(r.level) + run, 0.3f + 0.45f * static_cast<float>(run));
    driver.keepTrace = trace;
    engine::Engine e;
    e.prefs().setInt("Level", r.level);
    e.prefs().setInt("CarMode", r.carMode);
    e.prefs().setInt("Vehicle", 1);
    e.prefs().setInt("Controls", 0);  // the arrows: the keys press them
    kits::VehicleSettings* vs = kits::VehicleSettings::get();
    if (!vs) return {false, "no vehicle settings", {}};
    vs->useAccelerometerForSteering = false;
    vs->useSteeringWheelForSteering = false;
    if (!e.loadSceneNow("InGame")) return {false, "no InGame scene", {}};
    driver.attach(e);
    const int limit = static_cast<int>((GameManager::LevelSeconds(r.level) + 15) * 60);
    for (int f = 0; f < limit && driver.outcome().empty(); ++f) e.frame(kFrame);
    out.trace = driver.trace();
    if (driver.outcome() == "finished") {
        out.finished = true;
        out.told = "finished";
        return out;
    }
    out.told = driver.outcome().empty() ? "still riding when the level's time and more had run out" : driver.ending();
    // Where it ended, for the message: the nearest waypoint of the route (the driver never reads it).
    GameManager* gm = GameManager::instance.get();
    auto* route = gm ? gm->Levels[static_cast<std::size_t>(r.level)]->getComponent<game::LevelRoute>() : nullptr;
    if (!route || !gm->player) return out;
    engine::Vec3 p = gm->player->transform.position();
    std::size_t near = 0;
    for (std::size_t i = 0; i < route->waypoints.size(); ++i)
        if ((route->worldWaypoint(i) - p).length() < (route->worldWaypoint(near) - p).length()) near = i;
    char buf[160];
    std::snprintf(buf, sizeof buf, " at waypoint %zu of %zu, (%.1f %.1f %.1f), after %.0f s", near, route->waypoints.size(), p.x, p.y,
                  p.z, engine::Time::timeAsDouble() - gm->_startTime);
    out.told += buf;
    return out;
}

struct HumanDriverRides : ::testing::TestWithParam<Ride> {
    std::string oldRoot = engine::SceneIO::assetRoot();
    void SetUp() override {
        const char* other = std::getenv("ZV_HUMAN_ASSETS");
        engine::SceneIO::setAssetRoot(other && *other ? other : ZV_ASSET_DIR);
    }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }
};

TEST_P(HumanDriverRides, FinishesAtLeastAsOftenAsItFails) {
    const Ride r = GetParam();
    if (r.level > fromEnv("ZV_HUMAN_LEVELS", 22, 22)) GTEST_SKIP() << "beyond ZV_HUMAN_LEVELS";
    const int runs = fromEnv("ZV_HUMAN_RUNS", 3, 100);
    const char* traceEnv = std::getenv("ZV_HUMAN_TRACE");
    const std::string traceWanted = traceEnv ? traceEnv : "";
    int finished = 0;
    std::string how;
    for (int i = 0; i < runs; ++i) {
        kits::ScreenControls::reset();
        GameManager::levelFailedCount = 0;
        RideResult o = rideOnce(r, static_cast<unsigned>(i), !traceWanted.empty());
        if (o.finished) ++finished;
        how += (how.empty() ? "" : "; ") + o.told;
        if (traceWanted == "all" || (!o.finished && !traceWanted.empty())) {
            // The last ten seconds (six decisions a second) unless the whole ride is asked for.
            std::size_t from = traceWanted == "all" || o.trace.size() < 60 ? 0 : o.trace.size() - 60;
            std::printf("human driver: ride %d of level %d %s: %s\n", i + 1, r.level, r.name, o.told.c_str());
            for (std::size_t k = from; k < o.trace.size(); ++k) std::printf("  %s\n", o.trace[k].c_str());
        }
    }
    std::printf("human driver: level %d %s: %d of %d finished (%s)\n", r.level, r.name, finished, runs, how.c_str());
    std::fflush(stdout);
    EXPECT_GE(finished, runs - finished) << "level " << r.level << " " << r.name << ": " << how;
}

INSTANTIATE_TEST_SUITE_P(Levels, HumanDriverRides, ::testing::ValuesIn(levelrides::allRides()), [](const auto& info) {
    return "level_" + std::to_string(info.param.level) + "_" + info.param.name;
});

}  // namespace
