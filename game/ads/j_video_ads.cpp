// The video network adapter (see j_video_ads.h).
#include "game/ads/j_video_ads.h"

#include "engine/platform/log.h"
#include "game/ads/j_ads.h"
#include "game/common/instances.h"
#include "game/frontend/menu.h"
#include "game/play/game_manager.h"
#include "game/services/j_all_calls.h"

namespace game {

namespace {

// The SDK answers on the main thread through its queue; the adapter may be gone by then.
std::function<void(kits::ShowResult)> resultTo(engine::Ref<JVideoAds> self, void (JVideoAds::*handler)(kits::ShowResult)) {
    return [self, handler](kits::ShowResult r) {
        if (JVideoAds* v = self.get()) (v->*handler)(r);
    };
}

// The match is exact, so "finished" in small letters is refused. When it returns false, out is
// left untouched and must not be read.
bool resultFromText(const std::string& text, kits::ShowResult& out) {
    for (kits::ShowResult r : {kits::ShowResult::Finished, kits::ShowResult::Skipped, kits::ShowResult::Failed})
        if (text == kits::showResultName(r)) {
            out = r;
            return true;
        }
    return false;
}

}  // namespace

void JVideoAds::Awake() { instance = this; }

void JVideoAds::Initialize() {
    gameId = JAds::videoAndroidId();
    // Leaves isInitialized false, so a later show call comes back here and asks again.
    if (!kits::VideoAds::isSupported()) return;
    isInitialized = true;
    kits::VideoAds::initialize(gameId, false);
}

bool JVideoAds::ShowInterstialAd() {
    // A call before initialization only starts it and reports that nothing was shown; the ad can
    // come with a later call.
    if (!isInitialized) {
        Initialize();
        return false;
    }
    if (!kits::VideoAds::isReady(kInterstitialPlacement)) return false;
    kits::VideoAds::show(kInterstitialPlacement);
    return true;
}

void JVideoAds::ShowAds() {
    if (!isInitialized) {
        Initialize();
        return;
    }
    if (kits::VideoAds::isReady()) {
        kits::VideoAds::show(zoneId, {resultTo(this, &JVideoAds::HandleShowResultsJustAds)});
        return;
    }
    // No video is ready, so the request goes to the direct ads through the facade.
    callLive(&JAllCalls::ShowDirectAds);
}

void JVideoAds::GiveRewardsByVideo() {
    // Unlike ShowAds, this goes on after initializing: a video that is not ready yet sends the
    // request down the chain at once, so the player's first tap is not lost.
    if (!isInitialized) Initialize();
    if (kits::VideoAds::isReady()) {
        // Opened before the show, so the result finds it open. When the request is passed on, this
        // gate stays closed and the network that shows the video opens its own.
        rewardGate_.open();
        kits::VideoAds::show(zoneId, {resultTo(this, &JVideoAds::HandleShowResults), true});
        return;
    }
    callLive(&JAllCalls::ShowRewardedAdChartboost);
}

void JVideoAds::GiveRewards() { GiveRewardsByVideo(); }

void JVideoAds::HandleShowResults(kits::ShowResult result) {
    if (result != kits::ShowResult::Finished) {
        // A skipped or failed video pays nothing, and nothing later pays for it either.
        if (rewardGate_.isOpen()) rewardGate_ = RewardGate{};
        return;
    }
    if (rewardGate_.pass("video", kits::showResultName(result))) GiveSomeReward();
}

// These videos owe the player nothing, so no result is acted on and no gate is involved.
void JVideoAds::HandleShowResultsJustAds(kits::ShowResult) {}

// Checks no gate itself, so an adapter must pass its own gate before calling. Both controllers are
// told, and one that is not live is skipped.
void JVideoAds::GiveSomeReward() {
    engine::Log::info("Rewarded video watched: paying the pending reward");
    callLive(&Menu::OnCallBackVideo);
    callLive(&GameManager::OnCallBackVideo);
}

ZV_TYPE(JVideoAds, engine::Behaviour) {
    t.staticField("instance", &JVideoAds::instance);
    t.field("zoneId", &JVideoAds::zoneId);
    t.field("gameId", &JVideoAds::gameId);
    t.field("isInitialized", &JVideoAds::isInitialized);
    t.op("Initialize", &JVideoAds::Initialize);
    t.op("ShowInterstialAd", &JVideoAds::ShowInterstialAd);
    t.op("ShowAds", &JVideoAds::ShowAds);
    t.op("GiveRewardsByVideo", &JVideoAds::GiveRewardsByVideo);
    t.op("GiveRewards", &JVideoAds::GiveRewards);
    t.op("GiveSomeReward", &JVideoAds::GiveSomeReward);
    // Results by name: Finished, Skipped, Failed.
    auto byName = [](void (JVideoAds::*handler)(kits::ShowResult)) {
        // Turns the text argument into a result before the handler runs. An unknown text stops
        // with a warning, so r is never used unset.
        return [handler](JVideoAds* self, const engine::OpArg& a) {
            kits::ShowResult r;
            if (!resultFromText(a.text, r)) {
                engine::Log::warn("JVideoAds: \"" + a.text + "\" is not a show result (Finished, Skipped, Failed)");
                return;
            }
            (self->*handler)(r);
        };
    };
    t.rawOp("HandleShowResults", engine::ArgKind::Text, false, byName(&JVideoAds::HandleShowResults));
    t.rawOp("HandleShowResultsJustAds", engine::ArgKind::Text, false, byName(&JVideoAds::HandleShowResultsJustAds));
}

}  // namespace game
