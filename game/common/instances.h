// Reaching another script through its single live instance.
// Each scene controller and service keeps itself in a class-wide `instance` slot (registered as a
// class-wide field); a slot whose object was destroyed counts as absent, and a call to an absent
// instance does nothing. Between C++ classes the call goes through the type (a misspelt method
// does not compile); by name only where a scene file or a script names the operation.
#pragma once
#include <string>
#include <utility>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

// The live single instance of a registered type (its class-wide `instance` field), or null.
engine::Component* liveInstance(std::string_view typeName, std::string_view slot = "instance");

// Calls the operation on the live instance; false (and nothing happens) when it is absent.
bool callLive(std::string_view typeName, const std::string& operation, const engine::OpArg& arg = {});

// Asks a registered query of the live instance; nothing when it is absent.
engine::Value askLive(std::string_view typeName, std::string_view query);
// A yes/no query of the live instance: false when it is absent or does not answer true.
bool askLiveTrue(std::string_view typeName, std::string_view query);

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
