// The display network adapter (see j_google_ads.h).
#include "game/ads/j_google_ads.h"

#include "engine/platform/log.h"
#include "game/ads/j_ads.h"
#include "game/ads/j_video_ads.h"

namespace game {

namespace {

// Handlers hold the adapter by its liveness handle: an event after the adapter is gone does nothing.
template <class... A>
std::function<void(A...)> to(engine::Ref<JGoogleAds> self, void (JGoogleAds::*handler)(A...)) {
    // The handle is captured by value and resolved again at each event, so the SDK object holds no
    // raw pointer to the adapter. A... is deduced from the handler, so one helper fits events with
    // no argument, with a message, or with a type and an amount.
    return [self, handler](A... args) {
        if (JGoogleAds* g = self.get()) (g->*handler)(args...);
    };
}

}  // namespace

void JGoogleAds::Awake() { instance = this; }

void JGoogleAds::OnDestroy() {
    // A banner must not outlive the adapter that would hide it.
    if (bannerView) bannerView->destroy();
}

// The SDK gets the app id before any ad object is made. An interstitial and a rewarded video start
// loading at once, while the banner waits for the first ShowBanner.
void JGoogleAds::InitializeAll() {
    appId = JAds::googleAndroidAppId();
    kits::DisplayAds::initialize(appId);
    interstitialUnitId = JAds::googleAndroidInterestitialId();
    rewardedUnitId = JAds::googleAndroidRewardedVideoId();
    InitializeInterstisial();
    InitializeRewardedVideo();
}

void JGoogleAds::InitializeInterstisial() {
    // The handlers are attached before loadAd, so no event of this request can arrive unheard.
    // Each call replaces the object held before.
    interstitial = kits::DisplayInterstitial::create(interstitialUnitId);
    interstitial->onLoaded = to(this, &JGoogleAds::HandleInterstitialLoaded);
    interstitial->onFailedToLoad = to(this, &JGoogleAds::HandleInterstitialFailedToLoad);
    interstitial->onOpening = to(this, &JGoogleAds::HandleAdOpened);
    interstitial->onClosed = to(this, &JGoogleAds::HandleInterstitialClosed);
    interstitial->onLeavingApplication = to(this, &JGoogleAds::HandleAdLeftApplication);
    interstitial->loadAd(kits::AdRequest{});
    // Stays true until the request loads or fails; meanwhile ShowInterstitialAd starts no second
    // one.
    isInterstitialAdLoading = true;
}

// True means an ad was really put on show. A call that finds none loaded returns false even when
// it starts a request, and that ad can only serve a later call.
bool JGoogleAds::ShowInterstitialAd() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        return true;
    }
    if (!isInterstitialAdLoading) InitializeInterstisial();
    return false;
}

void JGoogleAds::RequestBanner() {
    bannerId = JAds::googleAndroidBannerId();
    bannerView = kits::DisplayBanner::create(bannerId, kits::DisplayBanner::Size::Standard, kits::DisplayBanner::Position::Top);
    // These five handlers only write to the log, so a banner that fails to load is not asked for
    // again from here.
    bannerView->onLoaded = to(this, &JGoogleAds::HandleAdLoaded);
    bannerView->onFailedToLoad = to(this, &JGoogleAds::HandleAdFailedToLoad);
    bannerView->onOpening = to(this, &JGoogleAds::HandleAdOpened);
    bannerView->onClosed = to(this, &JGoogleAds::HandleAdClosed);
    bannerView->onLeavingApplication = to(this, &JGoogleAds::HandleAdLeftApplication);
    bannerView->loadAd(kits::AdRequest{});
}

// The first call creates and loads the banner, later ones show the one held. After HideBanner none
// is held, so the next call requests a new one.
void JGoogleAds::ShowBanner() {
    if (bannerView) bannerView->show();
    else RequestBanner();
}

void JGoogleAds::HideBanner() {
    if (!bannerView) return;
    bannerView->destroy();  // an SDK error here changes nothing for the game
    // Without the reset, ShowBanner would still see a banner and call show on the destroyed one
    // instead of requesting another.
    bannerView.reset();
}

void JGoogleAds::InitializeRewardedVideo() {
    rewardBasedVideo = kits::DisplayRewardedVideo::shared();
    // The rewarded video is one shared object that is loaded again and again, so its handlers are
    // set on the first pass only; later passes just load.
    if (!rewardedHandlersAttached_) {
        rewardedHandlersAttached_ = true;
        rewardBasedVideo->onLoaded = to(this, &JGoogleAds::HandleRewardBasedVideoLoaded);
        rewardBasedVideo->onFailedToLoad = to(this, &JGoogleAds::HandleRewardBasedVideoFailedToLoad);
        rewardBasedVideo->onOpening = to(this, &JGoogleAds::HandleRewardBasedVideoOpened);
        rewardBasedVideo->onStarted = to(this, &JGoogleAds::HandleRewardBasedVideoStarted);
        rewardBasedVideo->onRewarded = to(this, &JGoogleAds::HandleRewardBasedVideoRewarded);
        rewardBasedVideo->onClosed = to(this, &JGoogleAds::HandleRewardBasedVideoClosed);
        rewardBasedVideo->onLeavingApplication = to(this, &JGoogleAds::HandleRewardBasedVideoLeftApplication);
    }
    // The id is read again at each load, so this also works when it is reached from
    // ShowRewardedVideoAd without InitializeAll.
    rewardedUnitId = JAds::googleAndroidRewardedVideoId();
    rewardBasedVideo->loadAd(kits::AdRequest{}, rewardedUnitId);
    isRewardedVideoLoading = true;
}

