// The vehicle package's global settings: one object that survives scene loads, holding how the
// player steers (controller type, steer by accelerometer, steer by on-screen wheel) and the
// accelerometer's sensitivity. The menu sets the flags; the level reads them.
// Depends on engine/core.
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace kits {

enum class ControllerType { Keyboard = 0, Mobile = 1, Gamepad = 2 };

class VehicleSettings : public engine::Behaviour {
public:
    static inline engine::Ref<VehicleSettings> instance;

    ControllerType controllerType = ControllerType::Mobile;
    bool useAccelerometerForSteering = false;
    bool useSteeringWheelForSteering = false;
    float accelerometerSensitivity = 2.5f;

    // The live settings, made on first use on an object "VehicleSettings" that survives scene
    // loads. Null only without a running engine.
    static VehicleSettings* get();

    void Awake() override;
};

}  // namespace kits
