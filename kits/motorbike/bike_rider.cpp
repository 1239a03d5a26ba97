// The rider's crash reaction: leave the bike as a tumbling body; follow the bike out when it goes.
// Depends on engine/core, engine/physics.
#include "kits/motorbike/bike_rider.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "kits/motorbike/bike_controller.h"

namespace kits {

using engine::Vec3;

namespace {
engine::GameObject* bikeAbove(engine::GameObject* g) {
    for (engine::GameObject* p = g->parent(); p; p = p->parent())
        if (p->getComponent<BikeController>()) return p;
    return nullptr;
}
}  // namespace

void BikeRider::Awake() {
    if (!bike) bike = bikeAbove(gameObject());
}

void BikeRider::Crash() {
    if (crashed) return;
    crashed = true;
    engine::GameObject* g = gameObject();
    if (!bike) bike = bikeAbove(g);
    thrownFrom_ = bike.get() != nullptr;
    Vec3 v{}, fwd = transform().forward();
    if (engine::GameObject* b = bike.get())
        if (auto* rb = b->getComponent<engine::Rigidbody>()) v = rb->velocity;
    transform().setParent(nullptr, true);
    if (!g->getComponent<engine::Collider>()) {
        auto* cap = g->addComponent<engine::CapsuleCollider>();
        cap->radius = 0.25f;
        cap->height = 1.5f;
        cap->center = {0, 0.2f, 0};
    }
    auto* rb = g->getComponent<engine::Rigidbody>();
    if (!rb) rb = g->addComponent<engine::Rigidbody>();
    rb->mass = riderMass > 0 ? riderMass : 70;
    rb->velocity = v + Vec3{0, kickUp, 0} + fwd * kickForward;
    rb->angularVelocity = {1.5f, 0, 0.5f};
}

void BikeRider::Update() {
    // Thrown off, the rider still belongs to its bike: it goes when the bike goes.
    if (crashed && thrownFrom_ && !bike && !isDestroying()) engine::Destroy(gameObject());
}

ZV_TYPE(BikeRider, engine::Behaviour) {
    t.field("crashed", &BikeRider::crashed);
    t.field("riderMass", &BikeRider::riderMass);
    t.field("kickUp", &BikeRider::kickUp);
    t.field("kickForward", &BikeRider::kickForward);
    t.field("bike", &BikeRider::bike);
    t.op("Crash", &BikeRider::Crash);
}

}  // namespace kits
