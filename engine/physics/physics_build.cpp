// Building Bullet objects from colliders and rigid bodies (see physics_world.h): shapes, the
// compound of each body, static and trigger objects, and the rigid body fields applied each step.
// Depends on Bullet, core (objects), platform/log.
#include "engine/physics/physics_world_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/log.h"

namespace engine {

using namespace physics_detail;

namespace {

// Drops the sign of each component, so a mirrored scale or a negative size still gives positive
// extents.
Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }


std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}


// Bullet damping per second that gives the per-step factor 1 / (1 + drag * dt) at 0.02 s.
float bulletDamping(float drag) {
    // Written as a negated test so that NaN also ends up as no damping. With drag 1 the step
    // factor is 1 / 1.02, about 0.9804; over the 50 steps of a second that becomes about 0.372, so
    // the result is about 0.628. Bullet raises (1 - damping) to the power of the time step, which
    // gives 0.9804 back at 0.02 s.
    if (!(drag > 0)) return 0;
    const double dt = 0.02;
    double f = 1.0 / (1.0 + drag * dt);
    return static_cast<float>(std::clamp(1.0 - std::pow(f, 1.0 / dt), 0.0, 1.0));
}


// Builds the named mesh unscaled; makeShape applies the collider's scale later. A name outside the
// four known ones still yields a usable cube, with known set to false so the caller can report it.
PrimitiveMesh primitive(const std::string& name, bool& known) {
    PrimitiveMesh m;
    known = true;
    auto quad = [&](btVector3 a, btVector3 b, btVector3 c, btVector3 d) {
        // Indices are relative to the vertices already present, so quads can be appended one after
        // another: the second face of the cube starts at 4 and adds 4, 5, 6 and 4, 6, 7.
        int base = static_cast<int>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {a, b, c, d});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    if (name == "Plane") {
        quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    } else if (name == "Quad") {
        quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    } else if (name == "Cylinder") {
        // Sixteen sides, radius 0.5, y from -1 to 1. Bottom and top vertices alternate, so side i
        // has its bottom at index 2 * i and its top at 2 * i + 1.
        const int n = 16;
        for (int i = 0; i < n; ++i) {
            float a = 2.0f * SIMD_PI * static_cast<float>(i) / n;
            m.vertices.emplace_back(0.5f * std::cos(a), -1.0f, 0.5f * std::sin(a));
            m.vertices.emplace_back(0.5f * std::cos(a), 1.0f, 0.5f * std::sin(a));
        }
        for (int i = 0; i < n; ++i) {
            // Wraps around at the last side: i = 15 joins back to vertex pair 0 and closes the
            // wall.
            int j = (i + 1) % n;
            int b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * j, t1 = 2 * j + 1;
            m.indices.insert(m.indices.end(), {b0, t0, t1, b0, t1, b1});
            // Each cap is a fan around the first vertex of its ring. Sides 0 and 15 touch that
            // vertex themselves and would give triangles with no area, so 14 triangles fill each
            // cap.
            if (i > 0 && i < n - 1) {
                m.indices.insert(m.indices.end(), {0, 2 * j, 2 * i});
                m.indices.insert(m.indices.end(), {1, 2 * i + 1, 2 * j + 1});
            }
        }
    } else {
        known = name == "Cube";
        const float h = 0.5f;
        btVector3 v[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                          {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
        quad(v[0], v[3], v[2], v[1]);
        quad(v[4], v[5], v[6], v[7]);
        quad(v[0], v[4], v[7], v[3]);
        quad(v[1], v[2], v[6], v[5]);
        quad(v[3], v[7], v[6], v[2]);
        quad(v[0], v[1], v[5], v[4]);
    }
    return m;
}


}  // namespace

// Returns the unscaled triangle mesh for a name, building it on first use and keeping it in
// meshes_. The pointer stays owned by the cache, so callers wrap it and must not delete it.
btCollisionShape* PhysicsWorld::sharedMesh(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second->shape.get();
    auto m = std::make_unique<SharedMesh>();
    bool known = true;
    m->data = primitive(name, known);
    // Bullet keeps pointers to these index and vertex buffers instead of copying them. The data
    // must therefore be filled before this point and live as long as the shape; it sits in a
    // heap-allocated SharedMesh, so moving the unique_ptr into the map does not move it.
    m->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m->data.indices.size() / 3), m->data.indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(m->data.vertices.size()), &m->data.vertices[0][0], static_cast<int>(sizeof(btVector3)));
    m->shape = std::make_unique<btBvhTriangleMeshShape>(m->array.get(), true);
    btCollisionShape* out = m->shape.get();
    meshes_.emplace(name, std::move(m));
    return out;
}

