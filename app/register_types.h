// The registration of the headless runner and the demo: one call registers every type, record, enum, engine module and
// start-up hook listed in app/register_types.cpp. The program and the runner's tests call it besides the layers they link.
// Calling it again does nothing.
#pragma once

namespace app {

void registerTypes();

}  // namespace app
