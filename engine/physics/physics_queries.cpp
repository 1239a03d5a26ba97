// Queries of the physics world (see physics_world.h): ray casts (boxes tested exactly), the
// collider or body a Bullet object stands for, and the class-wide Physics queries.
// Depends on Bullet, core (engine, objects).
#include "engine/physics/physics_world_parts.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

using namespace physics_detail;

namespace {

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


}  // namespace

Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c && c->gameObject() ? &c->gameObject()->transform : nullptr;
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


}  // namespace engine
