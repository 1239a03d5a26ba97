// The vehicle package's follow camera: follows `playerCar` in one of its camera modes and switches
// to the next mode on ChangeCamera(). With no car to follow it waits where it is; when
// `autoFollow` is on it takes up again the player's car once that car is driven (inputs non-zero),
// so a level that cleared the camera's car gets it back as soon as the player drives on. In the
// chase mode a look rig (`lookRig`, see kits/look_around.h) swings the view round the car. The view
// trails the car's heading softly, looks a little ahead with speed and keeps the car in sight
// (kits/follow_view.h).
// Depends on engine/core, engine/time, car_controller.h.
#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/follow_view.h"
#include "kits/vehicle/car_controller.h"

namespace kits {

enum class CarCameraMode { Chase, Hood, Top, Orbit };

class CarCamera : public engine::Behaviour {
public:
    engine::Ref<CarController> playerCar;
    CarCameraMode cameraMode = CarCameraMode::Chase;
    bool autoFollow = true;
    float distance = 6.5f;
    float height = 2.2f;
    float smoothness = 6;  // how fast it closes in, per second
    float topHeight = 18;
    float orbitSpeed = 20;  // degrees per second
    float headingLag = 4;   // how fast the view swings round to the car's heading, per second
    float lookAhead = 0.3f; // seconds of the car's speed the view looks ahead of it
    engine::Ref<engine::GameObject> lookRig;

    void ChangeCamera();
    void LateUpdate() override;

private:
    FollowView view_;
    float orbitAngle_ = 0;
    bool snapped_ = false;
};

}  // namespace kits
