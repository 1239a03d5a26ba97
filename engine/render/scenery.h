// Scenery: what a level shows around its ride, drawn only (it has no colliders and is never
// touched): hills and mountains on the horizon, trees, rocks, bushes, fences and cacti on the land
// below, clouds above, and the level's mood (the light and the ground of a day, a dusk, a desert or
// snow). The level generator places every item clear of the route and its colliders. Headless it
// is only data; the desktop builds one static mesh of it when the level is first shown.
// Depends on engine/core.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class SceneryKind { Hill, Mountain, Mesa, Tree, Pine, Cactus, Bush, Rock, Fence, Cloud };

enum class SceneryMood { Day, Dusk, Desert, Snow };

struct SceneryItem {
    SceneryKind kind = SceneryKind::Tree;
    Vec3 position{};      // the middle of its foot, in the object's space (a cloud: its middle)
    Vec3 size{1, 1, 1};   // width, height, depth in metres before the yaw
    float yaw = 0;        // degrees about y
};

class Scenery : public Component {
public:
    SceneryMood mood = SceneryMood::Day;
    float ground = -20;  // height of the land the level lies over, in the object's space
    std::vector<SceneryItem> items;
};

}  // namespace engine
