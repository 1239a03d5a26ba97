// The registration of the test kit: the scenario commands and the runner's probe component, kept
// out of the engine, kit and game libraries. The program zevrando and the tests call it, layer by
// layer as far as they link:
//   registerEngineCommands()  the commands over the engine alone (waits, keys, prefs, fields, UI,
//                             sound, animators) and RunnerProbe; then the engine's types
//   registerKitCommands()     the commands over the kits (place, hold, ads, signin, ...); then the
//                             kits' types and the engine's commands
//   registerTypes()           the game's commands (promo); then the game's types and the rest
// Each lives in a file of its own, so a program links only the layers it calls for. Calling one
// again does nothing.
#pragma once

namespace testkit {

void registerEngineCommands();
void registerKitCommands();
void registerTypes();

}  // namespace testkit
