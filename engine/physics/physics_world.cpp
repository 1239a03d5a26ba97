// The physics world on Bullet: building Bullet objects from colliders and rigid bodies, the fixed
// step with its Transform sync both ways, contact and trigger collection and dispatch, ray casts,
// the fresh world at each scene load, and the engine module that drives it all.
// Depends on Bullet, core (engine, objects, time), platform/log.
#include "engine/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// Broadphase groups: static things only ever pair with moving ones.
constexpr int GroupStatic = 1 << 6;
constexpr int GroupStaticTrigger = 1 << 7;
constexpr int GroupMoving = 1 << 8;
constexpr int MaskMoving = GroupStatic | GroupStaticTrigger | GroupMoving;

// User index of Bullet objects: what the user pointer is.
constexpr int KindCollider = 1;
constexpr int KindBody = 2;

// Contact points farther apart than this are not touching.
constexpr float TouchDistance = 0.01f;

bool finite(const Pose& p) {
    return p.position.isFinite() && std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) &&
           std::isfinite(p.rotation.z) && std::isfinite(p.rotation.w);
}

Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string pathOf(const Component* c) {
    return c && c->gameObject() ? c->gameObject()->path() : std::string("?");
}

// Bullet damping per second that gives the per-step factor 1 / (1 + drag * dt) at 0.02 s.
float bulletDamping(float drag) {
    if (!(drag > 0)) return 0;
    const double dt = 0.02;
    double f = 1.0 / (1.0 + drag * dt);
    return static_cast<float>(std::clamp(1.0 - std::pow(f, 1.0 / dt), 0.0, 1.0));
}

struct PrimitiveMesh {
    std::vector<btVector3> vertices;
    std::vector<int> indices;  // triangles
};

PrimitiveMesh primitive(const std::string& name, bool& known) {
    PrimitiveMesh m;
    known = true;
    auto quad = [&](btVector3 a, btVector3 b, btVector3 c, btVector3 d) {
        int base = static_cast<int>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {a, b, c, d});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    if (name == "Plane") {
        quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    } else if (name == "Quad") {
        quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    } else if (name == "Cylinder") {
        const int n = 16;
        for (int i = 0; i < n; ++i) {
            float a = 2.0f * SIMD_PI * static_cast<float>(i) / n;
            m.vertices.emplace_back(0.5f * std::cos(a), -1.0f, 0.5f * std::sin(a));
            m.vertices.emplace_back(0.5f * std::cos(a), 1.0f, 0.5f * std::sin(a));
        }
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            int b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * j, t1 = 2 * j + 1;
            m.indices.insert(m.indices.end(), {b0, t0, t1, b0, t1, b1});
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

// Exact ray against a box: Bullet's convex ray test drifts (and misses) on boxes far larger than
// the ray, such as a level's ground.
bool rayBox(const btTransform& at, const btBoxShape* box, const btVector3& from, const btVector3& to, btScalar& frac,
            btVector3& normal) {
    btVector3 h = box->getHalfExtentsWithMargin();
    btTransform inv = at.inverse();
    btVector3 o = inv * from, d = inv.getBasis() * (to - from);
    btScalar t0 = 0, t1 = 1;
    int axis = -1;
    btScalar sign = 1;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        btScalar a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
        btScalar sgn = -1;
        if (a > b) {
            std::swap(a, b);
            sgn = 1;
        }
        if (a > t0) {
            t0 = a;
            axis = i;
            sign = sgn;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;  // starts inside: no surface on the way
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    frac = t0;
    normal = at.getBasis() * n;
    return true;
}

class SolidRayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    SolidRayCallback(const btVector3& from, const btVector3& to, bool triggers, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), triggers_(triggers), ignore_(ignore) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignore_) return false;
        if (!triggers_ && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        if (ignoreTree) {
            const GameObject* owner = nullptr;
            if (o->getUserIndex() == KindCollider) owner = static_cast<ColliderSlot*>(o->getUserPointer())->collider->gameObject();
            else if (o->getUserIndex() == KindBody) owner = static_cast<BodySlot*>(o->getUserPointer())->rb->gameObject();
            for (const GameObject* g = owner; g; g = g->parent())
                if (g == ignoreTree) return false;
        }
        return true;
    }
    const GameObject* ignoreTree = nullptr;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        childIndex = currentChild >= 0 ? currentChild : (r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    int childIndex = -1;
    int currentChild = -1;

private:
    bool triggers_;
    const btCollisionObject* ignore_;
};

// Walks the broadphase along the ray and tests each object: boxes exactly, the rest with Bullet.
struct RayWalker : btBroadphaseRayCallback {
    SolidRayCallback& cb;
    btTransform fromT, toT;
    RayWalker(SolidRayCallback& c, const btVector3& from, const btVector3& to) : cb(c) {
        fromT.setIdentity();
        fromT.setOrigin(from);
        toT.setIdentity();
        toT.setOrigin(to);
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    void testShape(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& at, int child) {
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            btScalar f;
            btVector3 n;
            if (!rayBox(at, static_cast<const btBoxShape*>(shape), cb.m_rayFromWorld, cb.m_rayToWorld, f, n)) return;
            btCollisionWorld::LocalShapeInfo info{-1, child};
            btCollisionWorld::LocalRayResult r(o, &info, n, f);
            cb.currentChild = child;
            cb.addSingleResult(r, true);
            cb.currentChild = -1;
            return;
        }
        cb.currentChild = child;
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), shape, at, cb);
        cb.currentChild = -1;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(o->getBroadphaseHandle()))) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& wt = o->getWorldTransform();
        if (shape->isCompound()) {
            auto* c = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < c->getNumChildShapes(); ++i) testShape(o, c->getChildShape(i), wt * c->getChildTransform(i), i);
        } else {
            testShape(o, shape, wt, -1);
        }
        return true;
    }
};

