// How the level props and the driving controls reach the level controller and the scene's
// resources without depending on the controller's own header: the controller is found by type
// name (its live `instance` slot, else the first one in the scene), its operations are called by
// name and its reference fields are read by name through the registry. Also the sound and effect
// resources that props create ("PickUp", "StarSound", ...), placed at the main camera.
// Depends on engine/core (registry, Engine) and game/common/instances.h.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace game {

class PlayLinks {
public:
    // The type the props talk to. Tests point it at a probe controller.
    static inline std::string controllerType = "GameManager";

    // The live level controller, else the first one in the scene (active or not); null when none.
    static engine::Component* levelController();
    // Calls an operation of the level controller; false (with a warning naming `who`) when there
    // is no controller or it lacks the operation.
    static bool callController(std::string_view who, const std::string& operation, const engine::OpArg& arg = {});
    static bool callOn(engine::Component* controller, std::string_view who, const std::string& operation,
                       const engine::OpArg& arg = {});

    // A reference field of the controller read by name: the object it names (for a component
    // reference, the component's object); null when unset, dead or unknown.
    static engine::Object* controllerRef(engine::Component* controller, std::string_view field);
    template <class T>
    static T* controllerRefAs(engine::Component* controller, std::string_view field) {
        return dynamic_cast<T*>(controllerRef(controller, field));
    }

    // Creates the named resource template; when the scene has a main camera it is placed there.
    // Null (with the engine's log line) when the resource is missing.
    static engine::GameObject* spawnAtCamera(const std::string& resource);

    // True when the collider's object is named exactly / contains "colBody".
    static bool isBody(std::string_view name) { return name == "colBody"; }
    static bool hasBody(std::string_view name) { return name.find("colBody") != std::string_view::npos; }
};

}  // namespace game
