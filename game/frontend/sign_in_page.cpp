// The sign-in screen: sign-in through the facade, the one-time credit, the guest path.
#include "game/frontend/sign_in_page.h"

#include "engine/core/engine.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"

namespace game {

// Publishes the page through the static instance and offers two ways to the menu. A guest goes
// straight there; signing in is handed to the facade, and OnCallBackSignWithGoogle then pays the
// coins if they are still due and moves on the same way.
void SignInPage::Awake() { instance = this; }

void SignInPage::onSigIn() {
    if (JAllCalls* f = JAllCalls::instance.get()) f->SignInGoogle();
}

void SignInPage::OnCallBackSignWithGoogle() {
    if (!JAllCalls::IsSignInGoogleCreditGet()) {
        // The flag is set before the coins are added, so a repeated callback finds it set and goes
        // on to the menu without paying again.
        JAllCalls::SetIsSignInGoogleCreditGet("true");
        toast("Successfully Get 250 Coins for Sign In");
        GameData::AddCoins(kSignInCoins);
    }
    toMenu();
}

void SignInPage::OnGuest() { toMenu(); }

void SignInPage::toMenu() {
    if (engine::GameObject* l = loadingObj.get()) l->SetActive(true);
    if (engine::GameObject* p = signInPage.get()) p->SetActive(false);
    if (engine::Engine* e = engine::Engine::current()) e->loadScene("Menu");
}

ZV_TYPE(SignInPage, engine::Behaviour) {
    t.staticField("instance", &SignInPage::instance);
    t.field("loadingObj", &SignInPage::loadingObj);
    t.field("signInPage", &SignInPage::signInPage);
    t.op("onSigIn", &SignInPage::onSigIn);
    t.op("OnGuest", &SignInPage::OnGuest);
    t.op("OnCallBackSignWithGoogle", &SignInPage::OnCallBackSignWithGoogle);
}

}  // namespace game
