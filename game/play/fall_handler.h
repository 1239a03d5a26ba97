// fallHandler: a fall zone below the course. The vehicle (a collider tagged "Player") falling into
// it crashes the level; the zone then switches itself off so one fall counts once.
// Depends on engine/physics (triggers), play_links.h.
#pragma once
#include "engine/core/component.h"
#include "engine/physics/collider.h"

namespace game {

class fallHandler : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
