// Every component type, record, enum, engine module and start-up hook of app/ (the window module aside), in the order
// app::registerTypes() registers them. The layering check (tools/check_layers.cmake) fails when
// a ZV_ registration in app/ is missing here.
#include "app/register_types.h"

#include "engine/core/registry.h"

#define ZV_APP_REGISTRATIONS(X) \
    X(zvType_EngineDemoDirector) \

ZV_LAYER_REGISTRATION(app::registerTypes, ZV_APP_REGISTRATIONS)
