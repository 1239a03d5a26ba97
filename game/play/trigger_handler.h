// TriggerHandler: a motorbike camera trigger. The vehicle (a collider tagged "Player") entering it
// while the level controller's motorbike camera is active sends that camera the operation named by
// `msg` (NormalView, CloseView, FarView, SideView, TopView).
// Depends on engine/physics (triggers), play_links.h.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/physics/collider.h"

namespace game {

class TriggerHandler : public engine::Behaviour {
public:
    std::string msg;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
