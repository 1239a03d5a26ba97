// HitDetector: on a part of the vehicle; touching an obstacle crashes the level (the obstacle
// stays). The level controller is looked up once, when the scene starts.
// Depends on engine/physics (contacts), play_links.h.
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace game {

class HitDetector : public engine::Behaviour {
public:
    engine::Ref<engine::Component> GameM;

    void Start() override;
    void OnCollisionEnter(engine::Collision& c) override;
};

}  // namespace game
