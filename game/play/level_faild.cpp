// Development aid: the F key.
#include "game/play/level_faild.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/time/time.h"

namespace game {

// Flips a class-wide flag on each press of the key and sets the panel and the time scale to match;
// time is frozen even when no panel is assigned.
void LevelFaild::Update() {
    if (!engine::Input::getKeyDown("f")) return;
    engine::GameObject* ui = FaildmenuUi.get();
    if (LevelIsFaild) {
        if (ui) ui->SetActive(false);
        // Resuming sets the scale to 1, whatever it was before the freeze.
        engine::Time::setTimeScale(1);
        LevelIsFaild = false;
    } else {
        if (ui) ui->SetActive(true);
        engine::Time::setTimeScale(0);
        LevelIsFaild = true;
    }
}

ZV_TYPE(LevelFaild, engine::Behaviour) {
    t.staticField("LevelIsFaild", &LevelFaild::LevelIsFaild);
    t.field("FaildmenuUi", &LevelFaild::FaildmenuUi);
}

}  // namespace game
