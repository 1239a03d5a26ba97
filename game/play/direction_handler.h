// DirectionHandler: a sign trigger; any vehicle collider whose name contains "colBody" makes the
// level controller show direction sign `directionNo`.
// Depends on engine/physics (triggers), play_links.h.
#pragma once
#include "engine/core/component.h"
#include "engine/physics/collider.h"

namespace game {

class DirectionHandler : public engine::Behaviour {
public:
    int directionNo = 0;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
