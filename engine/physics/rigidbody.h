// Rigid body: makes its object (and the colliders on it and below it) a simulated body.
// The fields are the truth for scripts and scene files: a change to mass, kinematic flag, gravity,
// freezes, velocity or to the Transform takes effect at the next fixed step; after each step the
// world writes the simulated pose back to the Transform and the velocities back to the fields.
// A kinematic body moves only with its Transform and pushes dynamic bodies.
// Depends on core and physics.h.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
struct BodySlot;

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    bool continuousCollision = false;  // swept tests for fast small bodies
    Vec3 centerOfMass{};               // local offset of the centre of mass
    Vec3 velocity{};                   // world, m/s
    Vec3 angularVelocity{};            // world, rad/s

    // Forces of one step (Force, Acceleration) or at once (Impulse, VelocityChange); applied at
    // the next fixed step.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // Puts the body there at the next step (kinematic bodies sweep, dynamic ones teleport).
    void movePosition(Vec3 worldPosition);
    void moveRotation(Quat worldRotation);
    Vec3 getPointVelocity(Vec3 worldPoint) const;
    Vec3 worldCenterOfMass() const;
    void wakeUp();
    void sleep();
    bool isSleeping() const;

    // For vehicle packages: the Bullet body, built on demand (null while the object has no
    // world or no finite pose). Valid until the next fixed step or scene load; check each step.
    btRigidBody* nativeBody();
    PhysicsWorld* world() const { return world_.value; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    struct Pending {
        Vec3 force{}, torque{}, impulse{}, angularImpulse{};
        std::vector<std::pair<Vec3, Vec3>> forcesAt, impulsesAt;  // (force, world point)
        bool wake = false, sleep = false;
    };
    NotCopied<PhysicsWorld*> world_;
    NotCopied<BodySlot*> slot_;
    NotCopied<Pending> pending_;
};

}  // namespace engine
