// Obstacle contacts of a vehicle part.
#include "game/play/hit_detector.h"

#include "engine/physics/collider.h"
#include "game/play/play_links.h"

namespace game {

// Keeps the level controller as a component reference from the start; a contact with an obstacle
// later turns that reference back into a controller and reports the crash through it.
void HitDetector::Start() { GameM = dynamic_cast<engine::Component*>(LevelController::find()); }

void HitDetector::OnCollisionEnter(engine::Collision& c) {
    if (!c.collider || !c.collider->compareTag("Obstacle")) return;
    PlayLinks::callOn(LevelController::of(GameM.get()), "HitDetector", "LevelFailedByCrash",
                     [](LevelController& c) { c.LevelFailedByCrash(); });
}

ZV_TYPE(HitDetector, engine::Behaviour) { t.field("GameM", &HitDetector::GameM); }

}  // namespace game
