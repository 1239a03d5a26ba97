// Fixture: a type the layer list forgets.
#include "engine/core/registry.h"
ZV_TYPE(Forgotten, engine::Behaviour) {}
ZV_TYPE(Listed, engine::Behaviour) {}
// Fixture: a hook that registers from a static initialiser.
[[maybe_unused]] const bool kHooked = [] { return true; }();
