// PlayerCollision: the vehicle's own contact script. Obstacles crash the level at once (and are
// switched off), a "Wheel" hazard crashes it a second later (throwing a riderless vehicle back and
// aside), save points store where a crash continue puts the next vehicle.
// Depends on engine/physics (contacts, rigid body), kits/motorbike (rider), game/progress/game_data.h,
// play_links.h.
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "kits/motorbike/bike_rider.h"

namespace game {

class PlayerCollision : public engine::Behaviour {
public:
    engine::Ref<kits::BikeRider> bikeAnim;

    void OnCollisionEnter(engine::Collision& c) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void hitObstacle(engine::GameObject* obstacle);
    void hitWheel();
    void takeSavePoint(engine::GameObject* point);
};

}  // namespace game
