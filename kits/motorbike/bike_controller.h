// The motorbike package's bike: two wheels in line on a Bullet raycast vehicle, kept upright by a
// balance controller that leans the bike into turns (more with speed), lifting the front on
// throttle at low speed (a wheelie), and free to flip or crash: tipped over or upside down for a
// moment, or hit hard, it is crashed, stops balancing and throws its rider off.
// In the air it squares up to the ground below, and the steering (or the brake) leans it back and
// forward. Inputs come from the screen controls of the vehicle package (gas, brake, left, right, boost, the
// steering wheel when the settings steer by wheel), plus what its follow camera is given (a steering
// value and the backward-acceleration amount); with `readControls` off a script writes them.
// Wheels are CarWheel parts below the bike (front: steer; rear: power).
// Depends on engine/core, engine/physics, kits/vehicle (wheels, controls, settings).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace kits {

class BikeController : public engine::Behaviour {
public:
    BikeController() = default;
    BikeController(const BikeController& o);
    ~BikeController() override;

    bool readControls = true;
    float throttleInput = 0;  // 0 .. 1
    float brakeInput = 0;     // 0 .. 1
    float steerInput = 0;     // -1 .. 1
    float boostInput = 1;     // 1 .. 2.5

    float engineForce = 1500;       // N at the rear wheel
    float brakeForce = 3200;        // N
    float maxSpeed = 120;           // km/h
    float reverseSpeed = 12;        // km/h
    float maxSteerAngle = 32;       // degrees at a standstill
    float highSpeedSteerAngle = 4;  // degrees at top speed
    float maxLean = 40;             // degrees
    float balanceStiffness = 300;   // 1/s^2
    float balanceDamping = 35;      // 1/s
    float wheelieAngle = 22;        // degrees the front comes up at full throttle
    float wheelieSpeed = 35;        // km/h below which the throttle lifts the front
    float crashAngle = 75;          // degrees of lean or pitch that count as fallen
    float crashImpactSpeed = 14;    // m/s of a hit that counts as a crash
    // In the air the bike squares up to the ground below (pitch and roll), and the rider leans it
    // back (left, or the brake) or forward (right) by up to airLean degrees from that.
    float airLean = 30;             // degrees
    float airStiffness = 40;        // 1/s^2
    float airDamping = 10;          // 1/s

    // State.
    float speed = 0;       // km/h, negative backwards
    int direction = 1;
    float lean = 0;        // degrees, right positive
    float pitch = 0;       // degrees, nose up positive
    float steerAngle = 0;  // degrees
    bool grounded = false;
    bool crashed = false;

    // Called once when the bike crashes.
    std::vector<std::function<void(BikeController&)>> onCrashed;

    void Crash();
    // Back on its wheels, upright, where it stands (after a crash, or to restart).
    void ResetBike();

    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnCollisionEnter(engine::Collision& c) override;

private:
    struct Native;
    bool build();
    void readInputs();
    void airControl(float steer, float brake);
    engine::NotCopied<std::shared_ptr<Native>> native_;
    float fallenFor_ = 0;
    float holdBrake_ = 0;
    float airborneFor_ = 0;
};

}  // namespace kits
