// MobileDriveButtons: the game's layer between the on-screen controls and the cars. Every frame it
// reads the vehicle package's buttons, steering wheel and the tilt, and feeds throttle, brake,
// steering, handbrake and boost to every controllable car; it also lays the screen out for the
// steering scheme that the package's settings flags describe (0 arrows, 1 tilt, 2 wheel) and asks
// the level controller to place its part of the controls. Class-wide live instance: `agent`.
// Depends on kits/vehicle (settings, buttons, wheels, cars, camera), kits/motorbike (camera tilt
// input), engine/input, game/progress/game_data.h, level_controller.h.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"

namespace game {

class MobileDriveButtons : public engine::Behaviour {
public:
    static inline engine::Ref<MobileDriveButtons> agent;

    engine::Ref<kits::VehicleSettings> settingsInstance;
    std::vector<engine::Ref<kits::CarController>> carControllers;
    engine::Ref<kits::DriveButton> gasButton, brakeButton, leftButton, rightButton, handbrakeButton, NOSButton;
    engine::Ref<kits::SteeringWheel> steeringWheel, bikeSteering;
    engine::Ref<engine::GameObject> gearButton;

    float gasInput = 0, brakeInput = 0, leftInput = 0, rightInput = 0, steeringWheelInput = 0,
          handbrakeInput = 0, gyroInput = 0;
    float NOSInput = 1;
    engine::Vec3 orgBrakeButtonPos{};
    // Where the handbrake sits outside the tilt scheme (tilt moves it onto the left arrow).
    engine::Vec3 orgHandbrakeButtonPos{};
    bool handbrakeMoved = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void GetVehicles();
    void OnVehicleSpawned(kits::CarController& controller);
    void CheckControls();
    void ChangeController(int index);
    void ChangeCamera();
    void CheckForControlGameManagerC0();
    void CheckForControlGameManagerC1();
    void CheckForControlGameManagerC2();

    // The steering value fed to cars: right - left + wheel + tilt (not clamped here).
    static float steeringFeed(float right, float left, float wheel, float gyro) { return right - left + wheel + gyro; }
    // The brake fed to cars: the brake button's input; 1 while the button is hidden but a script
    // holds its pressed flag (the finish brake).
    static float brakeFeed(const kits::DriveButton* brake);
    // The boost fed to cars: 1 released, up to 2.5 pressed.
    static float boostFeed(float nosButtonInput);

private:
    kits::VehicleSettings* settings();
    void askLayout(int scheme);
    int spawnToken_ = 0;
};

}  // namespace game
