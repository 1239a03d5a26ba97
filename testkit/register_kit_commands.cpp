// What testkit::registerKitCommands() registers, in this order: the test kit's commands over the
// kits, then the kits' types and the engine's commands. The layering check
// (tools/check_layers.cmake) fails when a ZV_ registration in testkit/ is listed nowhere.
#include "engine/core/registry.h"
#include "kits/register_types.h"
#include "testkit/register_types.h"

#define ZV_TESTKIT_KIT_REGISTRATIONS(X) \
    X(zvOnRegister_ad_commands) \
    X(zvOnRegister_services_commands) \
    X(zvOnRegister_vehicle_commands) \
    X(zvOnRegister_motorbike_commands) \

ZV_LAYER_REGISTRATION(testkit::registerKitCommands, ZV_TESTKIT_KIT_REGISTRATIONS, kits::registerTypes();
                      testkit::registerEngineCommands();)
