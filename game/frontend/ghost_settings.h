// GhostOnOff: the settings page's ghost switch. Keeps "Ghosts" ("On"/"Off") in the store; ghosts
// ride unless it holds "Off", so a fresh install races them. The label shows "Ghosts On" or
// "Ghosts Off".
// Depends on engine/core, engine/ui (Text), game/play/ghost_run.h (the rule), game/progress (store).
#pragma once
#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game {

class GhostOnOff : public engine::Behaviour {
public:
    engine::Ref<engine::Text> txtGhost;

    void Awake() override;

    void CheckGhost();
    void SwitchGhost();
};

}  // namespace game