// Turns the collider's description and world scale into a Bullet shape owned by the caller. Bad
// input is logged and replaced rather than refused, so a shape comes back in each case. The
// position and the collider's centre are not baked in; placeColliderObject and rebuildBody add
// them.
std::unique_ptr<btCollisionShape> PhysicsWorld::makeShape(ColliderSlot& s, bool forBody) {
    ShapeDesc d = s.desc;
    Vec3 scale = absVec(s.scale);
    if (!scale.isFinite()) scale = Vec3::one();
    auto positive = [&](float v, float fallback) {
        if (!std::isfinite(v)) return fallback;
        // Zero or tiny sizes are raised to 0.001 so that Bullet does not get a degenerate shape;
        // negative ones count by their magnitude.
        return std::max(std::fabs(v), 1e-3f);
    };
    auto logBad = [&](const std::string& what) {
        Log::error("physics: collider on \"" + pathOf(s.collider) + "\": " + what);
    };
    if (!d.size.isFinite() || !std::isfinite(d.radius) || !std::isfinite(d.height)) {
        logBad("shape size is not a number; using a unit box");
        d = ShapeDesc{};
    }
    // The mesh is generated here only to learn whether its name is known. This has to come before
    // the switch, because the replacement description changes the kind as well.
    if ((d.kind == ShapeKind::ConvexHull || d.kind == ShapeKind::TriangleMesh)) {
        bool known = true;
        (void)primitive(d.mesh, known);
        if (!known) {
            logBad("unknown mesh \"" + d.mesh + "\"; using a unit box");
            d = ShapeDesc{};
        }
    }
    // Bullet's BVH triangle meshes are meant for objects that do not move dynamically. Triggers
    // that belong to a body come through here too, since buildCollider passes forBody for them as
    // well.
    if (d.kind == ShapeKind::TriangleMesh && forBody) {
        logBad("a moving body cannot carry a triangle mesh; using its convex hull");
        d.kind = ShapeKind::ConvexHull;
    }
    auto axisScale = [&](int axis) { return axis == 0 ? scale.x : axis == 2 ? scale.z : scale.y; };
    // Largest scale across the given axis, used for radii because a capsule has a round
    // cross-section. With axis 1 and scale (2, 1, 3) the radius grows by 3.
    auto otherScale = [&](int axis) {
        return axis == 0 ? std::max(scale.y, scale.z) : axis == 2 ? std::max(scale.x, scale.y) : std::max(scale.x, scale.z);
    };
    switch (d.kind) {
        case ShapeKind::Box: {
            // Bullet takes half extents: size (1, 1, 1) at scale (2, 1, 1) becomes (1, 0.5, 0.5).
            // The floor on the next line keeps a flat box from having zero thickness.
            Vec3 h = absVec(d.size.scaled(scale)) * 0.5f;
            h = {std::max(h.x, 5e-4f), std::max(h.y, 5e-4f), std::max(h.z, 5e-4f)};
            auto box = std::make_unique<btBoxShape>(toBt(h));
            float smallest = std::min({h.x, h.y, h.z});
            // Takes a fifth of the smallest half extent, held between 0.0001 and 0.04, so that the
            // margin of a thin box does not swallow the box. A half extent of 0.5 gives 0.04, one
            // of 0.05 gives 0.01.
            box->setMargin(std::min(0.04f, std::max(smallest * 0.2f, 1e-4f)));
            return box;
        }
        case ShapeKind::Sphere:
            // A Bullet sphere cannot be stretched, so under uneven scale the largest axis decides.
            return std::make_unique<btSphereShape>(positive(d.radius, 0.5f) * std::max({scale.x, scale.y, scale.z}));
        case ShapeKind::Capsule: {
            float r = positive(d.radius, 0.5f) * otherScale(d.axis);
            // Bullet measures a capsule between the centres of its two caps, while the description
            // gives the full height. Height 2 with radius 0.5 leaves 1; when the caps use up the
            // whole height the result is 0 and the capsule acts as a sphere.
            float h = std::max(0.0f, positive(d.height, 2.0f) * axisScale(d.axis) - 2 * r);
            if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ShapeKind::Cylinder: {
            Vec3 h = absVec(d.size.scaled(scale)) * 0.5f;
            h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
            if (d.axis == 0) return std::make_unique<btCylinderShapeX>(toBt(h));
            if (d.axis == 2) return std::make_unique<btCylinderShapeZ>(toBt(h));
            return std::make_unique<btCylinderShape>(toBt(h));
        }
        case ShapeKind::ConvexHull: {
            bool known = true;
            PrimitiveMesh m = primitive(d.mesh, known);
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false skips the bounds update for each point; the call after the loop
            // computes them once. The scale is baked into the points here.
            for (const btVector3& v : m.vertices) hull->addPoint(v * toBt(scale), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            return hull;
        }
        case ShapeKind::TriangleMesh: {
            // The costly BVH is shared by the colliders using this mesh name; only a light wrapper
            // carries the scale of this one.
            auto* mesh = static_cast<btBvhTriangleMeshShape*>(sharedMesh(d.mesh));
            return std::make_unique<btScaledBvhTriangleMeshShape>(mesh, toBt(scale));
        }
    }
    return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
}

// Decides which body each collider belongs to and moves it between the bodies' lists. It builds no
// shapes: it clears built and sets shapeDirty, and buildPending does the work afterwards.
void PhysicsWorld::attachColliders() {
    attachDirty_ = false;
    for (auto& [serial, sp] : colliders_) {
        ColliderSlot& s = *sp;
        BodySlot* nb = nullptr;
        // Starts at the collider's own object and climbs, so the nearest rigid body wins.
        // Components without a slot are passed over, and the search goes on upwards.
        for (GameObject* g = s.collider->gameObject(); g && !nb; g = g->parent())
            for (Rigidbody* rb : g->getComponents<Rigidbody>())
                if (rb->slot_.value) {
                    nb = rb->slot_.value;
                    break;
                }
        bool trigger = s.collider->isTrigger;
        if (nb == s.body && s.built && trigger == s.trigger) continue;
        if (BodySlot* ob = s.body) {
            for (auto& p : ob->solids)
                if (p == &s) p = nullptr;
            std::erase(ob->triggers, &s);
            ob->shapeDirty = true;
            // The old compound still points at this shape, so the shape is parked until
            // buildPending has rebuilt the body and empties the graveyard.
            if (s.shape && s.childIndex >= 0) shapeGraveyard_.push_back(std::move(s.shape));
        }
        removeColliderObject(s);
        s.childIndex = -1;
        s.body = nb;
        s.built = false;
        if (nb) {
            if (trigger) nb->triggers.push_back(&s);
            else nb->solids.push_back(&s);
            nb->shapeDirty = true;
        }
    }
}

// Takes a fresh copy of the collider's fields and builds its shape. A solid collider of a body
// stops there, because the shape becomes a child of the body's compound. A trigger or a collider
// without a body gets a collision object of its own.
void PhysicsWorld::buildCollider(ColliderSlot& s) {
    Collider& c = *s.collider;
    s.desc = c.shapeDesc();
    s.center = c.center;
    s.trigger = c.isTrigger;
    Pose pose;
    worldPoseOf(c.transform(), pose, s.scale);
    s.built = true;
    if (s.body && !s.trigger) {
        s.shape = makeShape(s, true);
        s.body->shapeDirty = true;
        return;
    }
    // Has to come before the new shape is assigned, because that assignment destroys the shape the
    // old object pointed at.
    removeColliderObject(s);
    s.shape = makeShape(s, s.body != nullptr);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setUserPointer(&s);
    s.object->setUserIndex(KindCollider);
    s.object->setUserIndex2(s.body ? static_cast<int>(s.body->serial) : 0);
    int flags = s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // A collider that gets here with a body is a trigger carried by it. It is marked kinematic
    // because it is moved along by code, not by the solver.
    flags |= s.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    s.object->setCollisionFlags(flags);
    // Static things sleep so Bullet does not refresh their bounds every step; a move refreshes them.
    s.object->setActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    s.object->setFriction(c.friction);
    s.object->setRestitution(c.bounciness);
    placeColliderObject(s, true);
}

// Moves the collider's own object to its transform and adds it to the world the first time.
// Without force, an unchanged pose costs only the comparison. Solid colliders of a body have no
// object and return at once.
void PhysicsWorld::placeColliderObject(ColliderSlot& s, bool force) {
    if (!s.object) return;
    Pose pose;
    Vec3 scale;
    worldPoseOf(s.collider->transform(), pose, scale);
    if (!force && pose == s.pose && s.inWorld) return;
    if (!finite(pose) || !scale.isFinite()) {
        // Logged once per bad spell; the flag is cleared as soon as a valid pose arrives.
        if (!s.badPoseLogged)
            Log::error("physics: \"" + pathOf(s.collider) + "\" has a position or rotation that is not a number; its collider stays where it was");
        s.badPoseLogged = true;
        return;
    }
    s.badPoseLogged = false;
    s.pose = pose;
    // The centre is scaled first, then rotated, then added to the position: centre (1, 0, 0) at
    // scale 2 ends up 2 units along the rotated x axis.
    btTransform t(toBt(pose.rotation), toBt(pose.position + pose.rotation * s.center.scaled(scale)));
    s.object->setWorldTransform(t);
    s.object->setInterpolationWorldTransform(t);
    if (!s.inWorld) {
        int group = s.body ? GroupMoving : (s.trigger ? GroupStaticTrigger : GroupStatic);
        // A collider without a body collides only with the moving group, so static colliders are
        // not paired with each other.
        int mask = s.body ? MaskMoving : GroupMoving;
        dynamics_->addCollisionObject(s.object.get(), group, mask);
        s.inWorld = true;
    } else {
        dynamics_->updateSingleAabb(s.object.get());
        // Bodies resting on a moved static collider must notice it is gone.
        int n = dispatcher_->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
            const btCollisionObject* other = m->getBody0() == s.object.get() ? m->getBody1()
                                             : m->getBody1() == s.object.get() ? m->getBody0() : nullptr;
            if (other) const_cast<btCollisionObject*>(other)->activate(true);
        }
    }
}

// Puts the body's compound together again from its solid colliders and adds the body to the world.
// An existing btRigidBody is kept and only gets the new shape, so pointers to it stay valid.
void PhysicsWorld::rebuildBody(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    removeBodyObject(b);
    // The body still refers to the old compound until setCollisionShape below, so it is parked
    // instead of destroyed.
    if (b.compound) compoundGraveyard_.push_back(std::move(b.compound));
    b.compound = std::make_unique<btCompoundShape>(false);
    std::erase(b.solids, nullptr);
    // Sorting by serial makes the child order independent of the order of attachment, and with it
    // the choice of child 0, which supplies friction and bounce.
    std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
    if (!rb.centerOfMass.isFinite()) {
        Log::error("physics: rigid body on \"" + pathOf(&rb) + "\": centre of mass is not a number; using the origin");
        rb.centerOfMass = {};
    }
    b.com = rb.centerOfMass;
    float friction = 0.6f, bounce = 0;
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        ColliderSlot& s = *b.solids[i];
        if (!s.built || !s.shape) buildCollider(s);
        if (!s.shape) s.shape = makeShape(s, true);
        s.childIndex = static_cast<int>(i);
        Pose rel;
        Vec3 scale;
        relativePoseOf(s.collider->transform(), rb.transform(), rel, scale);
        // Bullet treats the compound's origin as the centre of mass, so children shift by -com and
        // the body's transform adds com back. A collider at (0, 1, 0) with com (0, 0.5, 0) becomes
        // a child at (0, 0.5, 0).
        Vec3 at = rel.position + rel.rotation * s.center.scaled(scale) - b.com;
        b.compound->addChildShape(btTransform(toBt(rel.rotation), toBt(at)), s.shape.get());
        // A Bullet body has one friction and one restitution, so the first collider decides for
        // the whole compound. A body without colliders keeps 0.6 and 0.
        if (i == 0) {
            friction = s.collider->friction;
            bounce = s.collider->bounciness;
        }
    }
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::error("physics: rigid body on \"" + pathOf(&rb) + "\": mass " + num(mass) + " is not positive; using 1");
        // The corrected mass is written back to the component, so the check in applyBodyFields
        // does not report it again.
        rb.mass = mass = 1;
    }
    btVector3 inertia(0, 0, 0);
    if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, b.compound.get(), inertia);
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(KindBody);
        b.body->setUserIndex2(static_cast<int>(b.serial));
        Pose pose;
        Vec3 scl;
        worldPoseOf(rb.transform(), pose, scl);
        b.pose = pose;
        b.lastGood = pose;
        b.velocity = rb.velocity.isFinite() ? rb.velocity : Vec3{};
        b.angularVelocity = rb.angularVelocity.isFinite() ? rb.angularVelocity : Vec3{};
        b.body->setLinearVelocity(toBt(b.velocity));
        b.body->setAngularVelocity(toBt(b.angularVelocity));
    } else {
        b.body->setCollisionShape(b.compound.get());
    }
    b.body->setFriction(friction);
    b.body->setRestitution(bounce);
    b.mass = -1;  // mass, flags and gravity are applied below
    // Storing the opposite value makes applyBodyFields see a change and set the collision flags
    // afresh.
    b.kinematic = !rb.isKinematic;
    b.shapeDirty = false;
    b.built = true;
    applyBodyFields(b);
    Pose pose;
    Vec3 scl;
    worldPoseOf(rb.transform(), pose, scl);
    // With an invalid pose the body is left built but is not added to the world, and lastGood
    // keeps its earlier value.
    if (!finite(pose)) {
        if (!b.badLogged)
            Log::error("physics: \"" + pathOf(&rb) + "\" has a position or rotation that is not a number; its body waits for a valid one");
        b.badLogged = true;
        return;
    }
    b.badLogged = false;
    b.pose = pose;
    b.lastGood = pose;
    btTransform t(toBt(pose.rotation), toBt(pose.position + pose.rotation * b.com));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    int group = GroupMoving, mask = MaskMoving;
    dynamics_->addRigidBody(b.body.get(), group, mask);
    b.inWorld = true;
    if (rb.isKinematic) b.body->setActivationState(DISABLE_DEACTIVATION);
    else b.body->activate(true);
}

