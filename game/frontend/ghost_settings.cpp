// The ghost switch.
#include "game/frontend/ghost_settings.h"

#include "game/play/ghost_run.h"
#include "game/progress/game_data.h"

namespace game {

// Shows and flips the ghost setting. Label and flip both ask GhostRun::ghostsOn() rather than
// reading the text here, and SwitchGhost stores first because CheckGhost asks again for the new
// state.
void GhostOnOff::Awake() { CheckGhost(); }

void GhostOnOff::CheckGhost() {
    if (engine::Text* t = txtGhost.get()) t->text = GhostRun::ghostsOn() ? "Ghosts On" : "Ghosts Off";
}

void GhostOnOff::SwitchGhost() {
    setPrefText("Ghosts", GhostRun::ghostsOn() ? "Off" : "On");
    CheckGhost();
}

ZV_TYPE(GhostOnOff, engine::Behaviour) {
    t.field("txtGhost", &GhostOnOff::txtGhost);
    t.op("CheckGhost", &GhostOnOff::CheckGhost);
    t.op("SwitchGhost", &GhostOnOff::SwitchGhost);
}

}  // namespace game
