// Development aid: the C key.
#include "game/play/levelcomplet.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/time/time.h"

namespace game {

// Flips a class-wide flag on each press of the key and makes the panel and the time scale follow
// it; a missing panel does not keep time from stopping.
void Levelcomplet::Update() {
    if (!engine::Input::getKeyDown("c")) return;
    engine::GameObject* ui = CompletMenuUi.get();
    if (levelComplet) {
        if (ui) ui->SetActive(false);
        // The scale returns to 1, not to the value it had before the freeze.
        engine::Time::setTimeScale(1);
        levelComplet = false;
    } else {
        if (ui) ui->SetActive(true);
        engine::Time::setTimeScale(0);
        levelComplet = true;
    }
}

ZV_TYPE(Levelcomplet, engine::Behaviour) {
    t.staticField("levelComplet", &Levelcomplet::levelComplet);
    t.field("CompletMenuUi", &Levelcomplet::CompletMenuUi);
}

}  // namespace game
