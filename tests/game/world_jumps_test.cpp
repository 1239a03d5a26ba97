// A straight ride over every table-top ramp and kicker of every level, with each class's starting
// vehicle: put on the road a little before the ramp, in line with it, at a speed a player arrives
// at (the route's cruise speed, three seconds of gas from a standstill, and what holding the gas
// along the straight before it gives), it holds the gas, steers nothing, and must come down on its
// wheels: no crash, no fall, no roll-over, upright within a second and a half of touching down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene_io/scene_io.h"
#include "game/play/level_route.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_controller.h"
#include "tests/game/level_controller_probe.h"
#include "tests/support/object_tree.h"

namespace worldjumps {

class JumpProbe : public testgame::LevelControllerProbe {
public:
    int crashes = 0;
    void LevelFailedByCrash() override { ++crashes; }
    void LevelFailedByCrashDelay() override { ++crashes; }
};

}  // namespace worldjumps

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr double kDt = 1.0 / 60;

Vec3 flat(Vec3 v) { return Vec3{v.x, 0, v.z}.normalized(); }

using testsupport::walk;

// The vehicle under test, whichever kit drives it.
struct Ride {
    GameObject* v = nullptr;
    kits::CarController* car = nullptr;
    kits::BikeController* bike = nullptr;
    std::vector<kits::CarWheel*> wheels;

    bool make(engine::Engine& e, const char* name, Vec3 at, Vec3 dir, float kmh) {
        v = e.instantiate(engine::TemplateRef{name}, at, engine::Quat::lookRotation(dir));
        if (!v) return false;
        car = v->getComponent<kits::CarController>();
        bike = v->getComponent<kits::BikeController>();
        if (bike) bike->readControls = false;
        v->getComponentsInChildren<kits::CarWheel>(wheels);
        if (auto* rb = v->getComponent<engine::Rigidbody>()) rb->velocity = dir * (kmh / 3.6f);
        return car || bike;
    }
    void gas() {
        if (car) car->throttleInput = 1, car->brakeInput = 0, car->steerInput = 0;
        if (bike) bike->throttleInput = 1, bike->brakeInput = 0, bike->steerInput = 0;
    }
    float speed() const { return car ? car->speed : bike->speed; }
    bool crashed() const { return bike && bike->crashed; }
    int wheelsDown() const {
        int n = 0;
        for (auto* w : wheels) n += w->grounded ? 1 : 0;
        return n;
    }
    bool onWheels() const { return !wheels.empty() && wheelsDown() == static_cast<int>(wheels.size()); }
    // Nose up positive, right side down positive, in degrees.
    float pitch() const { return std::asin(std::clamp(v->transform.forward().y, -1.0f, 1.0f)) * engine::RadToDeg; }
    float roll() const { return std::asin(std::clamp(-v->transform.right().y, -1.0f, 1.0f)) * engine::RadToDeg; }
    // Which wheels touch: "front", "back", "left", "right" or "all" of them.
    std::string touching() const {
        if (onWheels()) return "both wheels";
        Vec3 sum{};
        int n = 0;
        for (auto* w : wheels)
            if (w->grounded) sum = sum + v->transform.inverseTransformPoint(w->transform().position()), ++n;
        if (n == 0) return "no wheel";
        sum = sum * (1.0f / static_cast<float>(n));
        if (std::fabs(sum.z) > std::fabs(sum.x)) return sum.z > 0 ? "its front wheel" : "its back wheel";
        return sum.x > 0 ? "its right wheels" : "its left wheels";
    }
};

// Speed (km/h) after holding the gas on flat ground, from `fromKmh`, for `seconds` or until
// `metres` are covered, whichever comes first.
float gasOnTheFlat(const char* vehicle, float fromKmh, float seconds, float metres) {
    engine::Engine e;
    GameObject* g = e.createObject("Ground");
    g->transform.localPosition = {0, -0.5f, 0};
    g->addComponent<engine::BoxCollider>()->size = {40, 1, 4000};
    Ride r;
    if (!r.make(e, vehicle, {0, 0.05f, -1900}, Vec3::forward(), fromKmh)) return 0;
    for (int f = 0; f < 20; ++f) e.frame(kDt);  // settled on its wheels
    float z0 = r.v->transform.position().z;
    for (int f = 0; f < seconds * 60 && r.v->transform.position().z - z0 < metres; ++f) {
        r.gas();
        e.frame(kDt);
    }
    return r.speed();
}

