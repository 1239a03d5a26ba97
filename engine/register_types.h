// The registration of the engine: one call registers every type, record, enum, engine module and
// start-up hook listed in engine/register_types.cpp. Programs and tests call it, directly or through the layer above, before the
// first Engine is made.
// Calling it again does nothing.
#pragma once

namespace engine {

void registerTypes();

}  // namespace engine
