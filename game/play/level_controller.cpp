// Finding the level controller by type.
#include "game/play/level_controller.h"

#include "engine/core/engine.h"

namespace game {

// Turns a component into a controller by a cast across types, refusing one that is dead or being
// destroyed; the search scans the scene only when the claimed slot yields nothing.
LevelController* LevelController::of(engine::Component* c) {
    return c && c->alive() && !c->isDestroying() ? dynamic_cast<LevelController*>(c) : nullptr;
}

LevelController* LevelController::live() { return of(slot_.get()); }

LevelController* LevelController::find() {
    if (LevelController* c = live()) return c;
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    LevelController* found = nullptr;
    e->forEachComponent([&](engine::Component* c) {
        // Once one is found, later components are no longer tested, so the first in visiting order
        // wins.
        if (!found) found = of(c);
    });
    return found;
}

}  // namespace game
