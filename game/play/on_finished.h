// OnFinished: the finish line. Every entry of the vehicle (a collider tagged "Player") tells the
// level controller; the controller completes the level only once.
// Depends on engine/physics (triggers), play_links.h.
#pragma once
#include "engine/core/component.h"
#include "engine/physics/collider.h"

namespace game {

class OnFinished : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