// Pairs of objects that belong to one body (its compound and the triggers riding on it) never meet.
class OverlapFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        int b0 = o0->getUserIndex2(), b1 = o1->getUserIndex2();
        return !(b0 != 0 && b0 == b1);
    }
};

struct WorldHolder {
    Engine* engine = nullptr;
    std::unique_ptr<PhysicsWorld> world;
    ~WorldHolder();
};

std::vector<WorldHolder*>& holders() {
    static std::vector<WorldHolder*> h;
    return h;
}

WorldHolder::~WorldHolder() {
    std::erase(holders(), this);
    world.reset();
}

}  // namespace

struct PhysicsWorld::SharedMesh {
    PrimitiveMesh data;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct PhysicsWorld::Touch {
    std::uint64_t a = 0, b = 0;
    ColliderSlot* sa = nullptr;
    ColliderSlot* sb = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> points;  // as seen from a
    bool operator<(const Touch& o) const { return a != o.a ? a < o.a : b < o.b; }
};

// ---- poses ---------------------------------------------------------------------------------------

void worldPoseOf(const Transform& t, Pose& pose, Vec3& scale) {
    const Transform* chain[64];
    int n = 0;
    for (const Transform* p = &t; p && n < 64; p = p->parent()) chain[n++] = p;
    const Transform* root = chain[n - 1];
    Vec3 pos = root->localPosition;
    Quat rot = root->localRotation;
    Vec3 scl = root->localScale;
    for (int i = n - 2; i >= 0; --i) {
        const Transform* c = chain[i];
        pos = pos + rot * c->localPosition.scaled(scl);
        rot = (rot * c->localRotation).normalized();
        scl = scl.scaled(c->localScale);
    }
    pose.position = pos;
    pose.rotation = rot;
    scale = scl;
}

void relativePoseOf(const Transform& t, const Transform& top, Pose& pose, Vec3& scale) {
    const Transform* chain[64];
    int n = 0;
    for (const Transform* p = &t; p && p != &top && n < 64; p = p->parent()) chain[n++] = p;
    Vec3 pos{};
    Quat rot{};
    Vec3 scl = top.lossyScale();
    for (int i = n - 1; i >= 0; --i) {
        const Transform* c = chain[i];
        pos = pos + rot * c->localPosition.scaled(scl);
        rot = (rot * c->localRotation).normalized();
        scl = scl.scaled(c->localScale);
    }
    pose.position = pos;
    pose.rotation = rot;
    scale = scl;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c && c->gameObject() ? &c->gameObject()->transform : nullptr;
}

// ---- the world -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) { makeBulletWorld(); }

PhysicsWorld::~PhysicsWorld() {
    detachAll();
    dynamics_.reset();  // before the filter and the parts it uses
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
}

void PhysicsWorld::detachAll() {
    for (auto& a : actions_)
        if (dynamics_) dynamics_->removeAction(a.action);
    actions_.clear();
    for (auto& [serial, s] : colliders_) {
        removeColliderObject(*s);
        s->collider->slot_.value = nullptr;
        s->collider->world_.value = nullptr;
    }
    for (auto& [serial, b] : bodies_) {
        removeBodyObject(*b);
        b->rb->slot_.value = nullptr;
        b->rb->world_.value = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
    touching_.clear();
}

PhysicsWorld* PhysicsWorld::of(Engine& engine) {
    for (WorldHolder* h : holders())
        if (h->engine == &engine) {
            if (!h->world) h->world = std::make_unique<PhysicsWorld>(engine);
            return h->world.get();
        }
    return nullptr;
}

PhysicsWorld* PhysicsWorld::current() {
    Engine* e = Engine::current();
    return e ? of(*e) : nullptr;
}

PhysicsWorld* PhysicsWorld::existing() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    for (WorldHolder* h : holders())
        if (h->engine == e) return h->world.get();
    return nullptr;
}

void PhysicsWorld::makeBulletWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    dynamics_->setGravity(toBt(gravity_));
    dynamics_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<OverlapFilter>();
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    ++generation_;
}

