// The finish line.
#include "game/play/on_finished.h"

#include "game/play/play_links.h"
#include "kits/effects/particles.h"

namespace game {

// A collider with the player's tag sets off the finish effect at this object's own position, and
// then the level controller is told; other colliders are ignored.
void OnFinished::OnTriggerEnter(engine::Collider& other) {
    if (!other.compareTag("Player")) return;
    kits::Effects::burst(kits::Burst::Finish, transform().position());
    PlayLinks::callController("OnFinished", "OnFinished", [](LevelController& c) { c.OnFinished(); });
}

ZV_TYPE(OnFinished, engine::Behaviour) {}

}  // namespace game
