// Keeps a service object across scene loads. Only a root object can survive a load on its own,
// so the root of the object's tree is marked (the splash's service tree root normally is already).
#pragma once
#include "engine/core/game_object.h"

namespace game {

inline void keepAlive(engine::GameObject* g) {
    if (!g) return;
    while (g->parent()) g = g->parent();
    g->survivesSceneLoads = true;
}

}  // namespace game