// Compares the component's fields with the values last applied, kept in the slot, and passes on
// the differences. The order matters: mass comes before gravity, and velocities come before the
// queued impulses that add to them.
void PhysicsWorld::applyBodyFields(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody* body = b.body.get();
    if (!body) return;
    if (!(rb.mass > 0) || !std::isfinite(rb.mass)) {
        Log::error("physics: rigid body on \"" + pathOf(&rb) + "\": mass " + num(rb.mass) + " is not positive; using 1");
        rb.mass = 1;
    }
    // Nothing else is applied now. rebuildBody takes over the new centre and calls this method
    // again, so the queued forces are kept until then.
    if (!(rb.centerOfMass == b.com)) {
        b.shapeDirty = true;  // the compound moves around the new centre
        return;
    }
    bool kin = rb.isKinematic;
    bool massChanged = rb.mass != b.mass || kin != b.kinematic;
    if (kin != b.kinematic) {
        bool wasIn = b.inWorld;
        // The flags are changed while the body is out of the world, so that adding it back
        // registers it under its new kind.
        if (wasIn) dynamics_->removeRigidBody(body);
        int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        if (kin) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setActivationState(DISABLE_DEACTIVATION);
            rb.velocity = {};
            rb.angularVelocity = {};
            b.velocity = {};
            b.angularVelocity = {};
        } else {
            // setActivationState does not leave DISABLE_DEACTIVATION, so the state has to be
            // forced before the body can sleep again.
            body->forceActivationState(ACTIVE_TAG);
            body->activate(true);
        }
        b.kinematic = kin;
        b.gravity = !rb.useGravity;  // forces the gravity below
        if (wasIn) dynamics_->addRigidBody(body, GroupMoving, MaskMoving);
    }
    if (massChanged) {
        btVector3 inertia(0, 0, 0);
        if (!kin) {
            if (b.compound && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(rb.mass, inertia);
            else inertia = btVector3(0.1f, 0.1f, 0.1f) * rb.mass;
        }
        // Zero mass gives Bullet an inverse mass of zero, so contacts and forces cannot push a
        // kinematic body.
        body->setMassProps(kin ? 0 : rb.mass, inertia);
        body->updateInertiaTensor();
        b.mass = rb.mass;
    }
    // Bullet stores gravity as a force computed from the mass, so a new mass needs setGravity
    // again even when useGravity is unchanged.
    if (rb.useGravity != b.gravity || massChanged) {
        int f = body->getFlags();
        if (rb.useGravity && !kin) {
            body->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(toBt(gravity_));
        } else {
            // Without this flag addRigidBody would give a dynamic body the world's gravity again.
            body->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        b.gravity = rb.useGravity;
        body->activate(true);
    }
    // Bits 1, 2 and 4 freeze position, 8, 16 and 32 rotation. Bit 64 is set in each value, so a
    // stored 0 cannot match. Freezing position y and all rotation gives 2 + 56 + 64 = 122.
    unsigned bits = (rb.freezePositionX ? 1u : 0u) | (rb.freezePositionY ? 2u : 0u) | (rb.freezePositionZ ? 4u : 0u) |
                    ((rb.freezeRotationX || rb.freezeRotation) ? 8u : 0u) | ((rb.freezeRotationY || rb.freezeRotation) ? 16u : 0u) |
                    ((rb.freezeRotationZ || rb.freezeRotation) ? 32u : 0u) | 64u;
    if (bits != b.freezeBits) {
        body->setLinearFactor(btVector3(bits & 1u ? 0 : 1, bits & 2u ? 0 : 1, bits & 4u ? 0 : 1));
        body->setAngularFactor(btVector3(bits & 8u ? 0 : 1, bits & 16u ? 0 : 1, bits & 32u ? 0 : 1));
        // The angular factor scales only what is added later, so spin already present about a
        // frozen axis is removed by hand. 56 is 8 + 16 + 32.
        if (bits & 56u) {
            btVector3 w = body->getAngularVelocity();
            body->setAngularVelocity(btVector3(bits & 8u ? 0 : w.x(), bits & 16u ? 0 : w.y(), bits & 32u ? 0 : w.z()));
        }
        b.freezeBits = bits;
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        float d = std::isfinite(rb.drag) ? rb.drag : 0, ad = std::isfinite(rb.angularDrag) ? rb.angularDrag : 0;
        body->setDamping(bulletDamping(d), bulletDamping(ad));
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
    }
    if (rb.continuousCollision != b.ccd) {
        b.ccd = rb.continuousCollision;
        btVector3 mn, mx;
        if (b.compound) b.compound->getAabb(btTransform::getIdentity(), mn, mx);
        // A quarter of the thinnest side: bounds of 1 by 1 by 0.4 give 0.1. Moving farther than
        // this in one step starts Bullet's swept test; a threshold of 0 turns it off.
        float r = b.compound && b.compound->getNumChildShapes() ? 0.25f * (mx - mn).minAxis() : 0.1f;
        if (!std::isfinite(r) || r <= 0) r = 0.1f;
        body->setCcdMotionThreshold(b.ccd ? r : 0);
        body->setCcdSweptSphereRadius(b.ccd ? r : 0);
    }
    if (kin) {
        // Forces have no effect on a kinematic body. They are dropped here so they do not pile up
        // and fire when it becomes dynamic.
        rb.pending_->force = rb.pending_->torque = rb.pending_->impulse = rb.pending_->angularImpulse = {};
        rb.pending_->forcesAt.clear();
        rb.pending_->impulsesAt.clear();
        rb.velocity = b.velocity;
        rb.angularVelocity = b.angularVelocity;
        return;
    }
    if (!rb.velocity.isFinite() || !rb.angularVelocity.isFinite()) {
        Log::error("physics: rigid body on \"" + pathOf(&rb) + "\": velocity is not a number; stopped");
        rb.velocity = {};
        rb.angularVelocity = {};
    }
    if (!(rb.velocity == b.velocity)) {
        body->setLinearVelocity(toBt(rb.velocity));
        b.velocity = rb.velocity;
        body->activate(true);
    }
    if (!(rb.angularVelocity == b.angularVelocity)) {
        body->setAngularVelocity(toBt(rb.angularVelocity));
        b.angularVelocity = rb.angularVelocity;
        body->activate(true);
    }
    auto& p = rb.pending_.value;
    auto ok = [&](Vec3 v) {
        // Each vector is checked by itself, so one bad force is dropped and the others still
        // apply.
        if (v.isFinite()) return true;
        Log::error("physics: rigid body on \"" + pathOf(&rb) + "\": a force that is not a number was dropped");
        return false;
    };
    bool any = false;
    if (!(p.force == Vec3{}) && ok(p.force)) {
        body->applyCentralForce(toBt(p.force));
        any = true;
    }
    if (!(p.torque == Vec3{}) && ok(p.torque)) {
        body->applyTorque(toBt(p.torque));
        any = true;
    }
    if (!(p.impulse == Vec3{}) && ok(p.impulse)) {
        body->applyCentralImpulse(toBt(p.impulse));
        any = true;
    }
    if (!(p.angularImpulse == Vec3{}) && ok(p.angularImpulse)) {
        body->applyTorqueImpulse(toBt(p.angularImpulse));
        any = true;
    }
    // Bullet wants the offset from the centre of mass, and that is the body's origin because of
    // the shift made in rebuildBody.
    btVector3 origin = body->getWorldTransform().getOrigin();
    for (auto& [f, at] : p.forcesAt)
        if (ok(f) && ok(at)) {
            body->applyForce(toBt(f), toBt(at) - origin);
            any = true;
        }
    for (auto& [f, at] : p.impulsesAt)
        if (ok(f) && ok(at)) {
            body->applyImpulse(toBt(f), toBt(at) - origin);
            any = true;
        }
    if (any || p.wake) body->activate(true);
    // Handled last, so a sleep request wins over a wake or a force queued with it.
    if (p.sleep) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    }
    p = Rigidbody::Pending{};
}

// Brings the Bullet world up to date with the components. Colliders are attached first because
// buildCollider depends on s.body, and built before the bodies whose compounds point at their
// shapes. The graveyards are emptied last, when the rebuilt bodies no longer use the old shapes.
void PhysicsWorld::buildPending() {
    if (resetPending_) resetBulletWorld();
    if (attachDirty_) attachColliders();
    for (auto& [serial, s] : colliders_)
        if (!s->built) buildCollider(*s);
    for (auto& [serial, b] : bodies_)
        if (b->shapeDirty || !b->built) rebuildBody(*b);
    shapeGraveyard_.clear();
    compoundGraveyard_.clear();
    bodyGraveyard_.clear();
}

// Gives the live Bullet body, or null when there is no slot or the body is not in the world. It
// builds all pending work, not just this body; the slot keeps ownership.
btRigidBody* PhysicsWorld::ensureBody(Rigidbody* rb) {
    if (!rb->slot_.value) return nullptr;
    buildPending();
    BodySlot* b = rb->slot_.value;
    return b && b->inWorld ? b->body.get() : nullptr;
}

}  // namespace engine