void PhysicsWorld::resetBulletWorld() {
    resetPending_ = false;
    for (auto& a : actions_) dynamics_->removeAction(a.action);
    for (auto& [serial, s] : colliders_)
        if (s->inWorld) {
            dynamics_->removeCollisionObject(s->object.get());
            s->inWorld = false;
        }
    for (auto& [serial, b] : bodies_)
        if (b->inWorld) {
            dynamics_->removeRigidBody(b->body.get());
            b->inWorld = false;
        }
    dynamics_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    makeBulletWorld();
    // Survivors go back in serial order, so the new world is the same whatever came before.
    for (auto& [serial, s] : colliders_)
        if (s->object) placeColliderObject(*s, true);
    for (auto& [serial, b] : bodies_)
        if (b->built) {
            b->shapeDirty = true;
            rebuildBody(*b);
        }
    for (auto& a : actions_) dynamics_->addAction(a.action);
}

void PhysicsWorld::setGravity(Vec3 g) {
    if (!g.isFinite()) {
        Log::error("physics: gravity must be finite; kept as it was");
        return;
    }
    gravity_ = g;
    dynamics_->setGravity(toBt(g));
    for (auto& [serial, b] : bodies_) b->gravity = !b->rb->useGravity;  // re-applied at the next step
}

// ---- registration --------------------------------------------------------------------------------

void PhysicsWorld::add(Collider* c) {
    if (c->slot_.value) return;
    auto s = std::make_unique<ColliderSlot>();
    s->collider = c;
    s->serial = nextSerial_++;
    c->slot_.value = s.get();
    c->world_.value = this;
    colliders_.emplace(s->serial, std::move(s));
    attachDirty_ = true;
}

void PhysicsWorld::remove(Collider* c) {
    ColliderSlot* s = c->slot_.value;
    if (!s) return;
    removeColliderObject(*s);
    if (BodySlot* b = s->body) {
        for (auto& p : b->solids)
            if (p == s) p = nullptr;  // keeps child indices until the compound is rebuilt
        std::erase(b->triggers, s);
        b->shapeDirty = true;
        if (s->shape && s->childIndex >= 0) shapeGraveyard_.push_back(std::move(s->shape));
    }
    std::uint64_t serial = s->serial;
    std::erase_if(touching_, [serial](const PairState& p) { return p.a == serial || p.b == serial; });
    c->slot_.value = nullptr;
    c->world_.value = nullptr;
    colliders_.erase(serial);
    attachDirty_ = true;
}

void PhysicsWorld::add(Rigidbody* rb) {
    if (rb->slot_.value) return;
    auto b = std::make_unique<BodySlot>();
    b->rb = rb;
    b->serial = nextSerial_++;
    rb->slot_.value = b.get();
    rb->world_.value = this;
    bodies_.emplace(b->serial, std::move(b));
    attachDirty_ = true;
}

void PhysicsWorld::remove(Rigidbody* rb) {
    BodySlot* b = rb->slot_.value;
    if (!b) return;
    for (auto it = actions_.begin(); it != actions_.end();) {
        if (it->owner == b->serial) {
            dynamics_->removeAction(it->action);
            it = actions_.erase(it);
        } else {
            ++it;
        }
    }
    removeBodyObject(*b);
    for (ColliderSlot* s : b->solids)
        if (s) {
            if (s->shape) shapeGraveyard_.push_back(std::move(s->shape));
            s->body = nullptr;
            s->built = false;
            s->childIndex = -1;
        }
    for (ColliderSlot* s : b->triggers) {
        removeColliderObject(*s);
        s->body = nullptr;
        s->built = false;
    }
    if (b->body) bodyGraveyard_.push_back(std::move(b->body));
    if (b->compound) compoundGraveyard_.push_back(std::move(b->compound));
    rb->slot_.value = nullptr;
    rb->world_.value = nullptr;
    bodies_.erase(b->serial);
    attachDirty_ = true;
}

void PhysicsWorld::removeColliderObject(ColliderSlot& s) {
    if (s.object) {
        if (s.inWorld && dynamics_) dynamics_->removeCollisionObject(s.object.get());
        s.inWorld = false;
        s.object.reset();
    }
}

void PhysicsWorld::removeBodyObject(BodySlot& b) {
    if (b.body && b.inWorld && dynamics_) dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::addAction(btActionInterface* action, Rigidbody* owner) {
    if (!action || hasAction(action)) return;
    actions_.push_back({action, owner && owner->slot_.value ? owner->slot_.value->serial : 0});
    dynamics_->addAction(action);
}

void PhysicsWorld::removeAction(btActionInterface* action) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](const Action& a) { return a.action == action; });
    if (it == actions_.end()) return;
    dynamics_->removeAction(action);
    actions_.erase(it);
}

bool PhysicsWorld::hasAction(const btActionInterface* action) const {
    return std::any_of(actions_.begin(), actions_.end(), [&](const Action& a) { return a.action == action; });
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == KindCollider) return static_cast<ColliderSlot*>(o->getUserPointer())->collider;
    if (o->getUserIndex() == KindBody) {
        auto* b = static_cast<BodySlot*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()) && b->solids[childIndex])
            return b->solids[childIndex]->collider;
        if (b->solids.size() == 1 && b->solids[0]) return b->solids[0]->collider;
    }
    return nullptr;
}

