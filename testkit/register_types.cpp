// What testkit::registerTypes() registers, in this order: the test kit's commands over the game,
// then the game's types and the kits' and the engine's commands. The layering check
// (tools/check_layers.cmake) fails when a ZV_ registration in testkit/ is listed nowhere.
#include "testkit/register_types.h"

#include "engine/core/registry.h"
#include "game/register_types.h"

#define ZV_TESTKIT_REGISTRATIONS(X) \
    X(zvOnRegister_autopilot_command) \
    X(zvOnRegister_human_driver_command) \
    X(zvOnRegister_ghost_commands) \
    X(zvOnRegister_promo_commands) \
    X(zvOnRegister_menu_page_commands) \

ZV_LAYER_REGISTRATION(testkit::registerTypes, ZV_TESTKIT_REGISTRATIONS, game::registerTypes(); registerKitCommands();)
