// Rides every shipped level with each class's starting vehicle, the way a player who knows the
// level would: follow the level's route at its cruise speed, steer for a point a few metres
// ahead, stop in the bay on parking levels. Each ride must reach the finish (or stand inside all
// three bay volumes) within the level's time without a crash, a fall or a lost vehicle.
// A probe stands in for the level controller and records the props' calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene_io/scene_io.h"
#include "tests/game/level_controller_probe.h"
#include "game/play/game_manager.h"
#include "game/play/level_route.h"
#include "game/play/play_links.h"
#include "game/progress/game_data.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_controller.h"

namespace worldride {

// Steps a headless simulation of a vehicle along a level's waypoints and judges the ride from
// calls that land in a probe object. Each ride() owns a fresh engine, so no level sees another's
// vehicles or counters. Within a frame the order matters: the pose is read, steering and pedals
// are worked out from it, the engine advances one step, and then the probe's counters and bay
// flags decide whether the ride is over. The fixture must have set the asset root first, because
// ride() loads its templates by name.
class RideProbe : public testgame::LevelControllerProbe {
public:
    int crashes = 0, finishes = 0;
    bool front = false, middle = false, back = false;
    void LevelFailedByCrash() override { ++crashes; }
    void LevelFailedByCrashDelay() override { ++crashes; }
    void OnFinished() override { ++finishes; }
    void OnPark(const std::string& s) override { set(s, true); }
    void OnNotPark(const std::string& s) override { set(s, false); }
    // Leaving a volume clears its flag, so all three are true only while the vehicle is in all of
    // them at once. Other names are ignored.
    void set(const std::string& s, bool v) {
        if (s == "Front") front = v;
        if (s == "Middle") middle = v;
        if (s == "Back") back = v;
    }
};


}  // namespace worldride

