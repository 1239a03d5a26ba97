// The record of a ray-cast contact.
#include "game/play/collision_info.h"

#include "engine/core/registry.h"

namespace game {

ZV_RECORD(CollisionInfo) { r.field("Hit", &CollisionInfo::Hit); }

}  // namespace game