struct Ramp {
    std::string name;  // "ramp 1", "jump 2"
    Vec3 foot;         // where its slope leaves the road, on the road surface
    Vec3 dir;          // the way up, flat
    float farSide;     // metres past the foot where it ends
    float runUp;       // metres of straight road before the foot
    float ahead;       // metres of straight road past the foot
};

std::vector<Ramp> rampsOf(GameObject* level, float roadWidth) {
    std::vector<Ramp> out;
    std::vector<GameObject*> roads;
    walk(level, [&](GameObject* g) {
        if (g->name.rfind("Road_", 0) == 0) roads.push_back(g);
    });
    walk(level, [&](GameObject* g) {
        const std::string& n = g->name;
        bool ramp = n.rfind("Ramp_", 0) == 0 && n.size() > 3 && n.compare(n.size() - 3, 3, "_Up") == 0;
        bool jump = n.rfind("Jump_", 0) == 0;
        auto* box = g->getComponent<engine::BoxCollider>();
        if ((!ramp && !jump) || !box) return;
        Ramp r;
        r.name = (ramp ? "ramp " + n.substr(5, n.size() - 8) : "jump " + n.substr(5));
        engine::Transform& t = g->transform;
        Vec3 along = t.forward(), up = t.up();
        r.dir = flat(along);
        r.foot = t.position() - along * (box->size.z * 0.5f) + up * (box->size.y * 0.5f);
        float length = box->size.z * flat(along).length();
        r.farSide = ramp ? 3 * length : length;  // up, the top and down again
        // The straight it stands on: from the road piece's start (half a width before its end).
        r.runUp = 40;
        r.ahead = 60;
        for (GameObject* road : roads) {
            auto* rb = road->getComponent<engine::BoxCollider>();
            if (!rb) continue;
            Vec3 local = road->transform.inverseTransformPoint(r.foot);
            if (std::fabs(local.x) > rb->size.x * 0.5f || std::fabs(local.z) > rb->size.z * 0.5f) continue;
            r.runUp = local.z + rb->size.z * 0.5f - roadWidth * 0.5f;
            r.ahead = rb->size.z * 0.5f - local.z - roadWidth * 0.5f;
        }
        out.push_back(r);
    });
    // The ride over one ends before the next one on the same straight.
    for (Ramp& r : out)
        for (const Ramp& o : out) {
            float d = dot(o.foot - r.foot, r.dir);
            if (d > r.farSide && dot(o.dir, r.dir) > 0.999f) r.ahead = std::min(r.ahead, d - 2);
        }
    return out;
}

struct Outcome {
    bool ok = false;
    std::string what;
};

