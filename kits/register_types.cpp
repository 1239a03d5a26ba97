// Every component type, record, enum, engine module and start-up hook of kits/, in the order
// kits::registerTypes() registers them. The layering check (tools/check_layers.cmake) fails when
// a ZV_ registration in kits/ is missing here.
#include "kits/register_types.h"

#include "engine/core/registry.h"
#include "engine/register_types.h"

#define ZV_KITS_REGISTRATIONS(X) \
    X(zvOnRegister_ad_kit_settings) \
    X(zvModule_ads_kit) \
    X(zvOnRegister_display_ads_hooks) \
    X(zvOnRegister_reward_ads_hooks) \
    X(zvOnRegister_video_ads_hooks) \
    X(zvType_ContactCounter) \
    X(zvType_Exploder) \
    X(zvType_Debris) \
    X(zvType_Effects) \
    X(zvOnRegister_effects_settings) \
    X(zvModule_ride_effects) \
    X(zvEnum_BikeView) \
    X(zvType_BikeCamera) \
    X(zvType_BikeController) \
    X(zvType_BikeRider) \
    X(zvType_TouchDragArea) \
    X(zvModule_touch_drag_area) \
    X(zvOnRegister_services_settings) \
    X(zvOnRegister_signin_settings) \
    X(zvModule_services_kit) \
    X(zvEnum_CarCameraMode) \
    X(zvType_CarCamera) \
    X(zvType_CarWheel) \
    X(zvType_CarController) \
    X(zvEnum_DriveControl) \
    X(zvType_DriveButton) \
    X(zvType_SteeringWheel) \
    X(zvType_DriveInputFeeder) \
    X(zvModule_kits_controls) \
    X(zvEnum_ControllerType) \
    X(zvType_VehicleSettings) \

ZV_LAYER_REGISTRATION(kits::registerTypes, ZV_KITS_REGISTRATIONS, engine::registerTypes();)
