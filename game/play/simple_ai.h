// SimpleAI: a level mover. On "MoveNow" (from a TriggerMoveAI) its navigation agent heads for the
// world position of `destination`.
// Depends on engine/nav/nav_agent.h.
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/nav/nav_agent.h"

namespace game {

class SimpleAI : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> destination;
    engine::Ref<engine::NavMeshAgent> _aiAgent;

    void Start() override;
    void MoveNow();
};

}  // namespace game
