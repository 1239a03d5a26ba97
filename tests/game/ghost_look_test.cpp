// The ghost's moving parts: its wheels turn by the ground covered along its heading over their
// radius (not by sideways slides, and not across a vehicle put down again), the steered ones follow
// the steering, and a bike ghost's rider leans into the steering and over the tank on the gas.
#include "game/play/ghost_look.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "kits/motorbike/bike_rider.h"
#include "kits/vehicle/car_controller.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using game::GhostMotion;
using game::GhostPose;

constexpr engine::Color kColor{0.5f, 0.9f, 1.0f, 0.3f};

// A model car: four wheels, the rear ones bigger, the front ones steered.
GameObject* modelCar(engine::Engine& e) {
    GameObject* car = e.createObject("Car");
    const struct {
        Vec3 at;
        float radius;
        bool steer;
    } wheels[] = {{{-0.8f, 0.35f, 1.3f}, 0.33f, true}, {{0.8f, 0.35f, 1.3f}, 0.33f, true},
                  {{-0.8f, 0.4f, -1.3f}, 0.4f, false}, {{0.8f, 0.4f, -1.3f}, 0.4f, false}};
    for (const auto& w : wheels) {
        GameObject* g = e.createObject("wheel", car);
        g->transform.localPosition = w.at;
        auto* cw = g->addComponent<kits::CarWheel>();
        cw->radius = w.radius;
        cw->steer = w.steer;
    }
    return car;
}

GameObject* child(GameObject* g, const char* name) {
    for (const auto& ch : g->children())
        if (ch->name == name) return ch.get();
    return nullptr;
}

// How far round a wheel has turned about its axle, in radians, from where its top points.
float turned(const GameObject* wheel, Quat steer = {}) {
    const Vec3 top = steer.inverse() * (wheel->transform.localRotation * Vec3::up());
    return std::atan2(top.z, top.y);
}

float wrapped(double radians) {
    double a = std::fmod(radians, 2 * engine::Pi);
    if (a > engine::Pi) a -= 2 * engine::Pi;
    if (a < -engine::Pi) a += 2 * engine::Pi;
    return static_cast<float>(a);
}

TEST(GhostLook, WheelsTurnByTheDistanceAlongTheHeadingOverTheirRadius) {
    engine::Engine e;
    GameObject* look = game::buildGhostLook(e, "Ghost", modelCar(e), false, kColor);
    GhostMotion m;
    m.attach(look);
    GameObject* rear = child(look, "Wheel");
    GameObject* front = child(look, "SteerWheel");
    ASSERT_NE(rear, nullptr);
    ASSERT_NE(front, nullptr);

    // Heading along +x; the steps of each leg are a frame's worth of ride.
    const Quat heading = Quat::angleAxis(90, Vec3::up());
    GhostPose p;
    p.rotation = heading;
    p.position = {10, 0.3f, 5};
    m.pose(p, 1.0f / 60);
    const struct {
        const char* what;
        Vec3 step;    // per frame, in the world
        int frames;
        float rolls;  // metres the wheels roll per frame
    } legs[] = {
        {"forwards at 12 m/s", {0.2f, 0, 0}, 50, 0.2f},
        {"backing up", {-0.05f, 0, 0}, 30, -0.05f},
        {"sliding sideways", {0, 0, 0.1f}, 20, 0},
        {"uphill: only the part along the heading", {0.1f, 0.1f, 0}, 10, 0.1f},
        {"put down 40 m on (a cut)", {40, 0, 0}, 1, 0},
    };
    double rolled = 0;
    for (const auto& leg : legs) {
        for (int i = 0; i < leg.frames; ++i) {
            p.position += leg.step;
            m.pose(p, 1.0f / 60);
            rolled += leg.rolls;
        }
        EXPECT_NEAR(m.rolled(), rolled, 1e-3) << leg.what;
        EXPECT_NEAR(wrapped(turned(rear) - rolled / 0.4), 0, 2e-3) << leg.what;
        EXPECT_NEAR(wrapped(turned(front) - rolled / 0.33), 0, 2e-3) << leg.what;
    }
    EXPECT_GT(rolled, 9) << "the ride went somewhere";

    // Steering turns the front wheels about the upright and leaves the rear ones straight.
    p.inputs.steer = 1;
    p.position += Vec3{0.2f, 0, 0};
    m.pose(p, 1.0f / 60);
    const Quat lock = Quat::angleAxis(GhostMotion::kMaxSteer, Vec3::up());
    const Vec3 axleFront = front->transform.localRotation * Vec3::right();
    const Vec3 axleRear = rear->transform.localRotation * Vec3::right();
    EXPECT_NEAR(engine::dot(axleFront, lock * Vec3::right()), 1, 1e-4);
    EXPECT_NEAR(engine::dot(axleRear, Vec3::right()), 1, 1e-4);
    EXPECT_NEAR(wrapped(turned(front, lock) - (rolled + 0.2) / 0.33), 0, 2e-3);
}

TEST(GhostLook, TheBikeRiderLeansIntoTheSteeringAndOverTheTankOnTheGas) {
    engine::Engine e;
    GameObject* bike = e.createObject("Bike");
    for (float z : {0.7f, -0.7f}) {
        GameObject* w = e.createObject("wheel", bike);
        w->transform.localPosition = {0, 0.33f, z};
        w->addComponent<kits::CarWheel>()->radius = 0.33f;
    }
    e.createObject("rider", bike)->addComponent<kits::BikeRider>();
    GameObject* look = game::buildGhostLook(e, "Ghost", bike, true, kColor);
    GhostMotion m;
    m.attach(look);
    GameObject* rider = child(look, "Rider");
    ASSERT_NE(rider, nullptr);
    auto lean = [&](float steer, float throttle, float brake, int frames) {
        GhostPose p;
        p.inputs = {steer, throttle, brake, 0, 1};
        for (int i = 0; i < frames; ++i) m.pose(p, 1.0f / 60);
        return rider->transform.localRotation * Vec3::up();
    };
    Vec3 up = lean(0, 0, 0, 5);
    EXPECT_NEAR(up.x, 0, 1e-4);
    EXPECT_NEAR(up.z, 0, 1e-4);
    const Vec3 early = lean(1, 0, 0, 3);
    up = lean(1, 0, 0, 90);
    EXPECT_GT(early.x, 0.02f);
    EXPECT_LT(early.x, up.x * 0.7f) << "the lean eases in";
    EXPECT_NEAR(std::asin(up.x) * 180 / engine::Pi, GhostMotion::kRiderSide, 0.3f) << "full steering right";
    up = lean(-0.5f, 1, 0, 90);
    EXPECT_LT(up.x, -0.05f) << "half steering left";
    EXPECT_GT(up.z, 0.05f) << "over the tank on the gas";
    up = lean(0, 0, 1, 90);
    EXPECT_LT(up.z, -0.05f) << "sitting back on the brake";
}

}  // namespace
