// Test fixtures for the kits: flat ground, a ramp, a car and a bike built in code the way the
// vehicle templates build them, a frame pump, and a tiny scenario context for command bodies.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/platform/scenario.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/motorbike/bike_rider.h"
#include "kits/vehicle/car_controller.h"

namespace kitstest {

// Builds small worlds in code for the kit tests and steps them frame by frame. The builders add
// objects to the caller's Engine and hand back the ground, the ramp or a vehicle's controller; a
// test writes inputs such as throttleInput on that controller, pumps frames with run or
// runSeconds, then reads the result. Log checks need a mark taken before the step that logs.
// MiniContext uses the same frame pump for scenario lines.
inline engine::GameObject* flatGround(engine::Engine& e, float size = 400) {
    engine::GameObject* g = e.createObject("Ground");
    // The box is 1 thick and centred half a unit down, so its top face is at y = 0, the height the
    // ramp starts from.
    g->transform.localPosition = {0, -0.5f, 0};
    g->addComponent<engine::BoxCollider>()->size = {size, 1, size};
    return g;
}

// A ramp rising along +z at `degrees`, starting at z = startZ, then a plateau.
inline engine::GameObject* ramp(engine::Engine& e, float degrees, float startZ, float length) {
    float rad = degrees * engine::DegToRad;
    engine::GameObject* r = e.createObject("Ramp");
    float thick = 1.0f;
    // The top face's near edge sits on the ground at startZ.
    engine::Vec3 up{0, std::cos(rad), -std::sin(rad)};
    engine::Vec3 along{0, std::sin(rad), std::cos(rad)};
    engine::Vec3 edge{0, 0, startZ};
    // From the edge, go half the length up the slope and half the thickness in from the surface to
    // reach the box centre. For 15 degrees, startZ 8 and length 25 that is about (0, 2.75, 20.2).
    r->transform.localPosition = edge + along * (length * 0.5f) - up * (thick * 0.5f);
    // A negative turn about x lifts the +z end, matching the along vector.
    r->transform.localRotation = engine::Quat::euler(-degrees, 0, 0);
    r->addComponent<engine::BoxCollider>()->size = {12, thick, length};
    return r;
}

inline kits::CarController* makeCar(engine::Engine& e, engine::Vec3 at, bool wheels = true, const char* name = "Car") {
    engine::GameObject* car = e.createObject(name);
    car->transform.localPosition = at;
    auto* rb = car->addComponent<engine::Rigidbody>();
    rb->mass = 1200;
    rb->centerOfMass = {0, -0.2f, 0};
    engine::GameObject* body = e.createObject("colBody", car);
    body->tag = "Player";
    body->transform.localPosition = {0, 0.45f, 0};
    body->addComponent<engine::BoxCollider>()->size = {1.8f, 0.8f, 4.0f};
    if (wheels) {
        const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* w = e.createObject(names[i], car);
            // Parity picks the side and i < 2 the axle: i = 3 gives x 0.8, z -1.3, a driven rear
            // wheel. The axles are 2.6 apart, the wheelbase the steering lock test in
            // vehicle_test.cpp divides by.
            w->transform.localPosition = {i % 2 == 0 ? -0.8f : 0.8f, 0.0f, i < 2 ? 1.3f : -1.3f};
            auto* cw = w->addComponent<kits::CarWheel>();
            cw->steer = i < 2;
            cw->power = i >= 2;
            cw->handbrake = i >= 2;
        }
    }
    return car->addComponent<kits::CarController>();
}

inline kits::BikeController* makeBike(engine::Engine& e, engine::Vec3 at, const char* name = "Bike") {
    engine::GameObject* bike = e.createObject(name);
    bike->transform.localPosition = at;
    auto* rb = bike->addComponent<engine::Rigidbody>();
    rb->mass = 220;
    rb->centerOfMass = {0, 0.05f, 0};
    engine::GameObject* body = e.createObject("colBody", bike);
    body->tag = "Player";
    body->transform.localPosition = {0, 0.55f, 0};
    body->addComponent<engine::BoxCollider>()->size = {0.4f, 0.7f, 1.7f};
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* w = e.createObject(i == 0 ? "WheelFront" : "WheelRear", bike);
        w->transform.localPosition = {0, 0, i == 0 ? 0.72f : -0.7f};
        auto* cw = w->addComponent<kits::CarWheel>();
        cw->radius = 0.32f;
        cw->suspensionRestLength = 0.2f;
        cw->suspensionStiffness = 35;
        cw->steer = i == 0;
        cw->power = i == 1;
    }
    engine::GameObject* rider = e.createObject("Rider", bike);
    rider->transform.localPosition = {0, 1.0f, -0.1f};
    rider->addComponent<kits::BikeRider>();
    auto* c = bike->addComponent<kits::BikeController>();
    // Off, so that the throttleInput and steerInput a test writes stand; the camera test switches
    // it back on to drive through the on-screen controls.
    c->readControls = false;
    return c;
}

inline void run(engine::Engine& e, int frames, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) e.frame(dt);
}

inline void runSeconds(engine::Engine& e, double seconds, double fps = 60) {
    // Adding 0.5 rounds to the nearest frame, so a product a hair under a whole number does not
    // lose one: 0.45 s at 60 fps gives int(27.5) = 27.
    run(e, static_cast<int>(seconds * fps + 0.5), 1.0 / fps);
}

inline bool loggedSince(std::size_t mark, const std::string& part) {
    for (auto& l : engine::Log::since(mark))
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Runs command bodies the way the runner does, counting passes and failures.
class MiniContext : public engine::ScenarioContext {
public:
    explicit MiniContext(engine::Engine& e) : e_(e) {}
    engine::Engine& engine() override { return e_; }
    int line() const override { return 1; }
    // Must agree with the default dt of run, 1/60, which runFrames relies on.
    double fps() const override { return 60; }
    void runFrames(long n) override { run(e_, static_cast<int>(n)); }
    void pass() override { ++passed; }
    void fail(const std::string& expected, const std::string& found) override {
        ++failed;
        failures.push_back(expected + " / " + found);
    }
    // Splits the line and runs the matching command after checking it; false when malformed.
    bool exec(const std::string& line) {
        std::vector<std::string> words;
        if (!engine::splitScenarioLine(line, words)) return false;
        std::size_t from = 0;
        // from is then the index of the first argument: after a two-word command it is 2.
        const engine::ScenarioCommand* c = engine::ScenarioCommands::match(words, from);
        if (!c) return false;
        std::vector<std::string> args(words.begin() + static_cast<std::ptrdiff_t>(from), words.end());
        if (c->check && !c->check(args).empty()) {
            lastError = c->check(args);
            return false;
        }
        // A failed expectation still returns true here; it shows only in failed and failures.
        c->run(*this, args);
        return true;
    }
    int passed = 0, failed = 0;
    std::vector<std::string> failures;
    std::string lastError;

private:
    engine::Engine& e_;
};

}  // namespace kitstest
