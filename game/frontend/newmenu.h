// newmenu: a panel switch driven by an animator's "in" flag (lower case), for two buttons.
// Depends on engine/core and engine/anim.
#pragma once
#include "engine/anim/animator.h"
#include "engine/core/component.h"

namespace game {

class newmenu : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> PlayAnimation;

    void playbuttonclick();
    void backbuttenclick();
};

}  // namespace game
