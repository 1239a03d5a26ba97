// Fall zones.
#include "game/play/fall_handler.h"

#include "engine/core/game_object.h"
#include "game/play/play_links.h"

namespace game {

void fallHandler::OnTriggerEnter(engine::Collider& other) {
    if (!other.compareTag("Player") || !gameObject() || !gameObject()->activeSelf()) return;
    // The zone goes off before the controller is called, so another Player collider from the same
    // fall stops at the activeSelf check.
    gameObject()->SetActive(false);
    fallenInto_.emplace_back(gameObject());
    PlayLinks::callController("fallHandler", "LevelFailedByCrash", [](LevelController& c) { c.LevelFailedByCrash(); });
}

void fallHandler::Rearm() {
    std::vector<engine::Ref<engine::GameObject>> zones;
    // Swapping empties the shared list first, so a zone entered while these come on is kept for
    // the next Rearm.
    zones.swap(fallenInto_);
    for (const auto& z : zones)
        if (engine::GameObject* g = z.get()) g->SetActive(true);
}

ZV_TYPE(fallHandler, engine::Behaviour) {}

}  // namespace game
