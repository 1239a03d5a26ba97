// The follow cameras' look-around: a rig object whose local rotation the player turns (drag, stick)
// swings the camera round the point it looks at, measured from the vehicle's heading, so the view
// turns round the vehicle while the camera keeps following it. No rig, or an unturned one: the
// camera's own placement.
// Depends on engine/core (game_object.h, math.h).
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace kits {

// Turns `pos` round `pivot` by the rig's rotation in the frame of the heading `flat` (horizontal).
inline void lookAround(const engine::GameObject* rig, engine::Vec3 pivot, engine::Vec3 flat, engine::Vec3& pos) {
    if (!rig) return;
    const engine::Quat q = rig->transform.localRotation;
    if (std::fabs(q.w) > 0.99999f) return;
    const engine::Quat heading = engine::Quat::lookRotation(flat);
    const engine::Vec3 local = heading.inverse() * (pos - pivot);
    pos = pivot + heading * (q * local);
    // Never below the road under the vehicle.
    pos.y = std::max(pos.y, pivot.y - 0.4f);
}

}  // namespace kits
