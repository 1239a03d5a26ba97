// Walking a part of the scene in tests: an object and everything under it, parents first.
#pragma once
#include <functional>

#include "engine/core/game_object.h"

namespace testsupport {

inline void walk(engine::GameObject* g, const std::function<void(engine::GameObject*)>& fn) {
    fn(g);
    for (auto& c : g->children()) walk(c.get(), fn);
}

}  // namespace testsupport
