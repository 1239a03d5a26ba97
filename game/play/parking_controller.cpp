// Parking bay volumes.
#include "game/play/parking_controller.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "game/play/level_controller.h"

namespace game {

// Turns contacts with one bay volume into parked and not-parked reports that carry the part name
// in message. The controller is looked up at start but checked again on each report, so one
// destroyed later is noticed. An unexpected part name is only logged and is still sent.
void ParkingController::Start() {
    GameM = dynamic_cast<engine::Component*>(LevelController::find());
    if (message != "Front" && message != "Middle" && message != "Back")
        engine::Log::warn("ParkingController: " + (gameObject() ? gameObject()->path() : std::string("?")) +
                          " has the bay part \"" + message + "\" (Front, Middle or Back expected)");
}

void ParkingController::report(bool parked) {
    LevelController* gm = LevelController::of(GameM.get());
    // Both kinds of report share one flag, so the single warning names whichever came first.
    if (!gm) {
        // Reported once: the volume reports every step.
        if (!warned_)
            engine::Log::warn(std::string("ParkingController: no level controller for ") + (parked ? "OnPark" : "OnNotPark"));
        warned_ = true;
        return;
    }
    if (parked) gm->OnPark(message);
    else gm->OnNotPark(message);
}

void ParkingController::OnTriggerStay(engine::Collider& other) {
    // The name must match exactly; other colliders inside the volume do not count.
    if (other.name() == colliderName) report(true);
}

void ParkingController::OnTriggerExit(engine::Collider& other) {
    if (other.name() == colliderName) report(false);
}

ZV_TYPE(ParkingController, engine::Behaviour) {
    t.field("message", &ParkingController::message);
    t.field("colliderName", &ParkingController::colliderName);
    t.field("GameM", &ParkingController::GameM);
}

}  // namespace game