Rigidbody* PhysicsWorld::bodyOf(const btCollisionObject* o) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == KindBody) return static_cast<BodySlot*>(o->getUserPointer())->rb;
    if (o->getUserIndex() == KindCollider) {
        auto* s = static_cast<ColliderSlot*>(o->getUserPointer());
        return s->body ? s->body->rb : nullptr;
    }
    return nullptr;
}

// ---- building ------------------------------------------------------------------------------------

btCollisionShape* PhysicsWorld::sharedMesh(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second->shape.get();
    auto m = std::make_unique<SharedMesh>();
    bool known = true;
    m->data = primitive(name, known);
    m->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m->data.indices.size() / 3), m->data.indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(m->data.vertices.size()), &m->data.vertices[0][0], static_cast<int>(sizeof(btVector3)));
    m->shape = std::make_unique<btBvhTriangleMeshShape>(m->array.get(), true);
    btCollisionShape* out = m->shape.get();
    meshes_.emplace(name, std::move(m));
    return out;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::makeShape(ColliderSlot& s, bool forBody) {
    ShapeDesc d = s.desc;
    Vec3 scale = absVec(s.scale);
    if (!scale.isFinite()) scale = Vec3::one();
    auto positive = [&](float v, float fallback) {
        if (!std::isfinite(v)) return fallback;
        return std::max(std::fabs(v), 1e-3f);
    };
    auto logBad = [&](const std::string& what) {
        Log::error("physics: collider on \"" + pathOf(s.collider) + "\": " + what);
    };
    if (!d.size.isFinite() || !std::isfinite(d.radius) || !std::isfinite(d.height)) {
        logBad("shape size is not a number; using a unit box");
        d = ShapeDesc{};
    }
    if ((d.kind == ShapeKind::ConvexHull || d.kind == ShapeKind::TriangleMesh)) {
        bool known = true;
        (void)primitive(d.mesh, known);
        if (!known) {
            logBad("unknown mesh \"" + d.mesh + "\"; using a unit box");
            d = ShapeDesc{};
        }
    }
    if (d.kind == ShapeKind::TriangleMesh && forBody) {
        logBad("a moving body cannot carry a triangle mesh; using its convex hull");
        d.kind = ShapeKind::ConvexHull;
    }
    auto axisScale = [&](int axis) { return axis == 0 ? scale.x : axis == 2 ? scale.z : scale.y; };
    auto otherScale = [&](int axis) {
        return axis == 0 ? std::max(scale.y, scale.z) : axis == 2 ? std::max(scale.x, scale.y) : std::max(scale.x, scale.z);
    };
    switch (d.kind) {
        case ShapeKind::Box: {
            Vec3 h = absVec(d.size.scaled(scale)) * 0.5f;
            h = {std::max(h.x, 5e-4f), std::max(h.y, 5e-4f), std::max(h.z, 5e-4f)};
            auto box = std::make_unique<btBoxShape>(toBt(h));
            float smallest = std::min({h.x, h.y, h.z});
            box->setMargin(std::min(0.04f, std::max(smallest * 0.2f, 1e-4f)));
            return box;
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(positive(d.radius, 0.5f) * std::max({scale.x, scale.y, scale.z}));
        case ShapeKind::Capsule: {
            float r = positive(d.radius, 0.5f) * otherScale(d.axis);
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
            for (const btVector3& v : m.vertices) hull->addPoint(v * toBt(scale), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f);
            return hull;
        }
        case ShapeKind::TriangleMesh: {
            auto* mesh = static_cast<btBvhTriangleMeshShape*>(sharedMesh(d.mesh));
            return std::make_unique<btScaledBvhTriangleMeshShape>(mesh, toBt(scale));
        }
    }
    return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
}

void PhysicsWorld::attachColliders() {
    attachDirty_ = false;
    for (auto& [serial, sp] : colliders_) {
        ColliderSlot& s = *sp;
        BodySlot* nb = nullptr;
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
    removeColliderObject(s);
    s.shape = makeShape(s, s.body != nullptr);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setUserPointer(&s);
    s.object->setUserIndex(KindCollider);
    s.object->setUserIndex2(s.body ? static_cast<int>(s.body->serial) : 0);
    int flags = s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= s.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    s.object->setCollisionFlags(flags);
    // Static things sleep so Bullet does not refresh their bounds every step; a move refreshes them.
    s.object->setActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    s.object->setFriction(c.friction);
    s.object->setRestitution(c.bounciness);
    placeColliderObject(s, true);
}

void PhysicsWorld::placeColliderObject(ColliderSlot& s, bool force) {
    if (!s.object) return;
    Pose pose;
    Vec3 scale;
    worldPoseOf(s.collider->transform(), pose, scale);
    if (!force && pose == s.pose && s.inWorld) return;
    if (!finite(pose) || !scale.isFinite()) {
        if (!s.badPoseLogged)
            Log::error("physics: \"" + pathOf(s.collider) + "\" has a position or rotation that is not a number; its collider stays where it was");
        s.badPoseLogged = true;
        return;
    }
    s.badPoseLogged = false;
    s.pose = pose;
    btTransform t(toBt(pose.rotation), toBt(pose.position + pose.rotation * s.center.scaled(scale)));
    s.object->setWorldTransform(t);
    s.object->setInterpolationWorldTransform(t);
    if (!s.inWorld) {
        int group = s.body ? GroupMoving : (s.trigger ? GroupStaticTrigger : GroupStatic);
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

void PhysicsWorld::rebuildBody(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    removeBodyObject(b);
    if (b.compound) compoundGraveyard_.push_back(std::move(b.compound));
    b.compound = std::make_unique<btCompoundShape>(false);
    std::erase(b.solids, nullptr);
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
        Vec3 at = rel.position + rel.rotation * s.center.scaled(scale) - b.com;
        b.compound->addChildShape(btTransform(toBt(rel.rotation), toBt(at)), s.shape.get());
        if (i == 0) {
            friction = s.collider->friction;
            bounce = s.collider->bounciness;
        }
    }
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::error("physics: rigid body on \"" + pathOf(&rb) + "\": mass " + num(mass) + " is not positive; using 1");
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
    b.kinematic = !rb.isKinematic;
    b.shapeDirty = false;
    b.built = true;
    applyBodyFields(b);
    Pose pose;
    Vec3 scl;
    worldPoseOf(rb.transform(), pose, scl);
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

void PhysicsWorld::applyBodyFields(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody* body = b.body.get();
    if (!body) return;
    if (!(rb.mass > 0) || !std::isfinite(rb.mass)) {
        Log::error("physics: rigid body on \"" + pathOf(&rb) + "\": mass " + num(rb.mass) + " is not positive; using 1");
        rb.mass = 1;
    }
    if (!(rb.centerOfMass == b.com)) {
        b.shapeDirty = true;  // the compound moves around the new centre
        return;
    }
    bool kin = rb.isKinematic;
    bool massChanged = rb.mass != b.mass || kin != b.kinematic;
    if (kin != b.kinematic) {
        bool wasIn = b.inWorld;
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
        body->setMassProps(kin ? 0 : rb.mass, inertia);
        body->updateInertiaTensor();
        b.mass = rb.mass;
    }
    if (rb.useGravity != b.gravity || massChanged) {
        int f = body->getFlags();
        if (rb.useGravity && !kin) {
            body->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(toBt(gravity_));
        } else {
            body->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        b.gravity = rb.useGravity;
        body->activate(true);
    }
    unsigned bits = (rb.freezePositionX ? 1u : 0u) | (rb.freezePositionY ? 2u : 0u) | (rb.freezePositionZ ? 4u : 0u) |
                    ((rb.freezeRotationX || rb.freezeRotation) ? 8u : 0u) | ((rb.freezeRotationY || rb.freezeRotation) ? 16u : 0u) |
                    ((rb.freezeRotationZ || rb.freezeRotation) ? 32u : 0u) | 64u;
    if (bits != b.freezeBits) {
        body->setLinearFactor(btVector3(bits & 1u ? 0 : 1, bits & 2u ? 0 : 1, bits & 4u ? 0 : 1));
        body->setAngularFactor(btVector3(bits & 8u ? 0 : 1, bits & 16u ? 0 : 1, bits & 32u ? 0 : 1));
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
        float r = b.compound && b.compound->getNumChildShapes() ? 0.25f * (mx - mn).minAxis() : 0.1f;
        if (!std::isfinite(r) || r <= 0) r = 0.1f;
        body->setCcdMotionThreshold(b.ccd ? r : 0);
        body->setCcdSweptSphereRadius(b.ccd ? r : 0);
    }
    if (kin) {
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
    if (p.sleep) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    }
    p = Rigidbody::Pending{};
}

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

btRigidBody* PhysicsWorld::ensureBody(Rigidbody* rb) {
    if (!rb->slot_.value) return nullptr;
    buildPending();
    BodySlot* b = rb->slot_.value;
    return b && b->inWorld ? b->body.get() : nullptr;
}

// ---- step ----------------------------------------------------------------------------------------

void PhysicsWorld::pushPoses() {
    // Shape edits: a collider whose fields or scale changed is rebuilt.
    for (auto& [serial, sp] : colliders_) {
        ColliderSlot& s = *sp;
        Collider& c = *s.collider;
        if (c.isTrigger != s.trigger) {
            attachDirty_ = true;
            continue;
        }
        Pose pose;
        Vec3 scale;
        worldPoseOf(c.transform(), pose, scale);
        if (!(scale == s.scale) || !(c.center == s.center) || !(c.shapeDesc() == s.desc)) {
            s.built = false;
            if (s.body) s.body->shapeDirty = true;
            continue;
        }
        if (s.object && !(pose == s.pose && s.inWorld)) placeColliderObject(s, false);
    }
    if (attachDirty_) attachColliders();
    for (auto& [serial, s] : colliders_)
        if (!s->built) buildCollider(*s);
    for (auto& [serial, bp] : bodies_) {
        BodySlot& b = *bp;
        if (b.shapeDirty || !b.built) rebuildBody(b);
        if (!b.body) continue;
        // Children moved against their body: update their place in the compound.
        for (ColliderSlot* s : b.solids) {
            if (!s || s->childIndex < 0) continue;
            Pose rel;
            Vec3 scale;
            relativePoseOf(s->collider->transform(), b.rb->transform(), rel, scale);
            Vec3 at = rel.position + rel.rotation * s->center.scaled(scale) - b.com;
            btTransform want(toBt(rel.rotation), toBt(at));
            const btTransform& have = b.compound->getChildTransform(s->childIndex);
            if (!(want.getOrigin() == have.getOrigin()) || !(want.getRotation() == have.getRotation()))
                b.compound->updateChildTransform(s->childIndex, want, true);
        }
        Pose pose;
        Vec3 scl;
        worldPoseOf(b.rb->transform(), pose, scl);
        if (!b.inWorld) {
            if (finite(pose)) rebuildBody(b);
            continue;
        }
        applyBodyFields(b);
        if (b.shapeDirty) {
            rebuildBody(b);
            continue;
        }
        if (pose == b.pose) continue;
        if (!finite(pose)) {
            if (!b.badLogged)
                Log::error("physics: \"" + pathOf(b.rb) + "\" was moved to a position that is not a number; it stays where it was");
            b.badLogged = true;
            continue;
        }
        b.badLogged = false;
        btTransform t(toBt(pose.rotation), toBt(pose.position + pose.rotation * b.com));
        b.body->setWorldTransform(t);
        if (!b.rb->isKinematic) b.body->setInterpolationWorldTransform(t);  // a teleport
        b.body->activate(true);
        dynamics_->updateSingleAabb(b.body.get());
        b.pose = pose;
        b.lastGood = pose;
    }
    shapeGraveyard_.clear();
    compoundGraveyard_.clear();
    bodyGraveyard_.clear();
}

void PhysicsWorld::pullBodies() {
    for (auto& [serial, bp] : bodies_) {
        BodySlot& b = *bp;
        if (!b.inWorld || b.rb->isKinematic) continue;
        btRigidBody* body = b.body.get();
        if (!body->isActive() && b.velocity == Vec3{} && b.angularVelocity == Vec3{}) continue;
        const btTransform& t = body->getWorldTransform();
        Pose p{fromBt(t.getOrigin()), fromBt(t.getRotation())};
        Vec3 v = fromBt(body->getLinearVelocity()), w = fromBt(body->getAngularVelocity());
        if (!finite(p) || !v.isFinite() || !w.isFinite()) {
            Log::error("physics: the simulation of \"" + pathOf(b.rb) + "\" went out of range; it is put back and stopped");
            btTransform back(toBt(b.lastGood.rotation), toBt(b.lastGood.position + b.lastGood.rotation * b.com));
            body->setWorldTransform(back);
            body->setInterpolationWorldTransform(back);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->clearForces();
            p = b.lastGood;
            v = w = {};
            b.pose = Pose{};  // forces the Transform write below
        } else {
            p.position = p.position - p.rotation * b.com;
        }
        Transform& tr = b.rb->transform();
        if (tr.parent()) {
            tr.setPosition(p.position);
            tr.setRotation(p.rotation);
        } else {
            tr.localPosition = p.position;
            tr.localRotation = p.rotation;
        }
        Vec3 scl;
        worldPoseOf(tr, b.pose, scl);
        b.lastGood = p;
        b.rb->velocity = b.velocity = v;
        b.rb->angularVelocity = b.angularVelocity = w;
    }
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    buildPending();
    pushPoses();
    // Contacts report the velocities the bodies met with, not those the solver left.
    for (auto& [serial, b] : bodies_)
        if (b->body && b->inWorld) {
            b->preVelocity = fromBt(b->body->getLinearVelocity());
            b->preAngular = fromBt(b->body->getAngularVelocity());
            b->preCenter = fromBt(b->body->getCenterOfMassPosition());
        }
    dynamics_->stepSimulation(dt, 0, dt);
    pullBodies();
    collectAndDispatch();
    ++steps_;
}

void PhysicsWorld::syncForQueries() {
    buildPending();
    pushPoses();
}

// ---- contacts ------------------------------------------------------------------------------------

namespace {

bool isDynamic(const ColliderSlot* s) { return s->body && !s->body->rb->isKinematic && s->body->inWorld; }

enum class EventKind { Enter, Stay, Exit };

Vec3 preStepVelocity(Rigidbody* rb, Vec3 at) {
    BodySlot* b = rb ? PhysicsWorld::slotOf(rb) : nullptr;
    if (!b || !b->body || b->rb->isKinematic) return rb && rb->isKinematic ? rb->getPointVelocity(at) : Vec3{};
    return b->preVelocity + cross(b->preAngular, at - b->preCenter);
}

struct Event {
    EventKind kind;
    bool trigger;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    std::vector<ContactPoint> points;  // as seen from a
};

void deliver(const Event& e, bool sideA) {
    Collider* self = sideA ? e.a.get() : e.b.get();
    Collider* other = sideA ? e.b.get() : e.a.get();
    if (!self || !other || !self->isAwake() || !other->isAwake()) return;
    if (!self->gameObject() || !other->gameObject()) return;
    Rigidbody* selfBody = sideA ? e.bodyA.get() : e.bodyB.get();
    Rigidbody* otherBody = sideA ? e.bodyB.get() : e.bodyA.get();
    GameObject* targets[2] = {self->gameObject(), selfBody ? selfBody->gameObject() : nullptr};
    if (targets[1] == targets[0]) targets[1] = nullptr;

    Collision col;
    if (!e.trigger) {
        col.collider = other;
        col.rigidbody = otherBody;
        col.gameObject = other->gameObject();
        col.transform = &other->gameObject()->transform;
        Vec3 at = e.points.empty() ? self->transform().position() : e.points.front().point;
        col.relativeVelocity = preStepVelocity(otherBody, at) - preStepVelocity(selfBody, at);
        col.contacts.reserve(e.points.size());
        for (ContactPoint p : e.points) {
            if (!sideA) p.normal = -p.normal;
            p.thisCollider = self;
            p.otherCollider = other;
            col.contacts.push_back(p);
        }
    }
    Ref<Collider> otherRef(other);
    for (GameObject* g : targets) {
        if (!g) continue;
        Ref<Object> gRef(g);
        std::vector<Ref<Component>> comps;
        comps.reserve(g->components().size());
        for (auto& c : g->components()) comps.emplace_back(c.get());
        for (auto& r : comps) {
            Component* c = r.get();
            if (!gRef || !otherRef) return;
            if (!c || c->isDestroying() || !c->isAwake() || !g->activeInHierarchy()) continue;
            if (e.trigger) {
                if (e.kind == EventKind::Enter) c->OnTriggerEnter(*other);
                else if (e.kind == EventKind::Stay) c->OnTriggerStay(*other);
                else c->OnTriggerExit(*other);
            } else {
                if (e.kind == EventKind::Enter) c->OnCollisionEnter(col);
                else if (e.kind == EventKind::Stay) c->OnCollisionStay(col);
                else c->OnCollisionExit(col);
            }
        }
    }
}

}  // namespace

void PhysicsWorld::collectAndDispatch() {
    std::vector<Touch> touches;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > TouchDistance) continue;
            ColliderSlot* c0 = nullptr;
            ColliderSlot* c1 = nullptr;
            auto slotOf = [](const btCollisionObject* o, int index) -> ColliderSlot* {
                if (o->getUserIndex() == KindCollider) return static_cast<ColliderSlot*>(o->getUserPointer());
                if (o->getUserIndex() == KindBody) {
                    auto* b = static_cast<BodySlot*>(o->getUserPointer());
                    if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
                    if (b->solids.size() == 1) return b->solids[0];
                }
                return nullptr;
            };
            c0 = slotOf(o0, pt.m_index0);
            c1 = slotOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->body && c0->body == c1->body) continue;
            bool trigger = c0->trigger || c1->trigger;
            if (trigger ? !(c0->body || c1->body) : !(isDynamic(c0) || isDynamic(c1))) continue;
            bool swap = c1->serial < c0->serial;
            Touch t;
            t.a = swap ? c1->serial : c0->serial;
            t.b = swap ? c0->serial : c1->serial;
            t.sa = swap ? c1 : c0;
            t.sb = swap ? c0 : c1;
            t.trigger = trigger;
            if (!trigger) {
                ContactPoint cp;
                Vec3 onA = fromBt(pt.getPositionWorldOnA()), onB = fromBt(pt.getPositionWorldOnB());
                cp.point = (onA + onB) * 0.5f;
                Vec3 nB = fromBt(pt.m_normalWorldOnB);  // from body1 towards body0
                cp.normal = swap ? -nB : nB;
                cp.separation = pt.getDistance();
                t.points.push_back(cp);
            }
            touches.push_back(std::move(t));
        }
    }
    std::stable_sort(touches.begin(), touches.end());
    // Merge duplicates (several manifolds or points of one collider pair).
    std::vector<Touch> merged;
    for (auto& t : touches) {
        if (!merged.empty() && merged.back().a == t.a && merged.back().b == t.b) {
            auto& pts = merged.back().points;
            pts.insert(pts.end(), t.points.begin(), t.points.end());
        } else {
            merged.push_back(std::move(t));
        }
    }

    std::vector<Event> events;
    std::vector<PairState> now;
    now.reserve(merged.size());
    auto makeEvent = [&](EventKind kind, bool trigger, ColliderSlot* sa, ColliderSlot* sb, std::vector<ContactPoint> pts) {
        Event e{kind, trigger, Ref<Collider>(sa->collider), Ref<Collider>(sb->collider),
                Ref<Rigidbody>(sa->body ? sa->body->rb : nullptr), Ref<Rigidbody>(sb->body ? sb->body->rb : nullptr),
                std::move(pts)};
        events.push_back(std::move(e));
    };
    std::size_t i = 0, j = 0;
    while (i < merged.size() || j < touching_.size()) {
        bool takeNew = j >= touching_.size() ||
                       (i < merged.size() && (merged[i].a < touching_[j].a ||
                                              (merged[i].a == touching_[j].a && merged[i].b < touching_[j].b)));
        bool same = i < merged.size() && j < touching_.size() && merged[i].a == touching_[j].a && merged[i].b == touching_[j].b;
        if (same) {
            Touch& t = merged[i];
            now.push_back({t.a, t.b, t.trigger});
            makeEvent(EventKind::Stay, t.trigger, t.sa, t.sb, std::move(t.points));
            ++i;
            ++j;
        } else if (takeNew) {
            Touch& t = merged[i];
            now.push_back({t.a, t.b, t.trigger});
            makeEvent(EventKind::Enter, t.trigger, t.sa, t.sb, std::move(t.points));
            ++i;
        } else {
            const PairState& p = touching_[j];
            auto ia = colliders_.find(p.a), ib = colliders_.find(p.b);
            if (ia != colliders_.end() && ib != colliders_.end())
                makeEvent(EventKind::Exit, p.trigger, ia->second.get(), ib->second.get(), {});
            ++j;
        }
    }
    touching_ = std::move(now);
    if (events.empty()) return;
    dispatching_ = true;
    for (const Event& e : events) {
        // A collider switched off by an earlier callback of this step gets nothing more.
        if (!e.a || !e.b || !e.a->slot_.value || !e.b->slot_.value) continue;
        deliver(e, true);
        if (!e.a || !e.b || !e.a->slot_.value || !e.b->slot_.value) continue;
        deliver(e, false);
    }
    dispatching_ = false;
}

// ---- queries -------------------------------------------------------------------------------------

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers,
                           const Rigidbody* ignore, const GameObject* ignoreTree) {
    Vec3 d = direction.normalized();
    if (!origin.isFinite() || !d.isFinite() || d.sqrLength() == 0 || !(maxDistance > 0)) return false;
    if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
    syncForQueries();
    btVector3 from = toBt(origin), to = toBt(origin + d * maxDistance);
    const btCollisionObject* ign = nullptr;
    if (ignore && ignore->slot_.value) ign = ignore->slot_.value->body.get();
    SolidRayCallback cb(from, to, hitTriggers, ign);
    cb.ignoreTree = ignoreTree;
    RayWalker walk(cb, from, to);
    broadphase_->rayTest(from, to, walk);
    if (!cb.hasHit()) return false;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld).normalized();
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = Ref<Collider>(colliderOf(cb.m_collisionObject, cb.childIndex));
    hit.rigidbody = Ref<Rigidbody>(bodyOf(cb.m_collisionObject));
    return true;
}

