// TriggerMoveAI: a trigger that sets objects moving: any vehicle collider whose name contains
// "colBody" sends "MoveNow" to every object of `objToMove` (answered by SimpleAI).
// Depends on engine/physics (triggers), play_links.h.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace game {

class TriggerMoveAI : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> objToMove;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