std::string fmt(const char* f, double a, double b = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// One straight ride at `kmh` over `ramp` of level n.
Outcome rideOver(int n, const Ramp& ramp, const char* vehicle, float kmh) {
    engine::Engine e;
    auto* probe = e.createObject("LevelController")->addComponent<worldjumps::JumpProbe>();
    GameObject* level = e.instantiate(engine::TemplateRef{"levels/Level" + std::to_string(n)});
    if (!level) return {false, "no level"};
    level->SetActive(true);
    const float lead = 12;
    Vec3 at = ramp.foot - ramp.dir * lead;
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(at + Vec3{0, 2, 0}, Vec3{0, -1, 0}, hit, 4)) return {false, "no road before it"};
    Ride r;
    if (!r.make(e, vehicle, hit.point + Vec3{0, 0.05f, 0}, ramp.dir, kmh)) return {false, "no vehicle"};
    auto along = [&] { return dot(r.v->transform.position() - ramp.foot, ramp.dir); };
    float airborne = 0, longestFlight = 0;
    double touchedAt = -1;
    std::string touchedOn;
    float touchPitch = 0, touchRoll = 0;
    bool upright = false;
    double uprightAfter = 0;
    const double limit = 3.0 + (lead + ramp.farSide + 30) / std::max(3.0f, kmh / 3.6f);
    for (int f = 0; f < limit * 60; ++f) {
        double t = f * kDt;
        r.gas();
        e.frame(kDt);
        Vec3 p = r.v->transform.position();
        bool down = r.wheelsDown() > 0;
        if (!down) {
            airborne += static_cast<float>(kDt);
            longestFlight = std::max(longestFlight, airborne);
        } else if (airborne > 0.15f && along() > 0) {
            // Came down after a flight: note how.
            touchedAt = t;
            touchedOn = r.touching();
            touchPitch = r.pitch();
            touchRoll = r.roll();
            upright = false;
        }
        if (down) airborne = 0;
        std::string landing =
            touchedAt < 0 ? std::string("before touching down")
                          : "after landing on " + touchedOn + fmt(" (pitch %.0f°, roll %.0f°)", touchPitch, touchRoll) +
                                fmt(" %.1f s earlier", t - touchedAt);
        if (r.crashed()) return {false, "crashed " + landing};
        if (along() > ramp.ahead && !down) return {false, fmt("flew past the end of the straight, %.0f m on", ramp.ahead)};
        if (probe->crashes > 0 || p.y < ramp.foot.y - 3) return {false, "fell off the road " + landing};
        if (r.v->transform.up().y < 0.3f) return {false, "rolled over " + landing};
        bool level_ = r.onWheels() && std::fabs(r.roll()) < 12 && r.v->transform.up().y > 0.94f;
        if (touchedAt >= 0 && !upright) {
            if (level_) upright = true, uprightAfter = t - touchedAt;
            else if (t - touchedAt > 1.5) return {false, "not upright 1.5 s after landing on " + touchedOn +
                                                             fmt(" (pitch %.0f°, roll %.0f°)", r.pitch(), r.roll())};
        }
        // Done: past the far side and settled, or at the end of the straight.
        bool settled = touchedAt < 0 ? level_ : upright && t - touchedAt > 1.0;
        if ((along() > ramp.farSide + 5 && settled) || along() > ramp.ahead) break;
    }
    if (along() < ramp.farSide + 5)
        return {false, fmt("stopped %.0f m past the foot", along()) + fmt(" at %.0f km/h", r.speed())};
    if (touchedAt >= 0 && !upright) return {false, "not upright at the end of the straight after landing on " + touchedOn};
    if (r.wheelsDown() == 0 || r.v->transform.up().y < 0.94f)
        return {false, "not on its wheels at the end" + fmt(" (pitch %.0f°, roll %.0f°)", r.pitch(), r.roll())};
    if (touchedAt < 0 || longestFlight < 0.15f) return {true, fmt("rolled over it (%.2f s off the ground)", longestFlight)};
    return {true, fmt("flew %.2f s, came down on ", longestFlight) + touchedOn +
                      fmt(" (pitch %.0f°), upright %.2f s later", touchPitch, uprightAfter)};
}

struct Jumps : ::testing::TestWithParam<int> {
    std::string oldRoot = engine::SceneIO::assetRoot();
    void SetUp() override { engine::SceneIO::setAssetRoot(ZV_ASSET_DIR); }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }
};

TEST_P(Jumps, AStraightRideLandsOverEveryRamp) {
    const int n = GetParam();
    std::vector<Ramp> ramps;
    float cruise = 40;
    {
        engine::Engine e;
        GameObject* level = e.instantiate(engine::TemplateRef{"levels/Level" + std::to_string(n)});
        ASSERT_NE(level, nullptr);
        auto* route = level->getComponent<game::LevelRoute>();
        ASSERT_NE(route, nullptr);
        cruise = route->cruiseSpeed;
        ramps = rampsOf(level, route->roadWidth);
    }
    ASSERT_FALSE(ramps.empty()) << "level " << n << " has no ramp";
    for (const char* vehicle : {"bike_1", "rally_1", "retro_1"}) {
        const float fromStandstill = gasOnTheFlat(vehicle, 0, 3, 1e9f);
        for (const Ramp& ramp : ramps) {
            // Out of the corner at cruise speed, gas all along the straight.
            const float allowed = gasOnTheFlat(vehicle, cruise, 60, ramp.runUp);
            std::vector<float> speeds{cruise};
            for (float s : {fromStandstill, allowed})
                if (std::none_of(speeds.begin(), speeds.end(), [&](float k) { return std::fabs(k - s) < 4; })) speeds.push_back(s);
            for (float kmh : speeds) {
                Outcome o = rideOver(n, ramp, vehicle, kmh);
                std::string line = "level " + std::to_string(n) + " " + ramp.name + " " + vehicle + " at " +
                                   std::to_string(static_cast<int>(std::lround(kmh))) + " km/h: " + o.what;
                EXPECT_TRUE(o.ok) << line;
                if (o.ok) std::printf("%s\n", line.c_str());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Jumps, ::testing::Range(3, 23), [](const auto& info) {
    return "Level" + std::to_string(info.param);
});

}  // namespace
