// CoinHandler: a star pickup. The vehicle's body collider ("colBody") takes it once: one more star
// for the level, the star removed, the star sound played at the camera.
// Depends on engine/physics (triggers), game/progress/game_data.h, play_links.h.
#pragma once
#include "engine/core/component.h"
#include "engine/physics/collider.h"

namespace game {

class CoinHandler : public engine::Behaviour {
public:
    bool isCollected = false;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
