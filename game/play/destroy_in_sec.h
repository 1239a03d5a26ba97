// DestroyInSec: removes its object 2 s (game time) after it wakes; the sound and effect resources
// carry it so they clean up after themselves.
// Depends on engine/core.
#pragma once
#include "engine/core/component.h"

namespace game {

class DestroyInSec : public engine::Behaviour {
public:
    static constexpr float lifetime = 2.0f;
    void Awake() override;
};

}  // namespace game
