// Parking bay volumes.
#include "game/play/parking_controller.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "game/play/play_links.h"

namespace game {

void ParkingController::Start() {
    GameM = PlayLinks::levelController();
    if (message != "Front" && message != "Middle" && message != "Back")
        engine::Log::warn("ParkingController: " + (gameObject() ? gameObject()->path() : std::string("?")) +
                          " has the bay part \"" + message + "\" (Front, Middle or Back expected)");
}

void ParkingController::report(const char* op) {
    engine::Component* gm = GameM.get();
    if (!gm) {
        // Reported once: the volume reports every step.
        if (!warned_) engine::Log::warn("ParkingController: no level controller for " + std::string(op));
        warned_ = true;
        return;
    }
    gm->callOperation(op, engine::OpArg::of(message));
}

void ParkingController::OnTriggerStay(engine::Collider& other) {
    if (other.name() == colliderName) report("OnPark");
}

void ParkingController::OnTriggerExit(engine::Collider& other) {
    if (other.name() == colliderName) report("OnNotPark");
}

ZV_TYPE(ParkingController, engine::Behaviour) {
    t.field("message", &ParkingController::message);
    t.field("colliderName", &ParkingController::colliderName);
    t.field("GameM", &ParkingController::GameM);
}

}  // namespace game
