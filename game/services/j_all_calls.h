// JAllCalls: the one facade through which screens reach every outside service. Each forward goes
// through the target's single live instance and does nothing while it is absent, so the game runs
// with any service missing. It also owns the credits paid when the player comes back from a share
// or the channel page.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace game {

class JAllCalls : public engine::Behaviour {
public:
    static inline engine::Ref<JAllCalls> instance;

    int whatsAppNCount = 0;
    int whatsAppGCount = 0;
    std::string freeCreditType;
    float nativeOutTime = 0;
    int subscriptionCount = 0;

    void Awake() override;
    void OnApplicationFocus(bool focus) override;

    // Game services.
    void SignInGoogle();
    bool IsConnectedWithGoogle();
    void ShowLeaderboard();
    void ShowAchivements();
    void SubmitScore(int _score);
    void UnlockAchivments(int n);
    // Social and toasts.
    void Share();
    void OnWhatsAppShare();
    void SignInFacebook() {}
    void ToastMessage(const std::string& msg);
    // Promotion overlays.
    void ShowCSmallBanner();
    void ShowBigAd();
    void ShowMoreGames();
    void HideAll();
    void ShowExitPage();
    void ShowExitPage2();
    void ShowFreeCredit();
    // Ads.
    void ShowAdAt(const std::string& at, float xval, float yval);
    void ShowBanner();
    void HideBanner();
    void GiveRewards();
    void ShowRewardedAdChartboost();
    void ShowRewardedAdApplovin();
    void ShowRewardedAdGoolge();
    void ShowAfterFailRewardAds();
    void ShowLoadingAds();
    void ShowDirectAds();
    // Links.
    void OnRate();
    void LikeFBPage();
    // Callbacks to the screens.
    void CallBackSignInGoogle();
    // Credits.
    void WhatsAppNormalShareToGetCoins();
    void WhatsAppGroupShareToGetCoins();
    void OnYoutubeSubscribeClick();
    void OnYoutubeSubscribeBy();
    static void SetSubscriptionOnOverCount();

    // Credit flags (persistent flag texts).
    static bool IsWhatsAppGroupCreditGet();
    static void SetIsWhatsAppGroupCreditGet(const std::string& _val);
    static bool IsWhatsAppNormalCreditGet();
    static void SetIsWhatsAppNormalCreditGet(const std::string& _val);
    static bool IsSubscribeChannel();
    static void SetIsSubscribeChannelTo(const std::string& _val);
    static bool IsSignInGoogleCreditGet();
    static void SetIsSignInGoogleCreditGet(const std::string& _val);
    static bool IsSignInFacebookCreditGet();
    static void SetIsSignInFacebookCreditGet(const std::string& _val);

private:
    engine::Routine placementAfter(std::string at, float seconds);
    void startShareCredit(const char* flagKey, const char* creditType);
    void startSubscribeCredit(const char* creditType);
    void payShare(const char* flagKey, int coins, int& counter, bool early, float now);
};

// A toast through the live notification service; nothing when it is absent.
void toast(const std::string& msg);

// "levelCom 0.45 0.85", the one-text argument of the ShowAd operations of buttons and scripts: the
// placement and the two bounds of the random wait. Any other text is refused with a warning that
// names the operation (`op`, "Menu.ShowAd").
bool parsePlacementArgs(const std::string& text, const char* op, std::string& at, float& xval, float& yval);

// What a subscribe button answers once the channel credit has been paid.
inline constexpr char kAlreadySubscribed[] = "Already Rewarded for subscribing";

}  // namespace game
