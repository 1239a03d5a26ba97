// Self-removing resources.
#include "game/play/destroy_in_sec.h"

#include "engine/core/engine.h"

namespace game {

void DestroyInSec::Awake() {
    // Both the engine and the owning object are checked first; without either, no removal is
    // scheduled.
    if (engine::Engine* e = engine::Engine::current(); e && gameObject()) e->destroy(gameObject(), lifetime);
}

ZV_TYPE(DestroyInSec, engine::Behaviour) {}

}  // namespace game
