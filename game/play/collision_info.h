// CollisionInfo: event data of a ray-cast contact (one hit), for scripts that pass hits around.
// Depends on engine/physics/physics.h.
#pragma once
#include "engine/physics/physics.h"

namespace game {

struct CollisionInfo {
    engine::RaycastHit Hit;
};

}  // namespace game
