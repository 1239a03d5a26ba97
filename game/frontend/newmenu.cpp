// The panel switch.
#include "game/frontend/newmenu.h"

namespace game {

// Each button writes a fixed value to the flag instead of toggling it, so repeated clicks change
// nothing; without an animator they do nothing.
void newmenu::playbuttonclick() {
    if (engine::Animator* a = PlayAnimation.get()) a->SetBool("in", true);
}

void newmenu::backbuttenclick() {
    if (engine::Animator* a = PlayAnimation.get()) a->SetBool("in", false);
}

ZV_TYPE(newmenu, engine::Behaviour) {
    t.field("PlayAnimation", &newmenu::PlayAnimation);
    t.op("playbuttonclick", &newmenu::playbuttonclick);
    t.op("backbuttenclick", &newmenu::backbuttenclick);
}

}  // namespace game
