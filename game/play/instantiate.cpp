// Development aid: a row of copies.
#include "game/play/instantiate.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace game {

// Places its copies in one loop at start; with no current engine nothing happens, and an empty
// template only logs a warning.
void instantiate::Start() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    if (original.empty()) {
        engine::Log::warn("instantiate: " + (gameObject() ? gameObject()->path() : std::string("?")) + " has no template");
        return;
    }
    // i runs from 0 to 9, so the x positions go from 0 to 18.
    for (int i = 0; i < 10; ++i) e->instantiate(original, engine::Vec3{2.0f * i, 0, 0}, engine::Quat{});
}

ZV_TYPE(instantiate, engine::Behaviour) { t.field("original", &instantiate::original); }

}  // namespace game
