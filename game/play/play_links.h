// How the level props and the driving controls reach the level controller (through the
// LevelController interface, skipped with a warning when there is none) and the scene's resources
// that props create ("PickUp", "StarSound", ...), placed at the main camera.
// Depends on engine/core (Engine, Camera) and game/play/level_controller.h.
#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/game_object.h"
#include "game/play/level_controller.h"

namespace game {

class PlayLinks {
public:
    // Calls `fn` on the level controller; false, with a warning naming `who` and the operation
    // `what`, when there is none. callController looks the controller up first.
    template <class F>
    static bool callOn(LevelController* controller, std::string_view who, std::string_view what, F&& fn) {
        if (!controller) {
            warnNoController(who, what);
            return false;
        }
        fn(*controller);
        return true;
    }
    template <class F>
    static bool callController(std::string_view who, std::string_view what, F&& fn) {
        return callOn(LevelController::find(), who, what, std::forward<F>(fn));
    }

    // Creates the named resource template; when the scene has a main camera it is placed there.
    // Null (with the engine's log line) when the resource is missing.
    static engine::GameObject* spawnAtCamera(const std::string& resource);

    // True when the collider's object is named exactly / contains "colBody".
    static bool isBody(std::string_view name) { return name == "colBody"; }
    static bool hasBody(std::string_view name) { return name.find("colBody") != std::string_view::npos; }

private:
    static void warnNoController(std::string_view who, std::string_view what);
};

}  // namespace game
