// Direction sign triggers.
#include "game/play/direction_handler.h"

#include "game/play/play_links.h"

namespace game {

void DirectionHandler::OnTriggerEnter(engine::Collider& other) {
    // The name test comes first, so a collider without a matching name never reaches the
    // controller; directionNo is read when the lambda runs.
    if (!PlayLinks::hasBody(other.name())) return;
    PlayLinks::callController("DirectionHandler", "ShowDirection",
                              [this](LevelController& c) { c.ShowDirection(directionNo); });
}

ZV_TYPE(DirectionHandler, engine::Behaviour) { t.field("directionNo", &DirectionHandler::directionNo); }

}  // namespace game