void JGoogleAds::ShowRewardedVideoAd() {
    // Covers a show that comes before InitializeRewardedVideo has fetched the shared object.
    if (!rewardBasedVideo) rewardBasedVideo = kits::DisplayRewardedVideo::shared();
    if (rewardBasedVideo->isLoaded()) {
        // The gate opens before the show, so the reward event finds it open. It opens only on this
        // path, which keeps RewardGate::opened() unchanged when nothing was shown.
        rewardGate_.open();
        rewardBasedVideo->show();
        return;
    }
    // With nothing loaded this only starts a load, unless one is under way. The player sees no
    // video for this request and has to ask again.
    if (!isRewardedVideoLoading) InitializeRewardedVideo();
}

// ---- events --------------------------------------------------------------------------------------

void JGoogleAds::HandleAdLoaded() { engine::Log::info("HandleAdLoaded event received"); }
void JGoogleAds::HandleAdFailedToLoad(const std::string& message) {
    engine::Log::info("HandleFailedToReceiveAd event received with message: " + message);
}
void JGoogleAds::HandleAdOpened() { engine::Log::info("HandleAdOpened event received"); }
void JGoogleAds::HandleAdClosed() { engine::Log::info("HandleAdClosed event received"); }
void JGoogleAds::HandleAdLeftApplication() { engine::Log::info("HandleAdLeavingApplication event received"); }

void JGoogleAds::HandleInterstitialLoaded() {
    // The request is over, so a show that finds no loaded ad may start another.
    isInterstitialAdLoading = false;
    HandleAdLoaded();
}

void JGoogleAds::HandleInterstitialFailedToLoad(const std::string& message) {
    // A failed request must clear the flag too; otherwise ShowInterstitialAd would wait for it for
    // ever and never ask again.
    isInterstitialAdLoading = false;
    HandleAdFailedToLoad(message);
}

void JGoogleAds::HandleInterstitialClosed() {
    HandleAdClosed();
    if (interstitial) interstitial->destroy();
    isInterstitialAdLoading = false;
}

void JGoogleAds::HandleRewardBasedVideoLoaded() {
    isRewardedVideoLoading = false;
    engine::Log::info("HandleRewardBasedVideoLoaded event received");
}

void JGoogleAds::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    // As with interstitials, clearing the flag is what lets the next ShowRewardedVideoAd load
    // again; nothing is retried here.
    isRewardedVideoLoading = false;
    engine::Log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void JGoogleAds::HandleRewardBasedVideoOpened() { engine::Log::info("HandleRewardBasedVideoOpened event received"); }
void JGoogleAds::HandleRewardBasedVideoStarted() { engine::Log::info("HandleRewardBasedVideoStarted event received"); }
void JGoogleAds::HandleRewardBasedVideoClosed() { engine::Log::info("HandleRewardBasedVideoClosed event received"); }
void JGoogleAds::HandleRewardBasedVideoLeftApplication() {
    engine::Log::info("HandleRewardBasedVideoLeftApplication event received");
}

void JGoogleAds::HandleRewardBasedVideoRewarded(const std::string& type, int amount) {
    // The type and amount go only into the log text: "coins" and 10 give "rewarded coins 10". They
    // do not set what the player gets, since GiveSomeReward takes no argument.
    if (!rewardGate_.pass("google", "rewarded " + type + " " + std::to_string(amount))) return;
    if (JVideoAds* v = JVideoAds::instance.get()) v->GiveSomeReward();
}

ZV_TYPE(JGoogleAds, engine::Behaviour) {
    t.staticField("instance", &JGoogleAds::instance);
    t.field("appId", &JGoogleAds::appId);
    // Published under the field's name is a yes/no answer, whether a banner is held, and not the
    // SDK object itself. The interstitial and the rewarded video are published the same way.
    t.query("bannerView", &JGoogleAds::hasBanner);
    t.field("bannerId", &JGoogleAds::bannerId);
    t.field("interstitialUnitId", &JGoogleAds::interstitialUnitId);
    t.field("rewardedUnitId", &JGoogleAds::rewardedUnitId);
    t.field("isInterstitialAdLoading", &JGoogleAds::isInterstitialAdLoading);
    t.query("interstitial", &JGoogleAds::hasInterstitial);
    t.query("rewardBasedVideo", &JGoogleAds::hasRewardBasedVideo);
    t.field("isRewardedVideoLoading", &JGoogleAds::isRewardedVideoLoading);
    t.op("InitializeAll", &JGoogleAds::InitializeAll);
    t.op("InitializeInterstisial", &JGoogleAds::InitializeInterstisial);
    t.op("InitializeRewardedVideo", &JGoogleAds::InitializeRewardedVideo);
    t.op("ShowInterstitialAd", &JGoogleAds::ShowInterstitialAd);
    t.op("RequestBanner", &JGoogleAds::RequestBanner);
    t.op("ShowBanner", &JGoogleAds::ShowBanner);
    t.op("HideBanner", &JGoogleAds::HideBanner);
    t.op("CreateBanner", &JGoogleAds::CreateBanner);
    t.op("ShowRewardedVideoAd", &JGoogleAds::ShowRewardedVideoAd);
}

}  // namespace game
