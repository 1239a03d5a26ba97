// Colliders: the shapes of the physics world. A collider on an object below (or on) a rigid body
// moves with that body; without one it is static and follows its Transform when moved. Triggers
// report overlaps and never push. Shapes are sized by the object's world scale.
// Depends on core and physics.h; the world (physics_world.h) owns every Bullet object.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace engine {

class PhysicsWorld;
struct ColliderSlot;

enum class ShapeKind { Box, Sphere, Capsule, Cylinder, ConvexHull, TriangleMesh };

// What the world needs to build a collider's shape, in the collider's local space, unscaled.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1, 1, 1};       // box: full size; cylinder: (2r, h, 2r) along its axis
    float radius = 0.5f;
    float height = 2.0f;      // capsule and cylinder: full height along the axis
    int axis = 1;             // 0 x, 1 y, 2 z
    std::string mesh;         // hull and mesh kinds: the primitive's name
    bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& o) = default;
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{};
    float friction = 0.6f;
    float bounciness = 0.0f;

    // The enabled rigid body on this object or the nearest one above it; null for static colliders.
    Rigidbody* attachedRigidbody() const;

    virtual ShapeDesc shapeDesc() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    NotCopied<PhysicsWorld*> world_;
    NotCopied<ColliderSlot*> slot_;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    ShapeDesc shapeDesc() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ShapeDesc shapeDesc() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // axis: 0 x, 1 y, 2 z
    ShapeDesc shapeDesc() const override;
};

// A mesh collider over one of the engine's primitive meshes: "Cube", "Sphere", "Capsule",
// "Cylinder", "Plane" (10 x 10 in x-z, facing up), "Quad" (1 x 1 in x-y, facing -z).
// Convex builds a hull; otherwise a triangle mesh, which only static colliders and triggers keep
// (a moving body gets the hull, with a log line).
class MeshCollider : public Collider {
public:
    std::string mesh = "Cube";
    bool convex = false;
    ShapeDesc shapeDesc() const override;
};

}  // namespace engine
