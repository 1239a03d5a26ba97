// Controller: the animated object a trigger button drives; "AnimateIn" / "AnimateOut" set its
// animator's integer "Index" to 1 / 0.
// Depends on engine/anim/animator.h.
#pragma once
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class Controller : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> anim;

    void Start() override;
    void AnimateIn();
    void AnimateOut();

private:
    void setIndex(int v);
};

}  // namespace game
