// From a level's Scenery to one static mesh in world space, and its mood to the renderer's light
// and ground. Shapes are low-poly surfaces of revolution and boxes with a little per-item jitter
// (so no two trees or rocks are alike), coloured and surfaced by kind and mood.
// Depends on scenery.h, scene_renderer.h (StaticMesh, WorldMood), render_math.h.
#pragma once
#include <memory>

#include "engine/render/scene_renderer.h"
#include "engine/render/scenery.h"

namespace engine {

// `toWorld` places the scenery object's space in the world.
std::shared_ptr<StaticMesh> buildSceneryMesh(const Scenery& s, const Mat4& toWorld);

WorldMood moodOf(SceneryMood m);

}  // namespace engine
