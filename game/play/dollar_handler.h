// DollarHandler: a coin pickup. The vehicle's body collider ("colBody") takes it once: 10 coins,
// the coin removed, the coin sound played at the camera.
// Depends on engine/physics (triggers), game/progress/game_data.h, play_links.h.
#pragma once
#include "engine/core/component.h"
#include "engine/physics/collider.h"

namespace game {

class DollarHandler : public engine::Behaviour {
public:
    static constexpr int coinValue = 10;
    bool isCollected = false;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
