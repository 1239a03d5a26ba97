// Wheel rays for the kits' Bullet raycast vehicles: they hit solid colliders, never triggers nor
// the vehicle itself. Bullet's vehicle wants a rigid body under each wheel, so static ground
// stands in as one fixed body. Ground found just above a wheel's mount counts as a full bump.
// Depends on Bullet, engine/physics/physics_world.h.
#pragma once
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/physics/physics_world.h"

namespace kits {

struct WheelRaycaster : btVehicleRaycaster {
    static constexpr btScalar kMountReach = 0.5f;  // metres above the mount still taken for ground
    engine::PhysicsWorld* world = nullptr;
    const btCollisionObject* chassis = nullptr;
    btRigidBody fixed{0, nullptr, nullptr};
    const btCollisionObject* lastHit = nullptr;
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        btVector3 p, n;
        float f = 1;
        const btCollisionObject* o = nullptr;
        lastHit = nullptr;
        if (!world->rayTestSolid(from, to, chassis, p, n, f, &o)) {
            // A hard landing can leave the mount itself below the surface (the body resting on the
            // ground): look just above it too, so the spring pushes the wheel back out instead of
            // the ray starting under the ground and never touching it.
            btVector3 down = to - from;
            btScalar len = down.length();
            if (len < 1e-6f) return nullptr;
            btVector3 above = from - down * (kMountReach / len);
            if (!world->rayTestSolid(above, from, chassis, p, n, f, &o)) return nullptr;
            f = -(1 - f) * kMountReach / len;
        }
        lastHit = o;
        result.m_hitPointInWorld = p;
        result.m_hitNormalInWorld = n.length2() > 0 ? n.normalized() : btVector3(0, 1, 0);
        result.m_distFraction = f;
        const btRigidBody* rb = btRigidBody::upcast(o);
        return rb ? const_cast<btRigidBody*>(rb) : &fixed;
    }
};

}  // namespace kits
