// Wheel rays for the kits' Bullet raycast vehicles: they hit solid colliders, never triggers nor
// the vehicle itself. Bullet's vehicle wants a rigid body under each wheel, so static ground
// stands in as one fixed body.
// Depends on Bullet, engine/physics/physics_world.h.
#pragma once
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/physics/physics_world.h"

namespace kits {

struct WheelRaycaster : btVehicleRaycaster {
    engine::PhysicsWorld* world = nullptr;
    const btCollisionObject* chassis = nullptr;
    btRigidBody fixed{0, nullptr, nullptr};
    const btCollisionObject* lastHit = nullptr;
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        btVector3 p, n;
        float f = 1;
        const btCollisionObject* o = nullptr;
        lastHit = nullptr;
        if (!world->rayTestSolid(from, to, chassis, p, n, f, &o)) return nullptr;
        lastHit = o;
        result.m_hitPointInWorld = p;
        result.m_hitNormalInWorld = n.length2() > 0 ? n.normalized() : btVector3(0, 1, 0);
        result.m_distFraction = f;
        const btRigidBody* rb = btRigidBody::upcast(o);
        return rb ? const_cast<btRigidBody*>(rb) : &fixed;
    }
};

}  // namespace kits
