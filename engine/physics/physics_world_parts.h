// What the parts of the physics world share (physics_world.cpp, _build, _step, _contacts,
// _queries): broadphase groups, what a Bullet object's user pointer is, and small helpers.
// Private to engine/physics.
// Depends on Bullet, physics_world.h.
#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace physics_detail {

// Broadphase groups: static things only ever pair with moving ones.
constexpr int GroupStatic = 1 << 6;
constexpr int GroupStaticTrigger = 1 << 7;
constexpr int GroupMoving = 1 << 8;
constexpr int MaskMoving = GroupStatic | GroupStaticTrigger | GroupMoving;

// User index of Bullet objects: what the user pointer is.
constexpr int KindCollider = 1;
constexpr int KindBody = 2;

inline bool finite(const Pose& p) {
    return p.position.isFinite() && std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) &&
           std::isfinite(p.rotation.z) && std::isfinite(p.rotation.w);
}

inline std::string pathOf(const Component* c) {
    return c && c->gameObject() ? c->gameObject()->path() : std::string("?");
}

struct PrimitiveMesh {
    std::vector<btVector3> vertices;
    std::vector<int> indices;  // triangles
};

}  // namespace physics_detail

struct PhysicsWorld::SharedMesh {
    physics_detail::PrimitiveMesh data;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

}  // namespace engine
