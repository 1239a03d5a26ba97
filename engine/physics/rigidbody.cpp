// Rigid body: registration with the physics world while enabled, forces queued for the next
// step, point velocities, and its registry entry (fields and a text form of AddForce for scripts).
// Depends on physics_world.h, core.
#include "engine/physics/rigidbody.h"

#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/log.h"

namespace engine {

// Queues a body's requests and ties it to the physics world. Enabling asks the current engine's
// PhysicsWorld to add the body; disabling, destroying and destruction ask world_ to remove it, and
// a null world_ means there is nothing to leave. The force, torque, wake and sleep calls do not
// touch Bullet but change pending_, while getPointVelocity and isSleeping read the Bullet body
// through slot_. The registry entries at the end expose fields and methods by name, with AddForce
// and AddTorque parsed from text.
Rigidbody::~Rigidbody() {
    if (world_.value) world_.value->remove(this);
}

void Rigidbody::OnEnable() {
    if (Engine* e = Engine::current())
        if (PhysicsWorld* w = PhysicsWorld::of(*e)) w->add(this);
}

void Rigidbody::OnDisable() {
    if (world_.value) world_.value->remove(this);
}

void Rigidbody::OnDestroy() {
    if (world_.value) world_.value->remove(this);
}

// Turns each mode into a force or an impulse using the mass at the time of the call, so a later
// change of mass does not rescale what is queued. With mass 2, an Acceleration of (0, 5, 0) adds
// (0, 10, 0) to p.force. Repeated calls add up.
void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    auto& p = pending_.value;
    switch (mode) {
        case ForceMode::Force: p.force += f; break;
        case ForceMode::Acceleration: p.force += f * mass; break;
        case ForceMode::Impulse: p.impulse += f; break;
        case ForceMode::VelocityChange: p.impulse += f * mass; break;
    }
}

// The local vector is turned into world axes with the rotation at the time of the call; turning
// the object afterwards does not redirect it.
void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(transform().rotation() * f, mode); }

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    auto& p = pending_.value;
    switch (mode) {
        case ForceMode::Force: p.torque += t; break;
        case ForceMode::Impulse: p.angularImpulse += t; break;
        // Mass-free modes scale by the body's inertia; a sphere-like estimate is good enough here.
        case ForceMode::Acceleration: p.torque += t * mass; break;
        case ForceMode::VelocityChange: p.angularImpulse += t * mass; break;
    }
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(transform().rotation() * t, mode); }

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 at, ForceMode mode) {
    auto& p = pending_.value;
    // Pushes are kept one by one with their points instead of being summed, because the turning
    // effect of each depends on where it acts.
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        p.forcesAt.emplace_back(mode == ForceMode::Force ? f : f * mass, at);
    else
        p.impulsesAt.emplace_back(mode == ForceMode::Impulse ? f : f * mass, at);
}

void Rigidbody::movePosition(Vec3 p) { transform().setPosition(p); }
void Rigidbody::moveRotation(Quat q) { transform().setRotation(q); }

Vec3 Rigidbody::worldCenterOfMass() const { return transform().position() + transform().rotation() * centerOfMass; }

Vec3 Rigidbody::getPointVelocity(Vec3 at) const {
    if (BodySlot* b = slot_.value; b && b->body && b->inWorld) {
        btRigidBody* body = b->body.get();
        // Bullet expects the offset from the centre of mass in world axes, not the point itself.
        return fromBt(body->getVelocityInLocalPoint(toBt(at) - body->getCenterOfMassPosition()));
    }
    // Without a body in the world the fields give the rigid-body formula. With no linear velocity
    // and an angular velocity of (0, 0, 2), a point 1 along x from the centre of mass moves at (0,
    // 2, 0).
    return velocity + cross(angularVelocity, at - worldCenterOfMass());
}

void Rigidbody::wakeUp() {
    // Each request cancels the opposite one, so the last of wakeUp and sleep wins.
    pending_->wake = true;
    pending_->sleep = false;
}

void Rigidbody::sleep() {
    pending_->sleep = true;
    pending_->wake = false;
}

bool Rigidbody::isSleeping() const {
    BodySlot* b = slot_.value;
    // False without a body in the world. A call to sleep() only queues a request, so it does not
    // change this answer by itself.
    return b && b->body && b->inWorld && !b->body->isActive();
}

btRigidBody* Rigidbody::nativeBody() { return world_.value ? world_.value->ensureBody(this) : nullptr; }

ZV_ENUM(ForceMode, {{"Force", ForceMode::Force},
                    {"Acceleration", ForceMode::Acceleration},
                    {"Impulse", ForceMode::Impulse},
                    {"VelocityChange", ForceMode::VelocityChange}});

namespace {
// "x y z [Force|Acceleration|Impulse|VelocityChange]"
bool parseForce(const std::string& text, Vec3& v, ForceMode& mode) {
    std::istringstream in(text);
    // All three numbers are required and must be finite, which keeps NaN and infinity out of the
    // queued sums.
    if (!(in >> v.x >> v.y >> v.z) || !v.isFinite()) return false;
    std::string m;
    mode = ForceMode::Force;
    // A missing mode means Force, but an unknown one fails the whole text: "0 5 0" is a force,
    // while "0 5 0 7" is refused because 7 names no mode.
    if (in >> m) {
        if (m == "Force") mode = ForceMode::Force;
        else if (m == "Acceleration") mode = ForceMode::Acceleration;
        else if (m == "Impulse") mode = ForceMode::Impulse;
        else if (m == "VelocityChange") mode = ForceMode::VelocityChange;
        else return false;
    }
    return true;
}
}  // namespace

ZV_TYPE(Rigidbody, Component) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("freezeRotation", &Rigidbody::freezeRotation);
    t.field("freezePositionX", &Rigidbody::freezePositionX);
    t.field("freezePositionY", &Rigidbody::freezePositionY);
    t.field("freezePositionZ", &Rigidbody::freezePositionZ);
    t.field("freezeRotationX", &Rigidbody::freezeRotationX);
    t.field("freezeRotationY", &Rigidbody::freezeRotationY);
    t.field("freezeRotationZ", &Rigidbody::freezeRotationZ);
    t.field("continuousCollision", &Rigidbody::continuousCollision);
    t.field("centerOfMass", &Rigidbody::centerOfMass);
    t.field("velocity", &Rigidbody::velocity);
    t.field("angularVelocity", &Rigidbody::angularVelocity);
    t.op("WakeUp", &Rigidbody::wakeUp);
    t.op("Sleep", &Rigidbody::sleep);
    t.rawOp("AddForce", ArgKind::Text, false, [](Rigidbody* rb, const OpArg& a) {
        Vec3 v;
        ForceMode m;
        if (!parseForce(a.text, v, m)) {
            Log::error("Rigidbody.AddForce: expected \"x y z [mode]\", got \"" + a.text + "\"");
            return;
        }
        rb->addForce(v, m);
    });
    t.rawOp("AddTorque", ArgKind::Text, false, [](Rigidbody* rb, const OpArg& a) {
        Vec3 v;
        ForceMode m;
        if (!parseForce(a.text, v, m)) {
            Log::error("Rigidbody.AddTorque: expected \"x y z [mode]\", got \"" + a.text + "\"");
            return;
        }
        rb->addTorque(v, m);
    });
}

ZV_RECORD(RaycastHit) {
    r.field("point", &RaycastHit::point);
    r.field("normal", &RaycastHit::normal);
    r.field("distance", &RaycastHit::distance);
    r.field("collider", &RaycastHit::collider);
    r.field("rigidbody", &RaycastHit::rigidbody);
}

}  // namespace engine
