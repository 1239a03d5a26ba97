// VipBonusImage: when it wakes, its object's UI image is enabled and shows the sprite `noVip`.
// Depends on engine/ui.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/graphic.h"

namespace game {

class VipBonusImage : public engine::Behaviour {
public:
    engine::Sprite noVip;
    void Awake() override;
};

}  // namespace game
