// Where the scenario runner finds "the player" (the vehicle of the level). The game sets `find`
// (its level controller's player); until then, and whenever it answers null, the player is the
// object tagged "Player": the rigid body object above it, else its root.
// Depends on engine/core.
#pragma once
#include <functional>

#include "engine/core/game_object.h"

namespace kits {

class PlayerLocator {
public:
    static inline std::function<engine::GameObject*()> find;
    static engine::GameObject* player();
    // Puts the player at a world pose with every velocity below it zeroed.
    static void place(engine::GameObject* player, engine::Vec3 position, engine::Quat rotation);
};

}  // namespace kits
