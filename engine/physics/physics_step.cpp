// The fixed step of the physics world (see physics_world.h): Transform moves pushed to Bullet,
// one Bullet step, dynamic bodies written back, then contacts (physics_contacts.cpp).
// Depends on Bullet, core (objects), platform/log.
#include "engine/physics/physics_world_parts.h"

#include <cmath>

#include "engine/platform/log.h"

namespace engine {

using namespace physics_detail;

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

}  // namespace engine
