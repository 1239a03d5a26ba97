// From the scene graph to the world renderer's draw list: every active object with an enabled
// MeshRenderer shows its mesh; any other object is offered to a WorldLook, which may draw it from
// what it carries (its colliders, say). The default look shows solid colliders in plain grey, so
// a scene without any MeshRenderer is still readable. Also picks the camera to draw from.
// Depends on engine/core (objects, camera), engine/physics (collider shapes), scene_renderer.h.
#pragma once
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/render/scene_renderer.h"

namespace engine {

class Collider;

struct WorldPose {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};  // the object's world (lossy) scale
};

// Something that casts a blob shadow once the look has found the ground under it.
struct ShadowCaster {
    Vec3 center{};
    float radiusX = 1, radiusZ = 1;
    float yawDegrees = 0;
    const GameObject* tree = nullptr;  // ignored by the ground probe (the caster itself)
    bool hasRestingGround = false;     // where it stands when the probe finds no ground below
    Vec3 restingGround{};
};

struct WorldDrawList {
    std::vector<DrawItem> items;
    std::vector<BlobShadow> shadows;
    std::vector<ShadowCaster> casters;
    bool casting = false;  // shapes added now go into the sun's shadow map (vehicles, props)
    void clear() {
        casting = false;
        items.clear();
        shadows.clear();
        casters.clear();
    }
    // A primitive placed in an object's pose: offset, rotation and size in the object's own space,
    // the size already including the object's scale (as physics sizes its shapes).
    void addShape(Primitive p, const WorldPose& pose, Vec3 center, Quat localRotation, Vec3 size, Color c,
                  Surface s = Surface::Lit);
};

class WorldLook {
public:
    virtual ~WorldLook() = default;
    // Adds what `g` shows (it has no MeshRenderer). False: skip the objects below it too.
    virtual bool look(GameObject& g, const WorldPose& pose, WorldDrawList& out);
    // Called once per frame before the walk (animation clocks, per-scene state).
    virtual void beginFrame(Engine&) {}
};

// The shape of a collider as the physics world builds it, drawn in `c`.
void addColliderShape(const Collider& col, const WorldPose& pose, Color c, Surface s, WorldDrawList& out);

// Walks the live scene. `look` null: the default look.
void collectWorld(Engine& e, WorldLook* look, WorldDrawList& out);

// The camera the world is seen from (Camera::main()), null when the scene has none.
struct CameraPose {
    Vec3 position{};
    Quat rotation{};
};

}  // namespace engine
