// What testkit::registerEngineCommands() registers, in this order: the test kit's entries over the
// engine alone (a file apart, so programs that link only the engine can call it). The layering
// check (tools/check_layers.cmake) fails when a ZV_ registration in testkit/ is listed nowhere.
#include "engine/core/registry.h"
#include "engine/register_types.h"
#include "testkit/register_types.h"

#define ZV_TESTKIT_ENGINE_REGISTRATIONS(X) \
    X(zvOnRegister_animator_command) \
    X(zvOnRegister_audio_commands) \
    X(zvOnRegister_builtin_commands) \
    X(zvEnum_RunnerProbeMode) \
    X(zvRecord_RunnerProbeSlot) \
    X(zvType_RunnerProbe) \
    X(zvOnRegister_ui_commands) \

ZV_LAYER_REGISTRATION(testkit::registerEngineCommands, ZV_TESTKIT_ENGINE_REGISTRATIONS, engine::registerTypes();)
