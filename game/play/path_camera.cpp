// The opening camera hook.
#include "game/play/path_camera.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "game/play/play_links.h"

namespace game {

// Asks the level controller to start the game before requesting the removal of its own object, so
// the hook acts only once.
void PathCamera::Start() {
    engine::Log::error("Start Game");
    PlayLinks::callController("PathCamera", "StartGame", [](LevelController& c) { c.StartGame(); });
    engine::Destroy(gameObject());
}

ZV_TYPE(PathCamera, engine::Behaviour) {}

}  // namespace game
