// SplashLoader: the splash scene's script. It lets the splash picture fill the screen, keeps the
// service object alive for the rest of the app run and, 4 s later, opens the sign-in scene, or
// the menu once the sign-in credit has been paid.
// Depends on engine/core, engine/ui (the picture), engine/routine, game/services (credit flag).
#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"

namespace game {

class SplashLoader : public engine::Behaviour {
public:
    static constexpr float kSplashSeconds = 4.0f;

    engine::Ref<engine::RawImage> bg;
    engine::Ref<engine::GameObject> adsParents;

    void Start() override;
    engine::Routine LoadMenu();
};

}  // namespace game
