// The registration of the kits: one call registers every type, record, enum, engine module and
// start-up hook listed in kits/register_types.cpp. Registers its own entries, then the engine's.
// Calling it again does nothing.
#pragma once

namespace kits {

void registerTypes();

}  // namespace kits
