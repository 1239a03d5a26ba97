// Navigation agent: straight-line moves over the ground with acceleration, arrival and turning.
// Depends on engine/core, engine/physics, engine/time, engine/platform/log.h.
#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace engine {

// Steers an object along a straight line in x-z, one step per Update. A new target arrives through
// setDestination(), its text form or a direct write to the field, and each sets hasPath. Update
// then picks a speed, steps, fits the height to the ground, turns the object and refreshes
// velocity and remainingDistance for readers. hasPath stays set after arrival, so an agent moved
// out of range sets off again; resetPath() ends the trip.
bool NavMeshAgent::setDestination(Vec3 target) {
    if (!target.isFinite()) {
        Log::error("NavMeshAgent on \"" + (gameObject() ? gameObject()->path() : std::string("?")) +
                   "\": a destination that is not a number is ignored");
        return false;
    }
    destination = target;
    // Recording the target here keeps Update from taking it for a direct write to the field.
    applied_ = target;
    appliedOnce_ = true;
    hasPath = true;
    return true;
}

void NavMeshAgent::resetPath() {
    hasPath = false;
    velocity = {};
    currentSpeed_ = 0;
    remainingDistance = 0;
}

void NavMeshAgent::SetDestinationText(const std::string& text) {
    std::istringstream in(text);
    Vec3 v;
    // Needs three readable numbers; on failure the current destination stays, and text after the
    // third number is ignored.
    if (!(in >> v.x >> v.y >> v.z)) {
        Log::error("NavMeshAgent.SetDestination: expected \"x y z\", got \"" + text + "\"");
        return;
    }
    setDestination(v);
}

void NavMeshAgent::Update() {
    // A destination written straight into the field counts as a new way to go.
    if (!appliedOnce_ || !(destination == applied_)) {
        // On the first Update a destination still at zero counts as never set, so a new agent does
        // not walk to the origin. setDestination() can still send it there, because it sets
        // appliedOnce_.
        bool fresh = appliedOnce_ || !(destination == Vec3{});
        appliedOnce_ = true;
        applied_ = destination;
        if (fresh && destination.isFinite()) hasPath = true;
    }
    if (!hasPath) return;
    float dt = Time::deltaTime();
    Transform& t = transform();
    Vec3 pos = t.position();
    Vec3 to = destination - pos;
    Vec3 flat{to.x, 0, to.z};
    float dist = flat.length();
    remainingDistance = dist;
    // The 1e-3 floor also keeps the later division by dist away from zero when stoppingDistance is
    // 0.
    if (dist <= std::max(stoppingDistance, 1e-3f)) {
        velocity = {};
        currentSpeed_ = 0;
        remainingDistance = dist;
        return;
    }
    if (isStopped || dt <= 0) {
        // currentSpeed_ is kept, so a resumed agent continues from its earlier speed.
        velocity = {};
        return;
    }
    float acc = acceleration > 0 ? acceleration : 1e6f;
    float top = std::max(0.0f, speed);
    // Slow down in time to stop at the destination.
    float brakeTo = std::sqrt(2.0f * acc * std::max(0.0f, dist - stoppingDistance));
    // Braking speed is sqrt(2 * acc * distance left). With acceleration 8, 1 unit left allows 4,
    // so the default speed of 3.5 still rules; 0.25 left allows only 2.
    float want = std::min(top, brakeTo);
    currentSpeed_ = currentSpeed_ < want ? std::min(want, currentSpeed_ + acc * dt) : std::max(want, currentSpeed_ - acc * dt);
    // The cap stops a long frame from carrying the agent past the stopping point.
    float step = std::min(currentSpeed_ * dt, dist - stoppingDistance);
    if (step < 0) step = 0;
    Vec3 dir = flat / dist;
    Vec3 next = pos + dir * step;
    if (followGround) {
        RaycastHit hit;
        // The ray starts 2 above the new position and is 50 long, so it finds ground down to 48
        // below. Without a hit the height stays as it was.
        if (Physics::raycast(next + Vec3{0, 2.0f, 0}, Vec3{0, -1, 0}, hit, 50.0f, false, nullptr, gameObject()))
            next.y = hit.point.y + baseOffset;
    }
    if (!next.isFinite()) return;
    velocity = dt > 0 ? (next - pos) / dt : Vec3{};
    t.setPosition(next);
    if (updateRotation && step > 0) {
        Quat want = Quat::lookRotation(dir);
        float angle = angleBetween(t.rotation(), want);
        float maxTurn = angularSpeed * dt;
        // Turns by at most maxTurn: at 120 degrees per second and dt 0.02 that is 2.4 degrees, so
        // a 90 degree turn uses a slerp fraction of about 0.027.
        t.setRotation(angle <= maxTurn || angle < 1e-3f ? want : Quat::slerp(t.rotation(), want, maxTurn / angle));
    }
    remainingDistance = std::max(0.0f, dist - step);
    if (remainingDistance <= stoppingDistance + 1e-4f) {
        currentSpeed_ = 0;
        velocity = {};
    }
}

ZV_TYPE(NavMeshAgent, Behaviour) {
    t.field("speed", &NavMeshAgent::speed);
    t.field("angularSpeed", &NavMeshAgent::angularSpeed);
    t.field("acceleration", &NavMeshAgent::acceleration);
    t.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.field("baseOffset", &NavMeshAgent::baseOffset);
    t.field("updateRotation", &NavMeshAgent::updateRotation);
    t.field("followGround", &NavMeshAgent::followGround);
    t.field("isStopped", &NavMeshAgent::isStopped);
    // Writes through this entry bypass setDestination(), which is why Update compares the field
    // with applied_.
    t.field("destination", &NavMeshAgent::destination);
    t.field("hasPath", &NavMeshAgent::hasPath);
    t.field("remainingDistance", &NavMeshAgent::remainingDistance);
    t.field("velocity", &NavMeshAgent::velocity);
    t.op("SetDestination", &NavMeshAgent::SetDestinationText);
    t.op("ResetPath", &NavMeshAgent::resetPath);
    t.op("Stop", &NavMeshAgent::Stop);
    t.op("Resume", &NavMeshAgent::Resume);
}

}  // namespace engine