namespace {

using engine::GameObject;
using engine::Vec3;
using worldride::RideProbe;

constexpr float Deg = engine::RadToDeg;

// The seconds are simulated time, not wall time, and failure stays empty when done is true.
struct RideResult {
    bool done = false;
    float seconds = 0;
    std::string failure;
};

// One ride of level n with the named vehicle template.
RideResult ride(int n, const char* vehicle) {
    RideResult out;
    engine::Engine e;
    auto* probe = e.createObject("LevelController")->addComponent<RideProbe>();
    GameObject* level = e.instantiate(engine::TemplateRef{"levels/Level" + std::to_string(n)});
    if (!level) return {false, 0, "no level"};
    level->SetActive(true);
    GameObject* start = level->findChild("StartPoint");
    auto* route = level->getComponent<game::LevelRoute>();
    if (!start || !route) return {false, 0, "no start or route"};
    GameObject* v = e.instantiate(engine::TemplateRef{vehicle}, start->transform.position(), start->transform.rotation());
    if (!v) return {false, 0, "no vehicle"};
    auto* car = v->getComponent<kits::CarController>();
    auto* bike = v->getComponent<kits::BikeController>();
    if (bike) bike->readControls = false;
    std::vector<Vec3> w;
    for (std::size_t i = 0; i < route->waypoints.size(); ++i) w.push_back(route->worldWaypoint(i));
    // Running route length at each waypoint: gaps of 10 and 15 m give 0, 10, 25 and a total of 25.
    std::vector<float> along(w.size(), 0);
    for (std::size_t i = 1; i < w.size(); ++i) along[i] = along[i - 1] + (w[i] - w[i - 1]).length();
    const float total = along.back();
    const float limit = game::GameManager::LevelSeconds(n);
    const double dt = 1.0 / 60;
    // Nearest waypoint so far. It never moves back, and the search looks at most 11 waypoints past
    // the best one found, so a distant stretch of route that passes close by is not mistaken for
    // progress.
    std::size_t at = 0;
    int stillFrames = 0;
    for (int frame = 0; frame < static_cast<int>(limit * 60); ++frame) {
        engine::Transform& t = v->transform;
        Vec3 p = t.position();
        // Height is left out, so a jump or slope does not distort the distance to a waypoint.
        auto flat = [&](Vec3 q) { return std::hypot(q.x - p.x, q.z - p.z); };
        // Progress: the nearest waypoint a little ahead of the last one.
        for (std::size_t k = at; k < std::min(w.size(), at + 12); ++k)
            if (flat(w[k]) < flat(w[at])) at = k;
        float left = total - along[at];
        const float look = 7.0f;
        // Walks on from the nearest waypoint to the first at least 7 m away, or to the last one,
        // which stays the target however close it gets.
        std::size_t aim = at;
        while (aim + 1 < w.size() && flat(w[aim]) < look) ++aim;
        Vec3 local = t.inverseTransformDirection(w[aim] - p);
        float angle = std::atan2(local.x, local.z) * Deg;
        float speed = car ? car->speed : bike->speed;
        // Slows for bends: a target 15 degrees off gives 75% of cruise speed, and from 30 degrees
        // on it stays at half.
        float want = route->cruiseSpeed * (1.0f - std::min(0.5f, std::fabs(angle) / 60.0f));
        if (route->parking) {
            float toEnd = flat(w.back());
            // At 5 m from the last waypoint the cap is 10; it never drops below 4, so the vehicle
            // keeps rolling until it counts as arrived.
            if (left < 40) want = std::min(want, 4.0f + toEnd * 1.2f);
        }
        float throttle = std::clamp((want - speed) / 8.0f, 0.0f, 1.0f);
        // Braking starts only above 6 over the wanted speed, at 7 over with 0.7; in between the
        // vehicle coasts.
        float brake = speed > want + 6 ? std::clamp((speed - want) / 10.0f, 0.0f, 1.0f) : 0.0f;
        bool arrived = route->parking && flat(w.back()) < 0.6f;
        if (arrived) {
            throttle = 0;
            brake = speed > 0.5f ? 1.0f : 0.0f;  // held brake at a standstill would reverse
        }
        float steer = std::clamp(angle / 30.0f, -1.0f, 1.0f);
        if (car) {
            car->throttleInput = throttle;
            car->brakeInput = brake;
            car->steerInput = steer;
            car->handbrakeInput = arrived ? 1.0f : 0.0f;
        } else {
            bike->throttleInput = throttle;
            bike->brakeInput = brake;
            bike->steerInput = steer;
        }
        e.frame(dt);
        out.seconds = static_cast<float>((frame + 1) * dt);
        // Failures are tested before success, so a crash in the same frame as the finish fails the
        // ride.
        if (probe->crashes > 0) {
            out.failure = "crash or fall near waypoint " + std::to_string(at);
            return out;
        }
        if (!std::isfinite(p.x) || p.y < -20) {
            out.failure = "vehicle lost near waypoint " + std::to_string(at);
            return out;
        }
        if (bike && bike->crashed) {
            out.failure = "bike crashed near waypoint " + std::to_string(at);
            return out;
        }
        if (!route->parking && probe->finishes > 0) {
            out.done = true;
            return out;
        }
        // The stop must hold for 31 frames in a row, about half a second; passing through the bay
        // or rocking resets the count.
        if (route->parking && probe->front && probe->middle && probe->back && std::fabs(speed) < 0.5f) {
            if (++stillFrames > 30) {
                out.done = true;
                return out;
            }
        } else {
            stillFrames = 0;
        }
    }
    out.failure = "out of time near waypoint " + std::to_string(at) + " of " + std::to_string(w.size());
    return out;
}

// The asset root is shared by the whole process, so the old value is saved at construction, before
// SetUp replaces it.
struct Rides : ::testing::TestWithParam<const char*> {
    std::string oldRoot = engine::SceneIO::assetRoot();
    void SetUp() override { engine::SceneIO::setAssetRoot(ZV_ASSET_DIR); }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }
};

TEST_P(Rides, EveryLevelWithTheStartingVehicle) {
    for (int n = 1; n <= 22; ++n) {
        RideResult r = ride(n, GetParam());
        // EXPECT rather than ASSERT, so a failed level does not stop the later ones from being
        // ridden.
        EXPECT_TRUE(r.done) << "Level" << n << ": " << r.failure << " after " << r.seconds << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(StartingVehicles, Rides, ::testing::Values("rally_1", "retro_1", "bike_1"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
