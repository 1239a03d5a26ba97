// Reaching another script through its single live instance.
// Each scene controller and service keeps itself in a class-wide `instance` slot; a slot whose
// object was destroyed counts as absent, and a call to an absent instance does nothing. The call
// goes through the type, so a misspelt method does not compile; operations are named only where a
// scene file or a script names them (the registry, engine/core/registry.h).
#pragma once
#include <utility>

namespace game {

// Calls `fn` on T's live instance (T::instance); false, and nothing happens, when it is absent.
template <class T, class R, class... P, class... A>
bool callLive(R (T::*fn)(P...), A&&... args) {
    T* t = T::instance.get();
    if (!t) return false;
    (t->*fn)(std::forward<A>(args)...);
    return true;
}

// A yes/no question to T's live instance: false when it is absent.
template <class T>
bool askLive(bool (T::*fn)()) {
    T* t = T::instance.get();
    return t && (t->*fn)();
}
template <class T>
bool askLive(bool (T::*fn)() const) {
    const T* t = T::instance.get();
    return t && (t->*fn)();
}

}  // namespace game
