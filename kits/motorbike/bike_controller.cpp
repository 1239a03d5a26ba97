// The motorbike: raycast wheels in line, the balance and lean controller, wheelies, crash
// detection, input gathering from the screen controls and the follow camera, wheel visuals.
// Depends on Bullet, engine/core, engine/physics, engine/time, engine/platform/log.h, kits/vehicle,
// bike_camera.h, bike_rider.h.
#include "kits/motorbike/bike_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/motorbike/bike_rider.h"
#include "kits/vehicle/body_checks.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"
#include "kits/vehicle/wheel_raycaster.h"

namespace kits {

using engine::RadToDeg;
using engine::Vec3;

namespace {

// What build() captured about one wheel. Its index in the list is also its index in the Bullet
// vehicle, which FixedUpdate and LateUpdate rely on. `part` stays empty for a default wheel, and
// `mount` is the top of the suspension measured from the centre of mass.
struct BikeWheel {
    engine::Ref<CarWheel> part;
    Vec3 mount{};
    Vec3 restLocal{};
    engine::Quat restRotation{};
    float radius = 0.32f, rest = 0.2f;
    bool steer = false, power = false;
};

// Inertia about an axis from the body's world inverse inertia.
float inertiaAbout(const btRigidBody* b, const btVector3& axis) {
    // For a unit axis this is the angular acceleration per unit of torque; its reciprocal lets the
    // controllers below work in accelerations. A body that cannot turn about the axis gives 0,
    // hence no torque.
    btScalar inv = axis.dot(b->getInvInertiaTensorWorld() * axis);
    return inv > 1e-9f ? 1.0f / inv : 0.0f;
}

}  // namespace

// The Bullet side of the bike, thrown away and rebuilt as a whole when it no longer fits the body.
// The vehicle points at the raycaster, so it is declared after it and destroyed first. `inWorld`
// must follow each addAction and removeAction.
struct BikeController::Native {
    engine::PhysicsWorld* world = nullptr;
    btRigidBody* body = nullptr;
    Vec3 com{};
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<BikeWheel> wheels;
    float wheelbase = 0;
    bool inWorld = false;
    ~Native() {
        // The world may already be gone when the engine is torn down.
        if (inWorld && world && vehicle && engine::PhysicsWorld::existing() == world) world->removeAction(vehicle.get());
    }
};

// Copies the settings and inputs only. State, timers, crash handlers and the Bullet objects start
// fresh, so a copy of a crashed bike is not crashed and builds its own vehicle.
BikeController::BikeController(const BikeController& o)
    : engine::Behaviour(o),
      readControls(o.readControls),
      throttleInput(o.throttleInput),
      brakeInput(o.brakeInput),
      steerInput(o.steerInput),
      boostInput(o.boostInput),
      engineForce(o.engineForce),
      brakeForce(o.brakeForce),
      maxSpeed(o.maxSpeed),
      reverseSpeed(o.reverseSpeed),
      maxSteerAngle(o.maxSteerAngle),
      highSpeedSteerAngle(o.highSpeedSteerAngle),
      maxLean(o.maxLean),
      balanceStiffness(o.balanceStiffness),
      balanceDamping(o.balanceDamping),
      wheelieAngle(o.wheelieAngle),
      wheelieSpeed(o.wheelieSpeed),
      crashAngle(o.crashAngle),
      crashImpactSpeed(o.crashImpactSpeed),
      airLean(o.airLean),
      airStiffness(o.airStiffness),
      airDamping(o.airDamping) {}

BikeController::~BikeController() = default;

// Dropping the Bullet side takes the vehicle out of the world; the next FixedUpdate finds it empty
// and builds again.
void BikeController::OnDisable() { native_.value.reset(); }

// Collects the CarWheel parts, fills in what is missing and sets up the raycast vehicle. Returns
// false while the rigid body has no native body, leaving `native_` empty so that FixedUpdate tries
// again on its next step.
bool BikeController::build() {
    auto* rb = getComponent<engine::Rigidbody>();
    if (!rb) {
        engine::Log::error("BikeController on \"" + pathOf(this) + "\": no rigid body; adding one of 200 kg");
        rb = gameObject()->addComponent<engine::Rigidbody>();
        rb->mass = 200;
    }
    checkMass(rb, "BikeController", 200);
    btRigidBody* body = rb->nativeBody();
    if (!body) return false;
    auto n = std::make_shared<Native>();
    n->world = rb->world();
    n->body = body;
    n->com = rb->centerOfMass;
    std::vector<CarWheel*> parts;
    gameObject()->getComponentsInChildren<CarWheel>(parts);
    for (CarWheel* p : parts) {
        BikeWheel w;
        w.part = p;
        engine::Pose rel;
        Vec3 scl;
        engine::relativePoseOf(p->transform(), transform(), rel, scl);
        w.restLocal = rel.position;
        w.restRotation = p->transform().localRotation;
        w.radius = std::isfinite(p->radius) && p->radius > 0 ? p->radius : 0.32f;
        w.rest = std::isfinite(p->suspensionRestLength) && p->suspensionRestLength > 0 ? p->suspensionRestLength : 0.2f;
        w.steer = p->steer;
        w.power = p->power;
        // The suspension hangs down from the mount, so the mount lies one rest length above the
        // wheel, then moves into the body frame, whose origin is the centre of mass. A wheel at
        // height 0.32 with rest 0.2 and centre of mass at 0.4 gets 0.12.
        w.mount = rel.position + Vec3{0, w.rest, 0} - n->com;
        if (!w.mount.isFinite()) continue;
        n->wheels.push_back(w);
    }
    // A single usable wheel is dropped too: both defaults replace it, front at z 0.75 and rear at
    // -0.7. They have no part, so LateUpdate moves nothing for them.
    if (n->wheels.size() < 2) {
        engine::Log::error("BikeController on \"" + pathOf(this) + "\": needs a front and a rear wheel, found " +
                           std::to_string(n->wheels.size()) + "; using two default wheels");
        n->wheels.clear();
        for (int i = 0; i < 2; ++i) {
            BikeWheel w;
            w.steer = i == 0;
            w.power = i == 1;
            w.mount = Vec3{0, w.rest, i == 0 ? 0.75f : -0.7f} - n->com;
            n->wheels.push_back(w);
        }
    }
    // Without any marked wheel the last found drives and the first steers, so here the order of
    // the children matters.
    if (std::none_of(n->wheels.begin(), n->wheels.end(), [](const BikeWheel& w) { return w.power; })) n->wheels.back().power = true;
    if (std::none_of(n->wheels.begin(), n->wheels.end(), [](const BikeWheel& w) { return w.steer; })) n->wheels.front().steer = true;
    // The span between the foremost and rearmost mounts, whatever the list order; the steering
    // limit in FixedUpdate needs it.
    float zMin = n->wheels[0].mount.z, zMax = zMin;
    for (auto& w : n->wheels) zMin = std::min(zMin, w.mount.z), zMax = std::max(zMax, w.mount.z);
    n->wheelbase = zMax - zMin;
    n->raycaster = std::make_unique<WheelRaycaster>();
    n->raycaster->world = n->world;
    n->raycaster->chassis = body;
    n->vehicle = std::make_unique<btRaycastVehicle>(n->tuning, body, n->raycaster.get());
    // Axis indices: x is right, y is up, z is forward, matching the basis columns FixedUpdate
    // reads.
    n->vehicle->setCoordinateSystem(0, 1, 2);
    float mass = rb->mass > 0 ? rb->mass : 1;
    for (std::size_t i = 0; i < n->wheels.size(); ++i) {
        const BikeWheel& w = n->wheels[i];
        CarWheel* p = w.part.get();
        btWheelInfo& info = n->vehicle->addWheel(engine::toBt(w.mount), btVector3(0, -1, 0), btVector3(-1, 0, 0), w.rest,
                                                 w.radius, n->tuning, w.steer);
        float k = p && p->suspensionStiffness > 0 ? p->suspensionStiffness : 35;
        float d = p && p->suspensionDamping > 0 ? p->suspensionDamping : 0.4f;
        info.m_suspensionStiffness = k;
        // Damping is a share of the critical value 2 * sqrt(k). With k 35 and d 0.4, compression
        // gets about 4.7 and rebound, 1.6 times stronger, about 7.6; rebound is capped at
        // critical.
        info.m_wheelsDampingCompression = d * 2.0f * std::sqrt(k);
        info.m_wheelsDampingRelaxation = std::min(1.0f, d * 1.6f) * 2.0f * std::sqrt(k);
        info.m_frictionSlip = p && p->frictionSlip > 0 ? p->frictionSlip : 2.0f;
        info.m_rollInfluence = 0;  // the balance controller owns the lean
        // Bullet wants centimetres here: 150 times the rest length in metres is one and a half
        // rest lengths, 30 cm for 0.2.
        info.m_maxSuspensionTravelCm = w.rest * 150.0f;
        info.m_maxSuspensionForce = mass * 9.81f * 8.0f;
    }
    // A sleeping body would ignore the engine force, so the bike must not fall asleep at a
    // standstill.
    body->setActivationState(DISABLE_DEACTIVATION);
    native_.value = n;
    // A kinematic body gets its vehicle but no action; FixedUpdate adds it once the body turns
    // dynamic.
    if (!rb->isKinematic) {
        n->world->addAction(n->vehicle.get(), rb);
        n->inWorld = true;
    }
    return true;
}

// Overwrites all four input fields on each call, so values a script writes last only while
// `readControls` is off. Steering adds up buttons, wheel and camera, and is clamped only after the
// sum.
void BikeController::readInputs() {
    holdBrake_ = 0;
    float gas = ScreenControls::value(DriveControl::Gas);
    float brake = ScreenControls::value(DriveControl::Brake);
    float steer = ScreenControls::value(DriveControl::Right) - ScreenControls::value(DriveControl::Left);
    VehicleSettings* s = VehicleSettings::get();
    if (s && s->useSteeringWheelForSteering) steer += ScreenControls::steeringWheel();
    if (BikeCamera* cam = BikeCamera::forTarget(gameObject())) {
        steer += finiteOr(cam->steer, 0);
        // A value of -0.6 becomes a hold brake of 0.6, kept apart from `brakeInput`; 0.5 raises
        // the gas to at least 0.5 without lowering a stronger pedal.
        float back = finiteOr(cam->backwardAcceleration, 0);
        // The camera's brake stops the bike but never backs it up.
        if (back < 0) holdBrake_ = std::min(1.0f, -back);
        else gas = std::max(gas, back);
    }
    throttleInput = gas;
    brakeInput = brake;
    steerInput = std::clamp(steer, -1.0f, 1.0f);
    // A control value up to 0.4 means no boost; 0.6 gives 1.5 and 1 gives 2.5.
    boostInput = std::clamp(ScreenControls::value(DriveControl::Boost) * 2.5f, 1.0f, 2.5f);
}

// One physics step: make sure the vehicle matches the body, measure speed, lean and pitch, turn
// inputs into wheel forces, then detect a crash, and last apply the air, balance or wheelie
// torques. The torques use the lean and pitch measured in this same step, so the order matters.
void BikeController::FixedUpdate() {
    auto* rb = getComponent<engine::Rigidbody>();
    checkMass(rb, "BikeController", 200);
    btRigidBody* body = rb ? rb->nativeBody() : nullptr;
    auto& n = native_.value;
    // The mounts are relative to the centre of mass and the vehicle holds the body's pointer, so a
    // change in either, or an action the world has lost, calls for a rebuild.
    if (!n || !body || n->body != body || !(rb->centerOfMass == n->com) ||
        (n->inWorld && !n->world->hasAction(n->vehicle.get()))) {
        // Released first, so the old vehicle leaves the world before the new one enters.
        n.reset();
        if (!build()) return;
        // Fetched again because build() may have just added the rigid body.
        rb = getComponent<engine::Rigidbody>();
        body = rb->nativeBody();
    }
    if (!n || !body) return;
    btRaycastVehicle& v = *n->vehicle;
    if (rb->isKinematic) {
        if (n->inWorld) n->world->removeAction(&v);
        n->inWorld = false;
        speed = 0;
        return;
    }
    if (!n->inWorld) {
        n->world->addAction(&v, rb);
        n->inWorld = true;
    }
    if (readControls) readInputs();
    else holdBrake_ = 0;
    float dt = engine::Time::fixedDeltaTime();
    const btTransform& t = body->getWorldTransform();
    btVector3 right = t.getBasis().getColumn(0), up = t.getBasis().getColumn(1), fwd = t.getBasis().getColumn(2);
    btVector3 worldUp(0, 1, 0);
    float vel = body->getLinearVelocity().dot(fwd);
    speed = vel * 3.6f;
    // A level right vector, so lean is measured against the horizon even on a slope. With the nose
    // straight up or down the product vanishes and the body's own right stands in.
    btVector3 flatRight = worldUp.cross(fwd);
    if (flatRight.length2() < 1e-6f) flatRight = right;
    flatRight.normalize();
    lean = std::atan2(up.dot(flatRight), up.dot(worldUp)) * RadToDeg;
    pitch = std::asin(std::clamp(static_cast<float>(fwd.dot(worldUp)), -1.0f, 1.0f)) * RadToDeg;

    // Clamped here as well, since scripts can write the fields directly; a non-finite input falls
    // back to its neutral value.
    float throttle = std::clamp(finiteOr(throttleInput, 0), 0.0f, 1.0f);
    float brake = std::clamp(finiteOr(brakeInput, 0), 0.0f, 1.0f);
    float steer = std::clamp(finiteOr(steerInput, 0), -1.0f, 1.0f);
    float boost = std::clamp(finiteOr(boostInput, 1), 1.0f, 2.5f);
    if (crashed) throttle = steer = 0, brake = 1;

    // The brake selects reverse only once the bike has nearly stopped: held from 30 km/h it first
    // slows the bike below 1.5 km/h, then backs up. Throttle returns to forward in the same way.
    if (!crashed) {
        if (direction > 0 && brake > 0.1f && speed < 1.5f && throttle < 0.1f) direction = -1;
        else if (direction < 0 && throttle > 0.1f && speed > -1.5f) direction = 1;
    }
    // In reverse the two pedals swap roles: the brake drives and the throttle brakes.
    float drive = direction > 0 ? throttle : brake;
    float pedal = direction > 0 ? brake : throttle;
    // Applied after the direction is chosen, so the camera's brake cannot select reverse.
    if (holdBrake_ > 0) {
        drive *= 1.0f - holdBrake_;
        pedal = std::max(pedal, holdBrake_);
    }
    if (crashed) drive = 0, pedal = 1;
    // Full boost of 2.5 raises a top speed of 120 to 165 km/h; reverse ignores boost here.
    float top = direction > 0 ? maxSpeed * (1.0f + 0.25f * (boost - 1.0f)) : reverseSpeed;
    float along = std::fabs(speed);
    float force = 0;
    if (drive > 0 && along < top && top > 0) {
        // The fourth power keeps the pull strong until late: at half the top speed about 94% is
        // left, at the top nothing.
        float k = along / top;
        force = drive * engineForce * boost * (1.0f - k * k * k * k) * static_cast<float>(direction);
    }
    // Steering narrows with speed, and never asks for a turn tighter than the bike can lean into.
    float lockDeg = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * std::clamp(along / std::max(1.0f, maxSpeed), 0.0f, 1.0f);
    // A turn at lean a has lateral acceleration g * tan(a), which gives a steering angle of atan(g
    // * tan(a) * wheelbase / v^2). At 10 m/s, lean 40 and wheelbase 1.45 that is about 6.8
    // degrees, well below the speed-based 23.6. Slow speeds skip it, as the division would grow
    // without bound.
    float ms = along / 3.6f;
    if (ms > 1.0f && n->wheelbase > 0.1f) {
        float grip = std::atan(9.81f * std::tan(std::clamp(maxLean, 1.0f, 70.0f) / RadToDeg) * n->wheelbase / (ms * ms)) * RadToDeg;
        lockDeg = std::min(lockDeg, grip);
    }
    float lock = steer * lockDeg;
    // The bars turn at no more than 160 degrees per second, 3.2 degrees in a step of 0.02 s.
    steerAngle = engine::moveTowards(steerAngle, lock, 160.0f * dt);
    float g = 9.81f * rb->mass;
    int nw = v.getNumWheels();
    bool rearDown = false, anyDown = false;
    for (int i = 0; i < nw; ++i) {
        const BikeWheel& w = n->wheels[static_cast<std::size_t>(i)];
        // Bullet takes the brake as an impulse, hence the dt. The 1.5% of the weight is rolling
        // resistance: a coasting 200 kg bike on two wheels gets about 0.29 N s per wheel in a 0.02
        // s step.
        float impulse = (pedal * brakeForce + 0.015f * g) / static_cast<float>(nw) * dt;
        // Braking wins over driving: a pedal of 0.01 or more cuts the engine, and a wheel gets
        // either force or brake.
        float f = w.power && pedal < 0.01f ? force : 0.0f;
        v.applyEngineForce(f, i);
        v.setBrake(f == 0 ? impulse : 0, i);
        if (w.steer) v.setSteeringValue(steerAngle / RadToDeg, i);
        bool down = v.getWheelInfo(i).m_raycastInfo.m_isInContact;
        anyDown = anyDown || down;
        if (w.power) rearDown = rearDown || down;
    }
    grounded = anyDown;

    // Crash: fallen over or upside down for a moment.
    bool fallen = std::fabs(lean) > crashAngle || std::fabs(pitch) > crashAngle || up.dot(worldUp) < 0;
    // One step back within the limits clears the timer, so a brief extreme tilt does not crash the
    // bike.
    fallenFor_ = fallen ? fallenFor_ + dt : 0;
    if (!crashed && fallenFor_ > 0.3f) Crash();
    // The wheel brakes set above stay in force; only the torques that would hold the bike up are
    // left out.
    if (crashed) return;

    // In the air (past the bumps of a rough road): the air control.
    airborneFor_ = anyDown ? 0.0f : airborneFor_ + dt;
    if (airborneFor_ > 0.08f && std::fabs(lean) < 60.0f) airControl(steer, brake);

    // Balance, while on the ground and not already falling: hold the lean the turn needs.
    btVector3 w = body->getAngularVelocity();
    // Past 60 degrees of lean the controller lets the bike fall, which leads to the crash check at
    // the default `crashAngle` of 75.
    if (!anyDown || std::fabs(lean) > 60.0f) return;
    // The lean that balances the turn being driven (lateral acceleration over gravity). The turn
    // rate leaves out the roll rate: pitched on a slope, that would feed the lean back into itself.
    float lateral = static_cast<float>(body->getLinearVelocity().dot(fwd) * (w - fwd * w.dot(fwd)).dot(worldUp));
    // Leaning by atan(a / g) lets gravity balance the turn: 5 m/s^2 asks for about 27 degrees, to
    // the right in a right turn.
    float leanTarget = std::clamp(std::atan(lateral / 9.81f) * RadToDeg, -maxLean, maxLean);
    // A positive turn about the forward axis tips the bike left, while lean counts right as
    // positive, hence the minus here and in the torque.
    float leanRate = -static_cast<float>(w.dot(fwd)) * RadToDeg;
    // A spring and damper in angular acceleration: 10 degrees off target gives about 52 rad/s^2 at
    // stiffness 300. Damping 35 is close to critical, 2 * sqrt(300), so the lean settles without
    // swinging. Multiplying by the inertia makes the response independent of the mass.
    float acc = balanceStiffness * (leanTarget - lean) / RadToDeg - balanceDamping * leanRate / RadToDeg;
    body->applyTorque(-fwd * (acc * inertiaAbout(body, fwd)));

    // Wheelie: the throttle lifts the front at low speed while the rear wheel drives.
    if (direction > 0 && throttle > 0.05f && along < wheelieSpeed && rearDown) {
        // Half throttle aims for 11 degrees at the default 22. The torque may push the nose down
        // only while it is more than 1 degree up, so it does not press a grounded front wheel into
        // the road.
        float target = throttle * wheelieAngle;
        float pitchRate = -static_cast<float>(w.dot(right)) * RadToDeg;
        float pa = 40.0f * (target - pitch) / RadToDeg - 9.0f * pitchRate / RadToDeg;
        if (pitch > 1.0f || pa > 0) body->applyTorque(-right * (pa * inertiaAbout(body, right)));
    }
}

// Needs `native_` set and the lean and pitch of this step, which FixedUpdate provides before
// calling. It steers pitch towards the slope below plus the rider's lean, and roll towards level.
void BikeController::airControl(float steer, float brake) {
    btRigidBody* body = native_.value->body;
    const btTransform& t = body->getWorldTransform();
    btVector3 right = t.getBasis().getColumn(0), fwd = t.getBasis().getColumn(2);
    // The slope of the ground below along the heading: the attitude to land in.
    Vec3 flat = Vec3{fwd.x(), 0, fwd.z()}.normalized();
    float groundPitch = 0;
    // The world as the last step left it (a query that first pushed the scene's poses would move
    // bodies between steps).
    btVector3 from = t.getOrigin(), point, normalBt;
    float fraction = 1;
    // Looks 40 down and leaves out the bike's own body. With no hit the ground counts as level.
    if (native_.value->world->rayTestSolid(from, from - btVector3(0, 40, 0), body, point, normalBt, fraction, nullptr)) {
        // Wheels off the ground but the ground right there: lying on its side, not flying.
        if (fraction * 40 < 0.8f) return;
        Vec3 normal = engine::fromBt(normalBt).normalized();
        // The heading laid onto the ground plane: its rise gives the slope, so flying towards a 20
        // degree climb yields a pitch of 20. A bike pointing straight up has no heading and keeps
        // 0.
        Vec3 along = flat - normal * dot(normal, flat);
        if (flat.sqrLength() > 0.5f && along.sqrLength() > 1e-4f)
            groundPitch = std::asin(std::clamp(along.normalized().y, -1.0f, 1.0f)) * RadToDeg;
    }
    // Left (or the brake) leans back, nose up; right leans forward.
    float back = std::clamp(brake - steer, -1.0f, 1.0f);
    // Over a 10 degree climb, full left with `airLean` 30 aims for 40; steep ground cannot push
    // the target past 60.
    float target = std::clamp(groundPitch + back * airLean, -60.0f, 60.0f);
    btVector3 w = body->getAngularVelocity();
    float pitchRate = -static_cast<float>(w.dot(right)) * RadToDeg;
    float pa = airStiffness * (target - pitch) / RadToDeg - airDamping * pitchRate / RadToDeg;
    body->applyTorque(-right * (pa * inertiaAbout(body, right)));
    // Upright: no roll to land on.
    float leanRate = -static_cast<float>(w.dot(fwd)) * RadToDeg;
    // The same spring and damper as for pitch, with a lean of 0 as its target.
    float ra = airStiffness * (0 - lean) / RadToDeg - airDamping * leanRate / RadToDeg;
    body->applyTorque(-fwd * (ra * inertiaAbout(body, fwd)));
}

// Compares the whole relative speed, not just the part along the contact, so a fast glancing hit
// counts too.
void BikeController::OnCollisionEnter(engine::Collision& c) {
    if (crashed) return;
    if (c.relativeVelocity.length() >= crashImpactSpeed) Crash();
}

// The flag goes up before riders and handlers run, so a call back into Crash() returns at once and
// each crash is reported once until ResetBike().
void BikeController::Crash() {
    if (crashed) return;
    crashed = true;
    std::vector<BikeRider*> riders;
    gameObject()->getComponentsInChildren<BikeRider>(riders, true);
    for (BikeRider* r : riders) r->Crash();
    // A handler may change the list or destroy the bike: the loop walks a copy and stops as soon
    // as the bike is gone.
    engine::Ref<engine::Component> self(this);
    auto handlers = onCrashed;
    for (auto& h : handlers) {
        if (!self) return;
        h(*this);
    }
}

// Keeps the heading but drops pitch and lean, lifts the bike by 0.3 to clear the ground and stops
// its motion. A bike pointing straight up has no heading and faces world forward. Thrown riders
// are not put back.
void BikeController::ResetBike() {
    crashed = false;
    fallenFor_ = 0;
    direction = 1;
    engine::Vec3 f = transform().forward();
    Vec3 flat = Vec3{f.x, 0, f.z}.normalized();
    if (flat.sqrLength() < 1e-6f) flat = Vec3::forward();
    transform().setRotation(engine::Quat::lookRotation(flat));
    transform().setPosition(transform().position() + Vec3{0, 0.3f, 0});
    if (auto* rb = getComponent<engine::Rigidbody>()) {
        rb->velocity = {};
        rb->angularVelocity = {};
    }
}

// Places the visible wheels from the vehicle's last state and passes each its ground contact; it
// feeds nothing back into the physics.
void BikeController::LateUpdate() {
    auto& n = native_.value;
    if (!n || !n->vehicle) return;
    engine::Pose bike;
    Vec3 scl;
    engine::worldPoseOf(transform(), bike, scl);
    btRaycastVehicle& v = *n->vehicle;
    for (int i = 0; i < v.getNumWheels(); ++i) {
        const BikeWheel& w = n->wheels[static_cast<std::size_t>(i)];
        CarWheel* part = w.part.get();
        if (!part) continue;
        const btWheelInfo& info = v.getWheelInfo(i);
        part->grounded = info.m_raycastInfo.m_isInContact;
        // Undoes the mount calculation in build(): 0.12 + 0.4 - 0.2 returns the wheel to 0.32, and
        // a compressed spring puts it higher.
        Vec3 center = w.mount + n->com - Vec3{0, info.m_raycastInfo.m_suspensionLength, 0};
        // Read from the right: rest pose, spin about the axle, then steering. Steering has to come
        // last so that the axle turns with the bars.
        engine::Quat local = engine::Quat::angleAxis(w.steer ? steerAngle : 0.0f, Vec3::up()) *
                             engine::Quat::angleAxis(info.m_rotation * RadToDeg, Vec3::right()) * w.restRotation;
        part->transform().setPosition(bike.position + bike.rotation * center);
        part->transform().setRotation(bike.rotation * local);
    }
}

// State such as `speed` and `crashed` is registered beside the settings; the crash handlers are
// not, so they must be attached in code.
ZV_TYPE(BikeController, engine::Behaviour) {
    t.field("readControls", &BikeController::readControls);
    t.field("throttleInput", &BikeController::throttleInput);
    t.field("brakeInput", &BikeController::brakeInput);
    t.field("steerInput", &BikeController::steerInput);
    t.field("boostInput", &BikeController::boostInput);
    t.field("engineForce", &BikeController::engineForce);
    t.field("brakeForce", &BikeController::brakeForce);
    t.field("maxSpeed", &BikeController::maxSpeed);
    t.field("reverseSpeed", &BikeController::reverseSpeed);
    t.field("maxSteerAngle", &BikeController::maxSteerAngle);
    t.field("highSpeedSteerAngle", &BikeController::highSpeedSteerAngle);
    t.field("maxLean", &BikeController::maxLean);
    t.field("balanceStiffness", &BikeController::balanceStiffness);
    t.field("balanceDamping", &BikeController::balanceDamping);
    t.field("wheelieAngle", &BikeController::wheelieAngle);
    t.field("wheelieSpeed", &BikeController::wheelieSpeed);
    t.field("crashAngle", &BikeController::crashAngle);
    t.field("crashImpactSpeed", &BikeController::crashImpactSpeed);
    t.field("airLean", &BikeController::airLean);
    t.field("airStiffness", &BikeController::airStiffness);
    t.field("airDamping", &BikeController::airDamping);
    t.field("speed", &BikeController::speed);
    t.field("direction", &BikeController::direction);
    t.field("lean", &BikeController::lean);
    t.field("pitch", &BikeController::pitch);
    t.field("steerAngle", &BikeController::steerAngle);
    t.field("grounded", &BikeController::grounded);
    t.field("crashed", &BikeController::crashed);
    t.op("Crash", &BikeController::Crash);
    t.op("ResetBike", &BikeController::ResetBike);
}

}  // namespace kits
