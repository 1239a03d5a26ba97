// Global vehicle settings: the single live object, made on demand, and its registry entry.
// Depends on engine/core, engine/platform/log.h.
#include "kits/vehicle/vehicle_settings.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace kits {

VehicleSettings* VehicleSettings::get() {
    if (VehicleSettings* s = instance.get()) return s;
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    if (auto* found = e->findObjectOfType<VehicleSettings>(true)) {
        instance = found;
        return found;
    }
    engine::GameObject* g = e->createObject("VehicleSettings");
    g->survivesSceneLoads = true;
    auto* s = g->addComponent<VehicleSettings>();
    instance = s;
    return s;
}

void VehicleSettings::Awake() {
    // The settings are one for the whole run: a second copy (a scene that carries its own) yields.
    if (VehicleSettings* other = instance.get(); other && other != this) {
        engine::Log::info("VehicleSettings: keeping the settings that are already live");
        return;
    }
    instance = this;
    if (gameObject() && !gameObject()->parent()) gameObject()->survivesSceneLoads = true;
}

ZV_ENUM(ControllerType, {{"Keyboard", ControllerType::Keyboard},
                         {"Mobile", ControllerType::Mobile},
                         {"Gamepad", ControllerType::Gamepad}});

ZV_TYPE(VehicleSettings, engine::Behaviour) {
    t.staticField("instance", &VehicleSettings::instance);
    t.field("controllerType", &VehicleSettings::controllerType);
    t.field("useAccelerometerForSteering", &VehicleSettings::useAccelerometerForSteering);
    t.field("useSteeringWheelForSteering", &VehicleSettings::useSteeringWheelForSteering);
    t.field("accelerometerSensitivity", &VehicleSettings::accelerometerSensitivity);
}

}  // namespace kits
