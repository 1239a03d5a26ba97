// The registration of the game: one call registers every type, record, enum, engine module and
// start-up hook listed in game/register_types.cpp. Registers its own entries, then the kits' and the engine's.
// Calling it again does nothing.
#pragma once

namespace game {

void registerTypes();

}  // namespace game
