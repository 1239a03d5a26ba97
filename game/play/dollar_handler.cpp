// Coin pickups.
#include "game/play/dollar_handler.h"

#include "engine/core/engine.h"
#include "game/play/play_links.h"
#include "game/progress/game_data.h"
#include "kits/effects/particles.h"

namespace game {

void DollarHandler::OnTriggerEnter(engine::Collider& other) {
    if (isCollected || !PlayLinks::isBody(other.name())) return;
    // Set before the effects and the removal, so a second body contact that arrives while the coin
    // still exists stops at the check above and the coins are added once.
    isCollected = true;
    kits::Effects::burst(kits::Burst::Sparkle, transform().position());
    engine::Destroy(gameObject());
    PlayLinks::spawnAtCamera("CoinSound");
    GameData::AddCoins(coinValue);
}

ZV_TYPE(DollarHandler, engine::Behaviour) { t.field("isCollected", &DollarHandler::isCollected); }

}  // namespace game
