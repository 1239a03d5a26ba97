// JRandomAnimator: switches its object's animation on at random when the object wakes, so about
// half of the objects that carry it animate.
#pragma once
#include "engine/core/component.h"

namespace game {

class JRandomAnimator : public engine::Behaviour {
public:
    void Awake() override;
};

}  // namespace game
