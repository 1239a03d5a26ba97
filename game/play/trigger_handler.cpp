// Motorbike camera triggers.
#include "game/play/trigger_handler.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "game/play/play_links.h"

namespace game {

void TriggerHandler::OnTriggerEnter(engine::Collider& other) {
    if (!other.compareTag("Player")) return;
    engine::Object* cam = PlayLinks::controllerRef(PlayLinks::levelController(), "bikeCam");
    engine::GameObject* camObj = nullptr;
    if (auto* c = dynamic_cast<engine::Component*>(cam)) camObj = c->gameObject();
    else camObj = dynamic_cast<engine::GameObject*>(cam);
    if (!camObj || !camObj->activeInHierarchy()) return;
    if (msg.empty()) {
        engine::Log::warn("TriggerHandler: " + (gameObject() ? gameObject()->path() : std::string("?")) +
                          " names no camera operation");
        return;
    }
    camObj->SendMessage(msg);
}

ZV_TYPE(TriggerHandler, engine::Behaviour) { t.field("msg", &TriggerHandler::msg); }

}  // namespace game