bool PhysicsWorld::rayTestSolid(const btVector3& from, const btVector3& to, const btCollisionObject* ignore,
                                btVector3& point, btVector3& normal, float& fraction, const btCollisionObject** hitObject) {
    SolidRayCallback cb(from, to, false, ignore);
    RayWalker walk(cb, from, to);
    broadphase_->rayTest(from, to, walk);
    if (!cb.hasHit()) return false;
    point = cb.m_hitPointWorld;
    normal = cb.m_hitNormalWorld;
    fraction = cb.m_closestHitFraction;
    if (hitObject) *hitObject = cb.m_collisionObject;
    return true;
}

// ---- class-wide queries --------------------------------------------------------------------------

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers,
                      const Rigidbody* ignore, const GameObject* ignoreTree) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && w->raycast(origin, direction, maxDistance, hit, hitTriggers, ignore, ignoreTree);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    RaycastHit hit;
    return raycast(origin, direction, hit, maxDistance);
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->gravity() : Vec3{0, defaultGravityY, 0};
}

void Physics::setGravity(Vec3 g) {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->setGravity(g);
}

long Physics::stepCount() {
    PhysicsWorld* w = PhysicsWorld::existing();
    return w ? w->stepCount() : 0;
}

// ---- the module ----------------------------------------------------------------------------------

ZV_ENGINE_MODULE(physics) {
    // The holder lives as long as the engine's hooks, so the world goes with its engine.
    auto holder = std::make_shared<WorldHolder>();
    holder->engine = &e;
    holders().push_back(holder.get());
    e.addHook(Phase::FixedStep, "physics", [holder] {
        if (holder->world) holder->world->step(Time::fixedDeltaTime());
    });
    e.addHook(Phase::SceneLoaded, "physics", [holder] {
        if (holder->world) holder->world->requestReset();
    });
}

}  // namespace engine
