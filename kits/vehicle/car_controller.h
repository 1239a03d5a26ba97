// The vehicle package's car: a Bullet raycast vehicle on the object's rigid body, with engine,
// brakes, steering, handbrake and a boost multiplier, driven by five inputs that a feeder writes
// every frame (throttle, brake, steering, handbrake, boost). Brake held at a standstill drives
// backwards; gas while rolling backwards brakes first.
// Wheels are the CarWheel components below the car (each one's object is the visible wheel and
// its rest position); a car without any gets four default wheels at its body's corners.
// Depends on engine/core, engine/physics (Bullet), engine/platform/log.h.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

class btRaycastVehicle;
class btRigidBody;
struct btVehicleRaycaster;

namespace kits {

class CarWheel : public engine::Behaviour {
public:
    float radius = 0.35f;
    float suspensionRestLength = 0.25f;  // travel from the rest position up to the mount
    float suspensionStiffness = 30;      // per unit of car mass
    float suspensionDamping = 0.35f;     // fraction of critical damping
    float frictionSlip = 2.2f;           // grip, about the tyre's friction coefficient
    float rollInfluence = 0.1f;          // 0: no body roll from cornering, 1: full
    bool steer = false;
    bool power = false;
    bool handbrake = false;
    // Written by the car each step.
    bool grounded = false;
    float rpm = 0;
    float compression = 0;  // 0 fully out .. 1 fully in

    engine::Vec3 restLocalPosition() const { return rest_.value.position; }

private:
    friend class CarController;
    struct Rest {
        bool captured = false;
        engine::Vec3 position{};
        engine::Quat rotation{};
    };
    engine::NotCopied<Rest> rest_;
    float spin_ = 0;
};

class CarController : public engine::Behaviour {
public:
    CarController() = default;
    CarController(const CarController& o);
    ~CarController() override;

    // Control.
    bool canControl = true;     // accepts control; when false the inputs are ignored and it brakes
    bool aiControlled = false;  // driven by an AI, not by the player's controls
    float throttleInput = 0;    // 0 .. 1
    float brakeInput = 0;       // 0 .. 1
    float steerInput = 0;       // -1 left .. 1 right
    float handbrakeInput = 0;   // 0 .. 1
    float boostInput = 1;       // 1 .. 2.5, multiplies the engine

    // Handling.
    float engineForce = 6000;        // N at the driven wheels together
    float brakeForce = 12000;        // N, all wheels together
    float handbrakeForce = 9000;     // N on the handbrake wheels
    float maxSpeed = 140;            // km/h
    float reverseSpeed = 30;         // km/h
    float maxSteerAngle = 35;        // degrees at a standstill
    float highSpeedSteerAngle = 12;  // degrees at top speed
    float steerGrip = 9;             // m/s^2 of cornering that full lock asks for at speed: the lock
                                     // narrows with speed so a held key turns firmly, never spins
    float steerSpeed = 180;          // degrees per second the front wheels turn
    float downforce = 1.5f;          // N per (m/s)^2
    float rollingResistance = 0.015f;

    // State, written every step.
    float speed = 0;     // km/h along the car's forward, negative backwards
    int direction = 1;   // 1 drive, -1 reverse
    bool grounded = false;
    float steerAngle = 0;  // degrees, current

    // The event that a car controller has spawned (raised once, when it is first enabled).
    using SpawnHandler = std::function<void(CarController&)>;
    static int subscribeSpawned(SpawnHandler handler);
    static void unsubscribeSpawned(int token);

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Full lock in degrees at that speed (km/h): narrower with speed.
    float steerLock(float kmh) const;

private:
    struct Wheel {
        engine::Ref<CarWheel> part;  // null for a default wheel
        engine::Vec3 mount{};        // chassis-space suspension mount
        float radius = 0.35f, rest = 0.25f, stiffness = 30, damping = 0.35f, slip = 2.2f, roll = 0.1f;
        bool steer = false, power = false, handbrake = false;
    };
    struct Native;
    bool build();
    void teardown();
    void collectWheels();
    void measureWheelbase();
    engine::NotCopied<std::shared_ptr<Native>> native_;
    engine::NotCopied<std::vector<Wheel>> wheels_;
    float wheelbase_ = 0;
    bool announced_ = false;
    bool warnedNoBody_ = false;
};

}  // namespace kits
