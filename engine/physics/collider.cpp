// Colliders: registration with the physics world while enabled, shape descriptions, and the
// registry entries that scene files and templates name.
// Depends on physics_world.h, core.
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// Ties each collider to a physics world while it is enabled and describes its shape as plain data.
// OnEnable joins the current engine's world; disabling, destroying and the destructor all leave
// through the stored world_ pointer, so they don't depend on which engine is current. Each
// subclass fills a ShapeDesc from its own fields, and the type entries at the end expose those
// fields by name.
Collider::~Collider() {
    if (world_.value) world_.value->remove(this);
}

void Collider::OnEnable() {
    // Without a current engine or a physics world the collider is simply not registered.
    if (Engine* e = Engine::current())
        if (PhysicsWorld* w = PhysicsWorld::of(*e)) w->add(this);
}

void Collider::OnDisable() {
    if (world_.value) world_.value->remove(this);
}

void Collider::OnDestroy() {
    if (world_.value) world_.value->remove(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object and climbs. A body that has no world is
    // passed over, so one further up can still be found.
    for (GameObject* g = gameObject(); g; g = g->parent())
        for (Rigidbody* rb : g->getComponents<Rigidbody>())
            if (rb->world()) return rb;
    return nullptr;
}

ShapeDesc BoxCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.size = size;
    return d;
}

ShapeDesc SphereCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = radius;
    return d;
}

ShapeDesc CapsuleCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    // Any direction other than 0 or 2 falls back to the y axis, so 7 gives 1.
    d.axis = direction == 0 || direction == 2 ? direction : 1;
    return d;
}

ShapeDesc MeshCollider::shapeDesc() const {
    ShapeDesc d;
    if (mesh == "Sphere") {
        d.kind = ShapeKind::Sphere;
        d.radius = 0.5f;
    } else if (mesh == "Capsule") {
        // Radius 0.5, height 2 and the y axis come from the ShapeDesc defaults. For spheres and
        // capsules the convex flag has no effect.
        d.kind = ShapeKind::Capsule;
    } else {
        // The default "Cube" with convex off therefore becomes a triangle mesh, not a box.
        d.kind = convex ? ShapeKind::ConvexHull : ShapeKind::TriangleMesh;
        d.mesh = mesh;
    }
    return d;
}

ZV_TYPE(Collider, Component) {
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center);
    t.field("friction", &Collider::friction);
    t.field("bounciness", &Collider::bounciness);
}

ZV_TYPE(BoxCollider, Collider) { t.field("size", &BoxCollider::size); }

ZV_TYPE(SphereCollider, Collider) { t.field("radius", &SphereCollider::radius); }

ZV_TYPE(CapsuleCollider, Collider) {
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

ZV_TYPE(MeshCollider, Collider) {
    t.field("mesh", &MeshCollider::mesh);
    t.field("convex", &MeshCollider::convex);
}

}  // namespace engine
