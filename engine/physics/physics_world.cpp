// The physics world on Bullet: its lifetime (one per engine, a fresh Bullet world at each scene
// load), world poses of Transforms, registration of colliders, bodies and kits' actions, and the
// engine module that steps it. Building, the step, contacts and queries have files of their own
// (physics_build.cpp, physics_step.cpp, physics_contacts.cpp, physics_queries.cpp).
// Depends on Bullet, core (engine, objects, time), platform/log.
#include "engine/physics/physics_world_parts.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace engine {

using namespace physics_detail;

namespace {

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
    // Bullet's default pools hold 4096 contact manifolds and algorithms (about 4 MB, all touched
    // up front); a level keeps a few dozen pairs in contact, and past the pool it allocates.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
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
