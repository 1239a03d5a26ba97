// Calls to the level controller when there is one; resources placed at the main camera.
#include "game/play/play_links.h"

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace game {

void PlayLinks::warnNoController(std::string_view who, std::string_view what) {
    engine::Log::warn(std::string(who) + ": no level controller in the scene for " + std::string(what));
}

engine::GameObject* PlayLinks::spawnAtCamera(const std::string& resource) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    engine::GameObject* g = e->instantiate(engine::TemplateRef{resource});
    if (!g) return nullptr;
    if (engine::Camera* cam = engine::Camera::main(); cam && cam->gameObject())
        g->transform.setPosition(cam->gameObject()->transform.position());
    return g;
}

}  // namespace game
