// The services facade. Forwards go by name through the registry to the target's live instance.
#include "game/services/j_all_calls.h"

#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/scenario.h"
#include "engine/platform/settings.h"
#include "engine/time/time.h"
#include "game/ads/j_ad_controller.h"
#include "game/ads/j_ads_handler.h"
#include "game/common/instances.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_zevrando.h"
#include "game/frontend/sign_in_page.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"
#include "game/rewards/j_free_credit.h"
#include "game/services/j_facebook.h"
#include "game/services/j_game_services.h"
#include "game/services/j_notification.h"

namespace game {

namespace {
// Puts ads, sign-in, sharing and coin credits behind one object, with many calls simply passed on
// to another service. A credit runs in two halves. The start checks the paid flag, records
// freeCreditType and nativeOutTime, and opens the share or the channel page; OnApplicationFocus
// later compares the time away with kEarlyReturn, pays or refuses, and clears the type. Those two
// fields link the halves, so a start must set both before it opens anything. The paid flags are
// kept in the store as texts, the early-return counters in the object.
constexpr float kEarlyReturn = 3.0f;
}  // namespace

// A free function that goes straight to JNotification, so it can be used without a JAllCalls
// instance.
void toast(const std::string& msg) { callLive(&JNotification::ToastMessage, msg); }

// Reads one placement name and two floats from a single text; op only names the caller in the
// warning. at is written last, so a refused text leaves it as it was, while the floats may already
// have changed.
bool parsePlacementArgs(const std::string& text, const char* op, std::string& at, float& xval, float& yval) {
    // The tests run left to right: the count must be known to be 3 before w[1] and w[2] are read.
    std::vector<std::string> w;
    if (!engine::splitScenarioLine(text, w) || w.size() != 3 || !engine::OpArg::of(w[1]).toFloat(xval) ||
        !engine::OpArg::of(w[2]).toFloat(yval)) {
        engine::Log::warn(std::string(op) + " needs \"placement min max\", got \"" + text + "\"");
        return false;
    }
    at = w[0];
    return true;
}

// When several instances wake, the last one becomes the one reached through instance.
void JAllCalls::Awake() { instance = this; }

void JAllCalls::SignInGoogle() { callLive(&JGameServices::SignIn); }

bool JAllCalls::IsConnectedWithGoogle() { return askLive(&JGameServices::IsConnected); }

void JAllCalls::ShowLeaderboard() { callLive(&JGameServices::ShowLeaderBoard); }
void JAllCalls::ShowAchivements() { callLive(&JGameServices::ShowAchivements); }
void JAllCalls::SubmitScore(int _score) { callLive(&JGameServices::SubmitScore, _score); }
void JAllCalls::UnlockAchivments(int n) { callLive(&JGameServices::UnlockAchivements, n); }
void JAllCalls::Share() { callLive(&JFacebook::OnShareNative); }
// Opens the same native share as Share; nothing here selects WhatsApp as the target.
void JAllCalls::OnWhatsAppShare() { callLive(&JFacebook::OnShareNative); }
void JAllCalls::ToastMessage(const std::string& msg) { toast(msg); }
void JAllCalls::ShowCSmallBanner() { callLive(&JAdsHandler::ShowCBannerAds); }
void JAllCalls::ShowBigAd() { callLive(&JAdsHandler::ShowCBigAds); }
void JAllCalls::ShowMoreGames() { callLive(&JAdsHandler::ShowMoreGame); }
void JAllCalls::HideAll() { callLive(&JAdsHandler::HideAll); }
void JAllCalls::ShowExitPage() { callLive(&JAdsHandler::ShowExitPage); }
void JAllCalls::ShowExitPage2() { callLive(&JAdsHandler::ShowExitPage2); }
void JAllCalls::ShowFreeCredit() { callLive(&JAdsHandler::ShowFreeCredit); }

// at is taken by value because the routine goes on after ShowAdAt has returned; a reference could
// dangle by the time the wait ends.
engine::Routine JAllCalls::placementAfter(std::string at, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    // The call is made after the wait, so it goes to the controller that is live then, not the one
    // from when the routine started.
    callLive(&JAdController::ShowAd, at);
}

void JAllCalls::ShowAdAt(const std::string& at, float xval, float yval) {
    // The delay is drawn between the two bounds, in seconds: 0.45 and 0.85 may give 0.6.
    float wait = engine::Random::range(xval, yval);
    startRoutine(placementAfter(at, wait), "ShowAdAt " + at);
}

void JAllCalls::ShowBanner() { callLive(&JAdController::ShowBanner); }
void JAllCalls::HideBanner() { callLive(&JAdController::HideBanner); }
void JAllCalls::GiveRewards() { callLive(&JAdController::GiveRewards); }
void JAllCalls::ShowRewardedAdChartboost() { callLive(&JAdController::ShowRewardedAdChartboost); }
void JAllCalls::ShowRewardedAdApplovin() { callLive(&JAdController::ShowRewardedAdApplovin); }
void JAllCalls::ShowRewardedAdGoolge() { callLive(&JAdController::ShowRewardedAdGoolge); }
// Unlike its neighbours this forwards to a method of another name, the AppLovin interstitial.
void JAllCalls::ShowAfterFailRewardAds() { callLive(&JAdController::ShowInterstialAppLovin); }
void JAllCalls::ShowLoadingAds() { callLive(&JAdController::ShowLoadingAds); }
void JAllCalls::ShowDirectAds() { callLive(&JAdController::ShowDirectAds); }

// The market scheme opens the Android store app, here at the page of the running app's own
// identifier.
void JAllCalls::OnRate() { engine::Application::openURL("market://details?id=" + engine::Application::identifier()); }
void JAllCalls::LikeFBPage() { engine::Application::openURL(engine::Settings::get("JAds.facebookPage")); }

// Passes the finished sign-in on to both pages that handle it, the menu first.
void JAllCalls::CallBackSignInGoogle() {
    callLive(&MenuZevrando::OnCallBackSignWithGoogle);
    callLive(&SignInPage::OnCallBackSignWithGoogle);
}

// Only reads the paid flag; payShare sets it when the player comes back. A share that was opened
// but never returned from leaves the credit open.
void JAllCalls::startShareCredit(const char* flagKey, const char* creditType) {
    if (GameData::flag(flagKey)) {
        toast("Already Rewarded for sharing");
        return;
    }
    // Set before the share opens, because the return to the app reads both fields. Starting
    // another credit before coming back replaces this one, as only one type can be pending.
    freeCreditType = creditType;
    nativeOutTime = engine::Time::time();
    OnWhatsAppShare();
}

// The type text must match a branch in OnApplicationFocus, and the flag key must be the one that
// branch passes to payShare; otherwise the return pays nothing or the check here reads a different
// flag.
void JAllCalls::WhatsAppNormalShareToGetCoins() { startShareCredit("IsWhatsAppNormalCreditGet", "WhatsAppNormal"); }
void JAllCalls::WhatsAppGroupShareToGetCoins() { startShareCredit("IsWhatsAppGroupCreditGet", "WhatsAppGroup"); }

// Both credit types share the one subscription flag, so a payment for either closes both.
void JAllCalls::startSubscribeCredit(const char* creditType) {
    // Paid once, like the share credits: every subscribe button reaches this.
    if (IsSubscribeChannel()) {
        toast(kAlreadySubscribed);
        return;
    }
    freeCreditType = creditType;
    nativeOutTime = engine::Time::time();
    engine::Application::openURL(engine::Settings::get("JAds.youTubeSubUrl"));
}

void JAllCalls::OnYoutubeSubscribeClick() { startSubscribeCredit("YouTube"); }
void JAllCalls::OnYoutubeSubscribeBy() { startSubscribeCredit("YouTubeBy"); }
// Marks the channel as subscribed without adding coins.
void JAllCalls::SetSubscriptionOnOverCount() { SetIsSubscribeChannelTo("true"); }

// Settles a share when the player returns. A return after the waiting time is paid at once. An
// early one depends on counter, the field for that kind of share: at 0 it is refused and counter
// becomes 1, and the next early return finds 1, is paid and raises it to 2.
void JAllCalls::payShare(const char* flagKey, int coins, int& counter, bool early, float now) {
    const std::string paid = "Successfully Rewarded " + std::to_string(coins) + " Coins";
    if (!early) {
        nativeOutTime = now;
        // This is the flag startShareCredit checks, so once it is written a further start ends in
        // the "Already Rewarded" message.
        setPrefText(flagKey, "true");
        GameData::AddCoins(coins);
        toast(paid);
        return;
    }
    if (counter <= 0) {
        toast("Must Share With Group, Try Again");
    } else {
        setPrefText(flagKey, "true");
        GameData::AddCoins(coins);
        toast(paid);
    }
    // Counts early returns, refused and paid alike; a return after the waiting time has already
    // left the method and does not change it.
    ++counter;
}

void JAllCalls::OnApplicationFocus(bool focus) {
    // Losing focus must not touch the pending credit, which is settled on the way back.
    if (!focus) return;
    const float now = engine::Time::time();
    // With nativeOutTime 10, a return at 12.9 is early and one at 13 is not.
    const bool early = now < nativeOutTime + kEarlyReturn;
    // An empty type matches no branch, so an ordinary return to the app pays nothing and shows no
    // message.
    if (freeCreditType == "WhatsAppGroup") {
        payShare("IsWhatsAppGroupCreditGet", 1000, whatsAppGCount, early, now);
    } else if (freeCreditType == "WhatsAppNormal") {
        payShare("IsWhatsAppNormalCreditGet", 200, whatsAppNCount, early, now);
    } else if (freeCreditType == "YouTube" || freeCreditType == "YouTubeBy") {
        if (early) {
            // The first early return only raises the count from 0 to 1. The second finds 1, sets
            // the subscribed flag without coins, resets the count and leaves it at 1 again. From
            // then on startSubscribeCredit answers that the channel is already subscribed.
            if (subscriptionCount > 0) {
                SetSubscriptionOnOverCount();
                subscriptionCount = 0;
            }
            ++subscriptionCount;
            toast("Must subscribe to channel, Try Again");
        } else if (IsSubscribeChannel()) {
            // Paid (or taken as done) elsewhere while the channel page was open.
            toast(kAlreadySubscribed);
        } else {
            nativeOutTime = now;
            callLive(&JFreeCredit::SubscribeSuccessfully);
            // The amount is written here as text and again in the AddCoins call below, so the two
            // must be changed together.
            toast("You just rewarded 1,000 coins for subscribing our channel");
            GameData::AddCoins(1000);
            // Set before the menu and the game manager are called, so whatever they read from the
            // store already shows the subscription and the new coins.
            SetIsSubscribeChannelTo("true");
            callLive(&Menu::CallBackOnYouTubeSubscripe);
            callLive(&GameManager::UpdateCurrency);
            callLive(&GameManager::SetAvailablityList);
        }
    }
    // Cleared after each return, paid or refused. Without this the next focus change would settle
    // the same credit again; a retry therefore has to begin with a new start.
    freeCreditType.clear();
}

// These getters and setters work on the stored texts directly and use no member, so they need no
// instance. Here "true" is written to mark a credit as paid, but the setters store whatever text
// they are given.
bool JAllCalls::IsWhatsAppGroupCreditGet() { return GameData::flag("IsWhatsAppGroupCreditGet"); }
void JAllCalls::SetIsWhatsAppGroupCreditGet(const std::string& v) { setPrefText("IsWhatsAppGroupCreditGet", v); }
bool JAllCalls::IsWhatsAppNormalCreditGet() { return GameData::flag("IsWhatsAppNormalCreditGet"); }
void JAllCalls::SetIsWhatsAppNormalCreditGet(const std::string& v) { setPrefText("IsWhatsAppNormalCreditGet", v); }
// Read by both halves of the subscribe credit and by SubscribeButton at scene start.
bool JAllCalls::IsSubscribeChannel() { return GameData::flag("IsSubscribeChannel"); }
void JAllCalls::SetIsSubscribeChannelTo(const std::string& v) { setPrefText("IsSubscribeChannel", v); }
bool JAllCalls::IsSignInGoogleCreditGet() { return GameData::flag("IsSignInGoogleCreditGet"); }
void JAllCalls::SetIsSignInGoogleCreditGet(const std::string& v) { setPrefText("IsSignInGoogleCreditGet", v); }
bool JAllCalls::IsSignInFacebookCreditGet() { return GameData::flag("IsSignInFacebookCreditGet"); }
void JAllCalls::SetIsSignInFacebookCreditGet(const std::string& v) { setPrefText("IsSignInFacebookCreditGet", v); }

// Makes the facade callable by name. The quoted names are independent of the C++ identifiers, so
// existing callers by name depend on these strings staying as they are.
ZV_TYPE(JAllCalls, engine::Behaviour) {
    t.staticField("instance", &JAllCalls::instance);
    t.field("whatsAppNCount", &JAllCalls::whatsAppNCount);
    t.field("whatsAppGCount", &JAllCalls::whatsAppGCount);
    t.field("freeCreditType", &JAllCalls::freeCreditType);
    t.field("nativeOutTime", &JAllCalls::nativeOutTime);
    t.field("subscriptionCount", &JAllCalls::subscriptionCount);
    t.op("SignInGoogle", &JAllCalls::SignInGoogle);
    // Registered as a query and not as an op because its result is wanted.
    t.query("IsConnectedWithGoogle", &JAllCalls::IsConnectedWithGoogle);
    t.op("ShowLeaderboard", &JAllCalls::ShowLeaderboard);
    t.op("ShowAchivements", &JAllCalls::ShowAchivements);
    t.op("SubmitScore", &JAllCalls::SubmitScore);
    t.op("UnlockAchivments", &JAllCalls::UnlockAchivments);
    t.op("Share", &JAllCalls::Share);
    t.op("OnWhatsAppShare", &JAllCalls::OnWhatsAppShare);
    t.op("SignInFacebook", &JAllCalls::SignInFacebook);
    t.op("ToastMessage", &JAllCalls::ToastMessage);
    t.op("ShowCSmallBanner", &JAllCalls::ShowCSmallBanner);
    t.op("ShowBigAd", &JAllCalls::ShowBigAd);
    t.op("ShowMoreGames", &JAllCalls::ShowMoreGames);
    t.op("HideAll", &JAllCalls::HideAll);
    t.op("ShowExitPage", &JAllCalls::ShowExitPage);
    t.op("ShowExitPage2", &JAllCalls::ShowExitPage2);
    t.op("ShowFreeCredit", &JAllCalls::ShowFreeCredit);
    // "levelCom 0.45 0.85": the placement and the two bounds in one argument.
    t.rawOp("ShowAdAt", engine::ArgKind::Text, false, [](JAllCalls* self, const engine::OpArg& a) {
        std::string at;
        float x = 0, y = 0;
        // On a malformed text the parser has already logged a warning, and no routine is started.
        if (parsePlacementArgs(a.text, "JAllCalls.ShowAdAt", at, x, y)) self->ShowAdAt(at, x, y);
    });
    t.op("ShowBanner", &JAllCalls::ShowBanner);
    t.op("HideBanner", &JAllCalls::HideBanner);
    t.op("GiveRewards", &JAllCalls::GiveRewards);
    t.op("ShowRewardedAdChartboost", &JAllCalls::ShowRewardedAdChartboost);
    t.op("ShowRewardedAdApplovin", &JAllCalls::ShowRewardedAdApplovin);
    t.op("ShowRewardedAdGoolge", &JAllCalls::ShowRewardedAdGoolge);
    t.op("ShowAfterFailRewardAds", &JAllCalls::ShowAfterFailRewardAds);
    t.op("ShowLoadingAds", &JAllCalls::ShowLoadingAds);
    t.op("ShowDirectAds", &JAllCalls::ShowDirectAds);
    t.op("OnRate", &JAllCalls::OnRate);
    t.op("LikeFBPage", &JAllCalls::LikeFBPage);
    t.op("CallBackSignInGoogle", &JAllCalls::CallBackSignInGoogle);
    t.op("WhatsAppNormalShareToGetCoins", &JAllCalls::WhatsAppNormalShareToGetCoins);
    t.op("WhatsAppGroupShareToGetCoins", &JAllCalls::WhatsAppGroupShareToGetCoins);
    t.op("OnYoutubeSubscribeClick", &JAllCalls::OnYoutubeSubscribeClick);
    t.op("OnYoutubeSubscribeBy", &JAllCalls::OnYoutubeSubscribeBy);
    // The static setters are registered through staticOp, apart from the operations above that
    // work on an instance.
    t.staticOp("SetSubscriptionOnOverCount", &JAllCalls::SetSubscriptionOnOverCount);
    t.staticOp("SetIsWhatsAppGroupCreditGet", &JAllCalls::SetIsWhatsAppGroupCreditGet);
    t.staticOp("SetIsWhatsAppNormalCreditGet", &JAllCalls::SetIsWhatsAppNormalCreditGet);
    t.staticOp("SetIsSubscribeChannelTo", &JAllCalls::SetIsSubscribeChannelTo);
    t.staticOp("SetIsSignInGoogleCreditGet", &JAllCalls::SetIsSignInGoogleCreditGet);
    t.staticOp("SetIsSignInFacebookCreditGet", &JAllCalls::SetIsSignInFacebookCreditGet);
}

}  // namespace game
