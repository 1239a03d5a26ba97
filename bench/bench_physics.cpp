// Speed of the physics in a level-sized world: 300 static colliders (ground tiles, ramps, walls,
// crates, mesh props) and 50 triggers (pickups and signs on the road) along a 600 m course, with
// one car driving down it (targets: a physics step at most 0.3 ms; a whole headless frame at
// 60 frames per second at most 0.5 ms). The car goes back to the start at the end of the course.
// Depends on engine (core, physics, nav), kits/vehicle and Google Benchmark.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/random.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/player_locator.h"

namespace {

using namespace engine;

struct Counter : Behaviour {
    int hits = 0;
    void OnTriggerEnter(Collider&) override { ++hits; }
};

struct Level {
    std::unique_ptr<Engine> e;
    kits::CarController* car = nullptr;
    int statics = 0, triggers = 0;

    Level() : e(std::make_unique<Engine>()) {
        Random::seed(1);
        Engine& en = *e;
        GameObject* root = en.createObject("Level1");
        auto box = [&](const char* name, Vec3 at, Vec3 size, Quat rot = {}) {
            GameObject* g = en.createObject(name, root);
            g->transform.localPosition = at;
            g->transform.localRotation = rot;
            g->addComponent<BoxCollider>()->size = size;
            ++statics;
            return g;
        };
        // Ground: 12 tiles of 50 m along z, plus two verges.
        for (int i = 0; i < 12; ++i) box("Road", {0, -0.5f, 25.0f + 50.0f * i}, {16, 1, 50});
        for (int i = 0; i < 12; ++i) {
            GameObject* g = en.createObject("Verge", root);
            g->transform.localPosition = {-40, 0, 25.0f + 50.0f * i};
            g->transform.localScale = {6, 1, 5};
            g->addComponent<MeshCollider>()->mesh = "Plane";
            ++statics;
        }
        // Props beside the road: walls, crates, ramps, convex rocks.
        while (statics < 300) {
            int k = statics % 4;
            float side = (statics % 2 ? 1.0f : -1.0f) * Random::range(10.0f, 30.0f);
            float z = Random::range(5.0f, 595.0f);
            if (k == 0) box("Wall", {side, 1, z}, {Random::range(2.0f, 8.0f), 2, 0.5f})->tag = "Obstacle";
            else if (k == 1) box("Crate", {side, 0.5f, z}, {1, 1, 1});
            else if (k == 2) box("Ramp", {side, 0.5f, z}, {4, 0.4f, 6}, Quat::euler(-12, 0, 0));
            else {
                GameObject* g = en.createObject("Rock", root);
                g->transform.localPosition = {side, 0.4f, z};
                auto* m = g->addComponent<MeshCollider>();
                m->mesh = "Cylinder";
                m->convex = true;
                ++statics;
            }
        }
        // Pickups and signs on the road.
        for (int i = 0; i < 50; ++i) {
            GameObject* g = en.createObject(i % 5 ? "Coin" : "Sign", root);
            g->transform.localPosition = {Random::range(-3.0f, 3.0f), 1, 10.0f + 11.5f * i};
            auto* c = g->addComponent<BoxCollider>();
            c->isTrigger = true;
            c->size = {1.5f, 2, 1.5f};
            g->addComponent<Counter>();
            ++triggers;
        }
        // The car, its controls and camera.
        GameObject* carObj = en.createObject("Car");
        carObj->transform.localPosition = {0, 0.05f, 2};
        auto* rb = carObj->addComponent<Rigidbody>();
        rb->mass = 1200;
        rb->centerOfMass = {0, 0.5f, 0};
        GameObject* body = en.createObject("colBody", carObj);
        body->tag = "Player";
        body->transform.localPosition = {0, 0.8f, 0};
        body->addComponent<BoxCollider>()->size = {1.8f, 0.8f, 4};
        const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = en.createObject(names[i], carObj);
            w->transform.localPosition = {i % 2 ? 0.8f : -0.8f, 0.35f, i < 2 ? 1.3f : -1.3f};
            auto* cw = w->addComponent<kits::CarWheel>();
            cw->steer = i < 2;
            cw->power = cw->handbrake = i >= 2;
        }
        car = carObj->addComponent<kits::CarController>();
        car->maxSpeed = 90;
        en.createObject("Controls")->addComponent<kits::DriveInputFeeder>();
        en.createObject("Camera")->addComponent<kits::CarCamera>()->playerCar = car;
        for (int i = 0; i < 60; ++i) en.frame(1.0 / 60);  // settle
        kits::ScreenControls::hold(kits::DriveControl::Gas, 1);
        car->throttleInput = 1;  // the step benchmark runs no frames, so no feeder
    }

    void keepOnCourse() {
        Transform& t = car->transform();
        if (t.position().z > 590 || t.position().y < -5) kits::PlayerLocator::place(car->gameObject(), {0, 0.05f, 2}, Quat{});
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    PhysicsWorld* w = PhysicsWorld::current();
    for (auto _ : state) {
        level.car->FixedUpdate();
        w->step(0.02f);
        state.PauseTiming();
        level.keepOnCourse();
        state.ResumeTiming();
    }
    state.counters["statics"] = level.statics;
    state.counters["triggers"] = level.triggers;
    state.counters["colliders"] = static_cast<double>(w->colliderCount());
    state.counters["km/h"] = level.car->speed;
    state.SetLabel("target <= 0.3 ms per step");
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_HeadlessFrame(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.e->frame(1.0 / 60);
        level.keepOnCourse();
    }
    state.counters["km/h"] = level.car->speed;
    state.counters["steps"] = static_cast<double>(Physics::stepCount());
    state.SetLabel("target <= 0.5 ms per frame");
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
