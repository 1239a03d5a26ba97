// SignInPage: the sign-in scene's script. Signing in goes through the services facade; the first
// successful sign-in pays 250 coins once per install; a guest goes on to the menu unpaid.
// Depends on engine/core, game/progress (coins), game/services (facade, credit flag, toasts).
#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

class SignInPage : public engine::Behaviour {
public:
    static inline engine::Ref<SignInPage> instance;
    static constexpr int kSignInCoins = 250;

    engine::Ref<engine::GameObject> loadingObj;
    engine::Ref<engine::GameObject> signInPage;

    void Awake() override;

    void onSigIn();
    void OnGuest();
    void OnCallBackSignWithGoogle();

private:
    void toMenu();
};

}  // namespace game
