// Animated objects driven by trigger buttons.
#include "game/play/controller.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace game {

void Controller::Start() { anim = getComponent<engine::Animator>(); }

void Controller::AnimateIn() { setIndex(1); }
void Controller::AnimateOut() { setIndex(0); }

void Controller::setIndex(int v) {
    // A message can arrive before Start (the button is touched in the first step).
    if (!anim) anim = getComponent<engine::Animator>();
    if (engine::Animator* a = anim.get()) {
        a->SetInteger("Index", v);
        return;
    }
    engine::Log::warn("Controller: " + (gameObject() ? gameObject()->path() : std::string("?")) + " has no animator");
}

ZV_TYPE(Controller, engine::Behaviour) {
    t.field("anim", &Controller::anim);
    t.op("AnimateIn", &Controller::AnimateIn);
    t.op("AnimateOut", &Controller::AnimateOut);
}

}  // namespace game
