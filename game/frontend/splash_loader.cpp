// The splash: full-screen picture, surviving service object, the timed move on.
#include "game/frontend/splash_loader.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "game/services/j_all_calls.h"

namespace game {

// Sets up the splash scene once, then leaves it by a timer. Start stretches the picture and marks
// the service object before it starts LoadMenu, so both are settled well before the scene changes.
// A missing picture or service object does not stop the move on.
void SplashLoader::Start() {
    // The picture spans the whole canvas whatever the scene laid out.
    if (engine::RawImage* img = bg.get()) {
        engine::RectTransform* rt = img->rectTransform();
        if (!rt) rt = img->gameObject()->addComponent<engine::RectTransform>();
        // Anchors in opposite corners with a zero sizeDelta give the rect exactly its parent's
        // size.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {0, 0};
        rt->setAnchoredPosition({0, 0});
    }
    if (engine::GameObject* keep = adsParents.get()) {
        if (keep->parent()) engine::Log::warn("SplashLoader: adsParents \"" + keep->path() + "\" is not a root object; it cannot survive scene loads");
        else keep->survivesSceneLoads = true;
    } else {
        engine::Log::warn("SplashLoader: no adsParents; the services end with the splash scene");
    }
    startRoutine(LoadMenu(), "LoadMenu");
}

engine::Routine SplashLoader::LoadMenu() {
    co_await engine::WaitForSeconds{kSplashSeconds};
    // The credit flag is read after the wait, so the choice reflects its state at the moment of
    // leaving.
    if (engine::Engine* e = engine::Engine::current())
        e->loadScene(JAllCalls::IsSignInGoogleCreditGet() ? "Menu" : "SignInPage");
}

ZV_TYPE(SplashLoader, engine::Behaviour) {
    t.field("bg", &SplashLoader::bg);
    t.field("adsParents", &SplashLoader::adsParents);
}

}  // namespace game
