// Star pickups.
#include "game/play/coin_handler.h"

#include "engine/core/engine.h"
#include "game/play/play_links.h"
#include "game/progress/game_data.h"
#include "kits/effects/particles.h"

namespace game {

void CoinHandler::OnTriggerEnter(engine::Collider& other) {
    // Several contacts can arrive before the star is gone; the flag lets only the first body
    // contact count, so one star never adds two.
    if (isCollected || !PlayLinks::isBody(other.name())) return;
    isCollected = true;
    GameData::touch();
    GameData::starCollected += 1;
    kits::Effects::burst(kits::Burst::Sparkle, transform().position());
    engine::Destroy(gameObject());
    // Spawned apart from the star, so removing the star does not take the sound with it.
    PlayLinks::spawnAtCamera("StarSound");
}

ZV_TYPE(CoinHandler, engine::Behaviour) { t.field("isCollected", &CoinHandler::isCollected); }

}  // namespace game
