// Triggers that set movers going.
#include "game/play/trigger_move_ai.h"

#include "engine/core/game_object.h"
#include "game/play/play_links.h"

namespace game {

// Filters entering colliders by name, then messages the listed objects in order, passing over
// references that are empty. Each matching collider sends again.
void TriggerMoveAI::OnTriggerEnter(engine::Collider& other) {
    if (!PlayLinks::hasBody(other.name())) return;
    for (auto& r : objToMove)
        if (engine::GameObject* g = r.get()) g->SendMessage("MoveNow");
}

ZV_TYPE(TriggerMoveAI, engine::Behaviour) { t.field("objToMove", &TriggerMoveAI::objToMove); }

}  // namespace game
