// The car on a Bullet raycast vehicle: wheel set-up from the CarWheel parts (or defaults), the
// per-step engine, brake, handbrake, steering and downforce, wheel visuals, and the spawn event.
// Depends on engine/core, engine/physics (physics_world.h for the Bullet body and world),
// engine/time, engine/platform/log.h.
#include "kits/vehicle/car_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "kits/vehicle/body_checks.h"
#include "kits/vehicle/wheel_raycaster.h"

namespace kits {

using engine::DegToRad;
using engine::Vec3;

namespace {

// Runs a car as a Bullet raycast vehicle. The first FixedUpdate with a usable body calls build(),
// which reads the wheels through collectWheels() and creates the Bullet objects held in Native;
// later steps turn the inputs into engine force, brake and steering for each wheel. LateUpdate
// then copies the simulated wheels back onto the visible parts. The wheel list and Bullet's wheels
// share one order, so an index means the same wheel in both. Subscribers to the spawn event are
// kept in one static list for all cars.
struct Subscriber {
    int token;
    CarController::SpawnHandler fn;
};
// Built on first use, so a subscription made during static initialisation of another file finds a
// ready list.
std::vector<Subscriber>& subscribers() {
    static std::vector<Subscriber> s;
    return s;
}
// Starts at 1, so a token variable left at 0 matches no subscriber.
int nextToken = 1;

}  // namespace

// The Bullet objects together with the body and world they were built for. The world and body
// pointers do not own anything. Members are destroyed in reverse order, so the vehicle goes before
// the raycaster it points to; keep that declaration order.
struct CarController::Native {
    engine::PhysicsWorld* world = nullptr;
    btRigidBody* body = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    Vec3 com{};
    bool inWorld = false;
    // Runs before the members are destroyed, so the world lets go of the vehicle while it still
    // exists.
    ~Native() {
        // The world may already be gone when the engine is torn down.
        if (inWorld && world && vehicle && engine::PhysicsWorld::existing() == world) world->removeAction(vehicle.get());
    }
};

// Copies the settings and inputs only. Speed, direction, wheels, the Bullet vehicle and the
// announced flag start afresh, so a copy builds its own vehicle and raises its own spawn event. A
// new setting must be added here too, or copies fall back to its default.
CarController::CarController(const CarController& o) : engine::Behaviour(o) {
    canControl = o.canControl;
    aiControlled = o.aiControlled;
    throttleInput = o.throttleInput;
    brakeInput = o.brakeInput;
    steerInput = o.steerInput;
    handbrakeInput = o.handbrakeInput;
    boostInput = o.boostInput;
    engineForce = o.engineForce;
    brakeForce = o.brakeForce;
    handbrakeForce = o.handbrakeForce;
    maxSpeed = o.maxSpeed;
    reverseSpeed = o.reverseSpeed;
    maxSteerAngle = o.maxSteerAngle;
    highSpeedSteerAngle = o.highSpeedSteerAngle;
    steerGrip = o.steerGrip;
    steerSpeed = o.steerSpeed;
    downforce = o.downforce;
    rollingResistance = o.rollingResistance;
}

CarController::~CarController() { teardown(); }

int CarController::subscribeSpawned(SpawnHandler handler) {
    int t = nextToken++;
    subscribers().push_back({t, std::move(handler)});
    return t;
}

// An unknown token, or one already removed, changes nothing.
void CarController::unsubscribeSpawned(int token) {
    std::erase_if(subscribers(), [token](const Subscriber& s) { return s.token == token; });
}

// The flag is set before the handlers run, so a handler that switches the car off and on does not
// announce it twice. The loop walks a copy of the list: handlers may subscribe or unsubscribe
// meanwhile, which takes effect from the next spawn. The loop stops once the reference to this car
// is empty, as after a handler destroys it.
void CarController::OnEnable() {
    if (announced_) return;
    announced_ = true;
    engine::Ref<engine::Component> self(this);
    auto list = subscribers();
    for (auto& s : list) {
        if (!self) return;
        s.fn(*this);
    }
}

// Drops the Bullet vehicle but keeps the wheel list, so the FixedUpdate after a new enable
// rebuilds from the wheel values read the first time.
void CarController::OnDisable() { teardown(); }

void CarController::teardown() { native_.value.reset(); }

void CarController::collectWheels() {
    auto& wheels = wheels_.value;
    wheels.clear();
    std::vector<CarWheel*> parts;
    gameObject()->getComponentsInChildren<CarWheel>(parts);
    auto* rb = getComponent<engine::Rigidbody>();
    Vec3 com = rb ? rb->centerOfMass : Vec3{};
    for (CarWheel* p : parts) {
        // The rest pose is taken once only. LateUpdate moves and spins the part afterwards, so a
        // later reading would take a steered, compressed pose for the rest position.
        if (!p->rest_.value.captured) {
            engine::Pose rel;
            Vec3 scl;
            engine::relativePoseOf(p->transform(), transform(), rel, scl);
            p->rest_.value = {true, rel.position, p->transform().localRotation};
        }
        Wheel w;
        w.part = p;
        // Keeps a finite value above zero; anything else, zero included, is logged and replaced by
        // the fallback.
        auto bad = [&](const char* what, float v, float fallback) {
            if (std::isfinite(v) && v > 0) return v;
            engine::Log::error("CarController on \"" + pathOf(this) + "\": wheel \"" + p->name() + "\" has " + what + " " +
                               std::to_string(v) + "; using " + std::to_string(fallback));
            return fallback;
        };
        w.radius = bad("radius", p->radius, 0.35f);
        w.rest = bad("suspension length", p->suspensionRestLength, 0.25f);
        w.stiffness = bad("suspension stiffness", p->suspensionStiffness, 30);
        w.damping = bad("suspension damping", p->suspensionDamping, 0.35f);
        w.slip = bad("grip", p->frictionSlip, 2.2f);
        // Zero is a valid roll influence, so this value is clamped instead of going through the
        // check above, and nothing is logged.
        w.roll = std::clamp(finiteOr(p->rollInfluence, 0.1f), 0.0f, 1.0f);
        w.steer = p->steer;
        w.power = p->power;
        w.handbrake = p->handbrake;
        // The suspension hangs down from the mount, so the mount lies one rest length above the
        // wheel's rest position. It is measured from the centre of mass, the origin of a Bullet
        // body. A rest height of 0.35 with length 0.25 and a centre of mass at 0.1 gives 0.35 +
        // 0.25 - 0.1 = 0.5.
        w.mount = p->rest_.value.position + Vec3{0, w.rest, 0} - com;
        // One such mount would spread through the simulation to the whole body. If every wheel is
        // dropped here, the default wheels below take over.
        if (!w.mount.isFinite()) {
            engine::Log::error("CarController on \"" + pathOf(this) + "\": wheel \"" + p->name() +
                               "\" has a position that is not a number; it is left out");
            continue;
        }
        wheels.push_back(w);
    }
    if (!wheels.empty()) {
        measureWheelbase();
        bool anyPower = std::any_of(wheels.begin(), wheels.end(), [](const Wheel& w) { return w.power; });
        if (!anyPower) {
            engine::Log::error("CarController on \"" + pathOf(this) + "\": no wheel is driven; driving them all");
            for (auto& w : wheels) w.power = true;
        }
        return;
    }
    // No wheels: four at the corners of the body colliders (or of a small car).
    Vec3 lo{-0.8f, -0.4f, -1.3f}, hi{0.8f, 0.4f, 1.3f};
    // The first usable box replaces the small-car size instead of growing it, so a body smaller
    // than that still gets wheels at its own corners.
    bool any = false;
    std::vector<engine::BoxCollider*> boxes;
    gameObject()->getComponentsInChildren<engine::BoxCollider>(boxes);
    for (auto* b : boxes) {
        if (b->isTrigger) continue;
        engine::Pose rel;
        Vec3 scl;
        engine::relativePoseOf(b->transform(), transform(), rel, scl);
        Vec3 c = rel.position + rel.rotation * b->center.scaled(scl);
        Vec3 h = b->size.scaled(scl) * 0.5f;
        // A mirrored object has a negative scale, which would swap the low and high corners.
        h = {std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
        if (!c.isFinite() || !h.isFinite()) continue;
        Vec3 l = c - h, u = c + h;
        if (!any) lo = l, hi = u;
        lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
        hi = {std::max(hi.x, u.x), std::max(hi.y, u.y), std::max(hi.z, u.z)};
        any = true;
    }
    engine::Log::error("CarController on \"" + pathOf(this) + "\": no wheels; using four default wheels");
    // Wheels 0 and 1 are the front pair and steer; 2 and 3 are driven and take the handbrake. With
    // no collider and no centre of mass offset they sit at x = ±0.68 and z = ±0.91, with the mount
    // at y = -0.4 + 0.175 + 0.25 = 0.025.
    for (int i = 0; i < 4; ++i) {
        Wheel w;
        bool front = i < 2;
        float x = (i % 2 == 0 ? lo.x : hi.x) * 0.85f;
        float z = (front ? hi.z : lo.z) * 0.7f;
        w.mount = Vec3{x, lo.y + w.radius * 0.5f + w.rest, z} - com;
        w.steer = front;
        w.power = !front;
        w.handbrake = !front;
        wheels.push_back(w);
    }
    measureWheelbase();
}

// The distance between the foremost and rearmost mounts; the centre of mass offset cancels out.
// The four default wheels of the small car give 0.91 + 0.91 = 1.82. Wheels on a single axle give
// 0, which switches off the grip limit in steerLock().
void CarController::measureWheelbase() {
    const auto& wheels = wheels_.value;
    if (wheels.empty()) return;
    float lo = wheels[0].mount.z, hi = lo;
    for (const Wheel& w : wheels) lo = std::min(lo, w.mount.z), hi = std::max(hi, w.mount.z);
    wheelbase_ = hi - lo;
}

float CarController::steerLock(float kmh) const {
    float along = std::fabs(kmh);
    // Falls in a straight line from the standstill angle to the top speed angle: at 70 of 140
    // km/h, 35 - 23 * 0.5 = 23.5 degrees. The lower bound of 1 avoids dividing by a zero top
    // speed.
    float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * std::clamp(along / std::max(1.0f, maxSpeed), 0.0f, 1.0f);
    // The angle whose turn at this speed corners at steerGrip: beyond it the tyres only slide.
    float ms = along / 3.6f;
    // Near standstill the division by the squared speed would blow up, and without a wheelbase
    // there is no turn to work out. At 70 km/h (19.4 m/s), a wheelbase of 1.82 and a grip of 9
    // allow about 2.5 degrees, far less than the 23.5 above. The floor of half a degree leaves
    // some steering at any speed.
    if (steerGrip > 0 && ms > 1.0f && wheelbase_ > 0.5f)
        lock = std::min(lock, std::max(0.5f, std::atan(wheelbase_ * steerGrip / (ms * ms)) * engine::RadToDeg));
    return lock;
}

// Returns false while the rigid body has no Bullet body yet; FixedUpdate then tries again on its
// next step.
bool CarController::build() {
    auto* rb = getComponent<engine::Rigidbody>();
    if (!rb) {
        engine::Log::error("CarController on \"" + pathOf(this) + "\": no rigid body; adding one of 1200 kg");
        rb = gameObject()->addComponent<engine::Rigidbody>();
        rb->mass = 1200;
    }
    checkMass(rb, "CarController", 1200);
    btRigidBody* body = rb->nativeBody();
    if (!body) {
        // As build() is retried each step, the flag keeps this to one warning until a body turns
        // up.
        if (!warnedNoBody_)
            engine::Log::warn("CarController on \"" + pathOf(this) + "\": its body is not in the world yet");
        warnedNoBody_ = true;
        return false;
    }
    warnedNoBody_ = false;
    // Parts are read only while the list is empty, so later changes to a CarWheel's settings do
    // not reach a car that already has its wheels.
    if (wheels_.value.empty()) collectWheels();
    auto n = std::make_shared<Native>();
    n->world = rb->world();
    n->body = body;
    n->com = rb->centerOfMass;
    n->raycaster = std::make_unique<WheelRaycaster>();
    n->raycaster->world = n->world;
    n->raycaster->chassis = body;
    n->vehicle = std::make_unique<btRaycastVehicle>(n->tuning, body, n->raycaster.get());
    // Right, up and forward are x, y and z. FixedUpdate reads the body's up and forward from
    // columns 1 and 2 and relies on the same choice.
    n->vehicle->setCoordinateSystem(0, 1, 2);
    float mass = rb->mass > 0 ? rb->mass : 1;
    for (const Wheel& w : wheels_.value) {
        // The suspension ray points down the body's y axis. Adding in list order is what keeps the
        // shared index valid.
        btWheelInfo& info = n->vehicle->addWheel(engine::toBt(w.mount), btVector3(0, -1, 0), btVector3(-1, 0, 0), w.rest,
                                                 w.radius, n->tuning, w.steer);
        info.m_suspensionStiffness = w.stiffness;
        // Critical damping per unit of mass. A stiffness of 30 gives 10.95, so a damping of 0.35
        // sets 3.83 on compression and 0.56 * 10.95 = 6.13 on rebound, which is capped at
        // critical.
        float critical = 2.0f * std::sqrt(w.stiffness);
        info.m_wheelsDampingCompression = w.damping * critical;
        info.m_wheelsDampingRelaxation = std::min(1.0f, w.damping * 1.6f) * critical;
        info.m_frictionSlip = w.slip;
        info.m_rollInfluence = w.roll;
        // Bullet takes this in centimetres: a rest length of 0.25 m gives 37.5. The force limit
        // below lets one wheel carry up to six times the car's weight.
        info.m_maxSuspensionTravelCm = w.rest * 100.0f * 1.5f;
        info.m_maxSuspensionForce = mass * 9.81f * 6.0f;
    }
    // Bullet puts a resting body to sleep, and a parked car would then not answer the throttle.
    body->setActivationState(DISABLE_DEACTIVATION);
    native_.value = n;
    // A kinematic body is moved from outside, so its vehicle is built but not run; FixedUpdate
    // adds it once the body becomes dynamic.
    if (!rb->isKinematic) {
        n->world->addAction(n->vehicle.get(), rb);
        n->inWorld = true;
    }
    return true;
}

// Makes sure the vehicle matches the current body, then goes from inputs to direction, to force,
// to the wheels. Engine force, brake and steering are only stored in the vehicle here; they act
// when the world runs it as an action.
void CarController::FixedUpdate() {
    auto* rb = getComponent<engine::Rigidbody>();
    checkMass(rb, "CarController", 1200);
    btRigidBody* body = rb ? rb->nativeBody() : nullptr;
    // A reference, so after teardown() and build() it already names the new vehicle.
    auto& n = native_.value;
    if (!n || !body || n->body != body || !(rb->centerOfMass == n->com) ||
        (n->inWorld && !n->world->hasAction(n->vehicle.get()))) {
        teardown();
        if (!build()) return;
        rb = getComponent<engine::Rigidbody>();
        body = rb->nativeBody();
    }
    if (!n || !body) return;
    btRaycastVehicle& v = *n->vehicle;
    // The vehicle is taken out of the world but kept, so it can resume without a rebuild.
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
    float dt = engine::Time::fixedDeltaTime();
    const btTransform& t = body->getWorldTransform();
    btVector3 fwd = t.getBasis().getColumn(2), up = t.getBasis().getColumn(1);
    // Only the part of the velocity along the car's nose counts, so a sideways slide reads as
    // slow. 10 m/s forward gives a speed of 36 km/h.
    float vel = body->getLinearVelocity().dot(fwd);
    speed = vel * 3.6f;

    // Inputs that are not numbers become neutral before clamping; for the boost neutral is 1, not
    // 0.
    float throttle = std::clamp(finiteOr(throttleInput, 0), 0.0f, 1.0f);
    float brake = std::clamp(finiteOr(brakeInput, 0), 0.0f, 1.0f);
    float steer = std::clamp(finiteOr(steerInput, 0), -1.0f, 1.0f);
    float hand = std::clamp(finiteOr(handbrakeInput, 0), 0.0f, 1.0f);
    float boost = std::clamp(finiteOr(boostInput, 1), 1.0f, 2.5f);
    if (!canControl) {
        throttle = 0;
        steer = 0;
        brake = 1;
        hand = 0;
        boost = 1;
    }
    if (canControl) {
        // Reverse needs the gas released and drive needs it pressed, so holding both pedals cannot
        // flip the direction back and forth. With gas while rolling back at 10 km/h, the car
        // brakes until it is slower than 2 km/h and only then changes to drive.
        if (direction > 0 && brake > 0.1f && speed < 2.0f && throttle < 0.1f) direction = -1;
        else if (direction < 0 && throttle > 0.1f && speed > -2.0f) direction = 1;
    }
    // In reverse the pedals swap roles: the brake drives and the gas brakes.
    float drive = direction > 0 ? throttle : brake;
    float pedal = direction > 0 ? brake : throttle;
    // The forced full brake would count as drive if the car was last in reverse, so both roles are
    // set directly.
    if (!canControl) {
        drive = 0;
        pedal = 1;
    }
    // Boost also lifts the forward top speed by a quarter of its excess: at 2.5, 140 becomes 140 *
    // 1.375 = 192.5 km/h. Reverse keeps its limit.
    float top = direction > 0 ? maxSpeed * (1.0f + 0.25f * (boost - 1.0f)) : reverseSpeed;
    float force = 0;
    float along = std::fabs(speed);
    if (drive > 0 && along < top && top > 0) {
        // The fourth power holds the force nearly full until late: 94% at half the top speed, 34%
        // at nine tenths, and nothing at the top.
        float k = along / top;
        force = drive * engineForce * boost * (1.0f - k * k * k * k) * static_cast<float>(direction);
    }
    int nw = v.getNumWheels();
    int powered = 0, braked = 0;
    for (const Wheel& w : wheels_.value) {
        powered += w.power ? 1 : 0;
        braked += w.handbrake ? 1 : 0;
    }
    // The car's weight in newtons. At 1200 kg it is 11772, of which a rolling resistance of 0.015
    // takes about 177.
    float g = 9.81f * rb->mass;
    float lock = steer * steerLock(speed);
    steerAngle = engine::moveTowards(steerAngle, lock, steerSpeed * dt);
    bool anyGround = false;
    for (int i = 0; i < nw && i < static_cast<int>(wheels_.value.size()); ++i) {
        const Wheel& w = wheels_.value[i];
        btWheelInfo& info = v.getWheelInfo(i);
        // Bullet takes the brake as an impulse for the step, hence the dt. Full pedal at 12000 N
        // on four wheels with a 0.02 s step gives 60 per wheel, before rolling resistance.
        float impulse = (pedal * brakeForce + rollingResistance * g) / static_cast<float>(nw) * dt;
        bool held = false;
        if (w.handbrake && hand > 0.01f && braked > 0) {
            impulse += hand * handbrakeForce / static_cast<float>(braked) * dt;
            held = true;
        }
        float f = 0;
        // A wheel pulls only when neither the pedal nor the handbrake is slowing it.
        if (w.power && powered > 0 && pedal < 0.01f && !held) f = force / static_cast<float>(powered);
        v.applyEngineForce(f, i);
        // Engine force and brake are not mixed on one wheel: while it pulls, even its share of
        // rolling resistance is left out.
        v.setBrake(f == 0 ? impulse : 0, i);
        // A full handbrake leaves 55% of the grip, 2.2 down to 1.21, which lets those wheels
        // slide. It is set from the stored grip each step, so it comes back on release.
        info.m_frictionSlip = w.slip * (held ? 1.0f - 0.45f * hand : 1.0f);
        if (w.steer) v.setSteeringValue(steerAngle * DegToRad, i);
        anyGround = anyGround || info.m_raycastInfo.m_isInContact;
    }
    grounded = anyGround;
    // Grows with the square of the speed: 1.5 at 20 m/s gives 600 N. It pushes along the car's own
    // down axis and only with a wheel on the ground, so a car in the air is not pulled down by it.
    if (grounded && downforce > 0) body->applyCentralForce(-up * (downforce * vel * vel));
}

// Default wheels have no part and are skipped; without a vehicle the visible wheels stay as they
// were last placed.
void CarController::LateUpdate() {
    auto& n = native_.value;
    if (!n || !n->vehicle) return;
    btRaycastVehicle& v = *n->vehicle;
    engine::Pose car;
    Vec3 scl;
    engine::worldPoseOf(transform(), car, scl);
    float dt = engine::Time::fixedDeltaTime();
    for (int i = 0; i < v.getNumWheels() && i < static_cast<int>(wheels_.value.size()); ++i) {
        const Wheel& w = wheels_.value[i];
        const btWheelInfo& info = v.getWheelInfo(i);
        CarWheel* part = w.part.get();
        if (!part) continue;
        part->grounded = info.m_raycastInfo.m_isInContact;
        // The rotation difference belongs to one physics step, so it is divided by the fixed step
        // and not the frame time. 0.5 rad in 0.02 s is 25 rad/s, about 239 rpm.
        part->rpm = info.m_deltaRotation / dt * 60.0f / (2.0f * engine::Pi);
        float len = info.m_raycastInfo.m_suspensionLength;
        part->compression = w.rest > 0 ? std::clamp((w.rest - len) / w.rest + 0.5f, 0.0f, 1.0f) : 0.0f;
        // Adding the centre of mass back turns the mount into the object's own space; the wheel
        // hangs below it by the current suspension length.
        Vec3 center = w.mount + n->com - Vec3{0, len, 0};
        // Applied right to left: the rest rotation, then the spin about the axle, then the
        // steering about up. In another order the steering would tilt with the spin.
        engine::Quat local = engine::Quat::angleAxis(w.steer ? steerAngle : 0.0f, Vec3::up()) *
                             engine::Quat::angleAxis(info.m_rotation / DegToRad, Vec3::right()) * part->rest_.value.rotation;
        part->transform().setPosition(car.position + car.rotation * center);
        part->transform().setRotation(car.rotation * local);
    }
}

ZV_TYPE(CarWheel, engine::Behaviour) {
    t.field("radius", &CarWheel::radius);
    t.field("suspensionRestLength", &CarWheel::suspensionRestLength);
    t.field("suspensionStiffness", &CarWheel::suspensionStiffness);
    t.field("suspensionDamping", &CarWheel::suspensionDamping);
    t.field("frictionSlip", &CarWheel::frictionSlip);
    t.field("rollInfluence", &CarWheel::rollInfluence);
    t.field("steer", &CarWheel::steer);
    t.field("power", &CarWheel::power);
    t.field("handbrake", &CarWheel::handbrake);
    t.field("grounded", &CarWheel::grounded);
    t.field("rpm", &CarWheel::rpm);
    t.field("compression", &CarWheel::compression);
}

// Among the state fields, direction carries over from step to step, so a value written from
// outside holds until the pedals change it; speed and grounded are written over.
ZV_TYPE(CarController, engine::Behaviour) {
    t.field("canControl", &CarController::canControl);
    t.field("aiControlled", &CarController::aiControlled);
    t.field("throttleInput", &CarController::throttleInput);
    t.field("brakeInput", &CarController::brakeInput);
    t.field("steerInput", &CarController::steerInput);
    t.field("handbrakeInput", &CarController::handbrakeInput);
    t.field("boostInput", &CarController::boostInput);
    t.field("engineForce", &CarController::engineForce);
    t.field("brakeForce", &CarController::brakeForce);
    t.field("handbrakeForce", &CarController::handbrakeForce);
    t.field("maxSpeed", &CarController::maxSpeed);
    t.field("reverseSpeed", &CarController::reverseSpeed);
    t.field("maxSteerAngle", &CarController::maxSteerAngle);
    t.field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle);
    t.field("steerGrip", &CarController::steerGrip);
    t.field("steerSpeed", &CarController::steerSpeed);
    t.field("downforce", &CarController::downforce);
    t.field("rollingResistance", &CarController::rollingResistance);
    t.field("speed", &CarController::speed);
    t.field("direction", &CarController::direction);
    t.field("grounded", &CarController::grounded);
    t.field("steerAngle", &CarController::steerAngle);
}

}  // namespace kits
