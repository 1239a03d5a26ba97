// The rewarded-interstitial network adapter (see j_reward_video_handler.h).
#include "game/ads/j_reward_video_handler.h"

#include "engine/core/game_object.h"
#include "game/ads/j_video_ads.h"
#include "game/common/instances.h"
#include "game/services/j_all_calls.h"
#include "kits/ads/reward_ads.h"

namespace game {

// Turns the SDK's event texts into at most one payment per video shown. Awake sets up the SDK
// before Start preloads both kinds of ad and registers the listener. A rewarded show opens the
// gate, and an approval then has to pass paysOut and the gate before JVideoAds pays.
void JRewardVideoHandler::Awake() {
    instance = this;
    kits::RewardAds::initializeSdk();
}

void JRewardVideoHandler::Start() {
    kits::RewardAds::preloadInterstitial();
    kits::RewardAds::preloadRewardedInterstitial();
    kits::RewardAds::setEventListener(gameObject()->name);
}

bool JRewardVideoHandler::ShowInterstitailAdAppLovin() {
    // False lets the caller turn to another network.
    if (!kits::RewardAds::hasPreloadedInterstitial()) return false;
    kits::RewardAds::showPreloadedInterstitial();
    return true;
}

void JRewardVideoHandler::ShowRewardedAdApplovin() {
    if (kits::RewardAds::isRewardedInterstitialReady()) {
        rewardGate_.open();
        kits::RewardAds::showRewardedInterstitial();
        return;
    }
    // The gate stays closed here, since the video, if one comes, belongs to the next adapter.
    callLive(&JAllCalls::ShowRewardedAdGoolge);
}

bool JRewardVideoHandler::paysOut(std::string_view ev) {
    auto has = [ev](std::string_view part) { return ev.find(part) != std::string_view::npos; };
    // Tested first, so this text pays whatever else the event contains. "REWARDAPPROVED" alone
    // gets past the second test and pays at the last one; "DISPLAYEDREWARDED" matches nothing and
    // does not pay.
    if (has("REWARDAPPROVEDINFO")) return true;
    if (has("LOADEDREWARDED") || has("LOADREWARDEDFAILED") || has("HIDDENREWARDED")) return false;
    // A display alone is no watched video: a skipped one is displayed too.
    return has("REWARDAPPROVED");
}

void JRewardVideoHandler::onAppLovinEventReceived(const std::string& ev) {
    if (!paysOut(ev)) return;
    // An approval delivered twice still pays once per video.
    if (!rewardGate_.pass("reward", ev)) return;
    if (JVideoAds* v = JVideoAds::instance.get()) v->GiveSomeReward();
}

ZV_TYPE(JRewardVideoHandler, engine::Behaviour) {
    t.staticField("instance", &JRewardVideoHandler::instance);
    t.op("ShowInterstitailAdAppLovin", &JRewardVideoHandler::ShowInterstitailAdAppLovin);
    t.op("ShowRewardedAdApplovin", &JRewardVideoHandler::ShowRewardedAdApplovin);
    t.op("onAppLovinEventReceived", &JRewardVideoHandler::onAppLovinEventReceived);
}

}  // namespace game
