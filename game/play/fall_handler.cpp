// Fall zones.
#include "game/play/fall_handler.h"

#include "engine/core/game_object.h"
#include "game/play/play_links.h"

namespace game {

void fallHandler::OnTriggerEnter(engine::Collider& other) {
    if (!other.compareTag("Player") || !gameObject() || !gameObject()->activeSelf()) return;
    gameObject()->SetActive(false);
    PlayLinks::callController("fallHandler", "LevelFailedByCrash");
}

ZV_TYPE(fallHandler, engine::Behaviour) {}

}  // namespace game
