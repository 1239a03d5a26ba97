// Reaching another script through its single live instance by type name.
// Each scene controller and service keeps itself in a class-wide `instance` slot (registered as a
// class-wide field); a slot whose object was destroyed counts as absent. Forwarding by name keeps
// callers independent of targets that may not exist in a build or a scene.
#pragma once
#include <string>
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

}  // namespace game
