// The vehicle's contacts by tag: "Obstacle", "Wheel", "SavePoint".
#include "game/play/player_collision.h"

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/play/play_links.h"
#include "game/progress/game_data.h"
#include "kits/effects/particles.h"

namespace game {

// Sorts what the vehicle hits by tag and turns each hit into a level failure or a saved restart
// point. Solid contacts and triggers both end in the same obstacle handler, while wheels count
// just as solid contacts and save points just as triggers. Failures go through PlayLinks to the
// level controller; save points go to GameData. Obstacles and save points are deactivated once
// handled, and that active flag is what keeps a second contact from counting.
void PlayerCollision::OnCollisionEnter(engine::Collision& c) {
    if (!c.collider) return;
    engine::GameObject* other = c.collider->gameObject();
    if (!other) return;
    if (other->compareTag("Obstacle")) hitObstacle(other);
    else if (other->compareTag("Wheel")) hitWheel();
}

void PlayerCollision::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* g = other.gameObject();
    if (!g) return;
    if (g->compareTag("Obstacle")) hitObstacle(g);
    else if (g->compareTag("SavePoint")) takeSavePoint(g);
}

void PlayerCollision::hitObstacle(engine::GameObject* obstacle) {
    // Several colliders of the vehicle can touch the same obstacle in one step; it counts once.
    if (!obstacle->activeSelf()) return;
    // Switched off before the controller is called, so a further contact from this step already
    // finds the obstacle inactive and returns above.
    obstacle->SetActive(false);
    PlayLinks::callController("PlayerCollision", "LevelFailedByCrash",
                              [](LevelController& c) { c.LevelFailedByCrash(); });
}

namespace {
void crashLater() {
    PlayLinks::callController("PlayerCollision", "LevelFailedByCrashDelay",
                              [](LevelController& c) { c.LevelFailedByCrashDelay(); });
}
}  // namespace

void PlayerCollision::hitWheel() {
    kits::Effects::burst(kits::Burst::Sparks, transform().position());
    // With a rider the crash is the rider's to act out, so the vehicle gets no push; the forces
    // below are for vehicles without one.
    if (kits::BikeRider* rider = bikeAnim.get()) {
        rider->Crash();
        crashLater();
        return;
    }
    engine::Log::error("Wheel Colllider");
    // Requested before the rigid body is looked up, so the level still fails when the early return
    // below is taken.
    crashLater();
    auto* rb = getComponent<engine::Rigidbody>();
    if (!rb && gameObject()) rb = gameObject()->getComponentInParent<engine::Rigidbody>();
    if (!rb) return;
    // Scaling by the mass makes the push an equal acceleration for light and heavy vehicles: mass
    // 2 gives a force of -4000, and 4000 / 2 is again 2000.
    float m = rb->mass;
    rb->addRelativeForce({0, 0, -m * 2000.0f}, engine::ForceMode::Force);
    float r = static_cast<float>(engine::Random::range(-2000, 2000));
    rb->addRelativeForce({-m * r, 0, 0}, engine::ForceMode::Force);
}

void PlayerCollision::takeSavePoint(engine::GameObject* point) {
    if (!point->activeSelf()) return;
    engine::Log::debug("SavePoint Saved");
    GameData::SetSavePointData(point);
    // Stored as text because canSavePlayer compares the value with "true".
    GameData::SetCanSavePlayerTo("true");
    kits::Effects::burst(kits::Burst::SavePoint, point->transform.position());
    point->SetActive(false);
    if (auto* e = engine::Engine::current()) e->instantiate(engine::TemplateRef{"PickUp"});
}

ZV_TYPE(PlayerCollision, engine::Behaviour) { t.field("bikeAnim", &PlayerCollision::bikeAnim); }

}  // namespace game
