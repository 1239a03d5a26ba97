// Motorbike camera triggers.
#include "game/play/trigger_handler.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "game/play/level_controller.h"
#include "kits/motorbike/bike_camera.h"

namespace game {

// Relays a message to the motorbike camera, found anew through the level controller on each entry,
// so nothing is cached between scenes.
void TriggerHandler::OnTriggerEnter(engine::Collider& other) {
    if (!other.compareTag("Player")) return;
    LevelController* gm = LevelController::find();
    kits::BikeCamera* cam = gm ? gm->bikeCamera() : nullptr;
    engine::GameObject* camObj = cam ? cam->gameObject() : nullptr;
    // Comes before the msg check: without an active motorbike camera the trigger stays silent,
    // even when msg is empty.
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
