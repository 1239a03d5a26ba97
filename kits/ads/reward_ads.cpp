// The rewarded-interstitial network stand-in (see reward_ads.h).
#include "kits/ads/reward_ads.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/platform/log.h"
#include "kits/ads/ad_kit.h"

namespace kits {

namespace {

// Keeps one ad of each requested kind preloaded and reports events as texts to a scene object
// found by name. load() marks the kind as requested and posts a fill check; a granted check fills
// the slot, a show empties it, and the end of the show starts the next load. The shared State
// holds both slots and the listener's name. Loading needs initializeSdk() first.
constexpr const char* kNetwork = "reward";

struct Slot {
    bool requested = false;  // the game asked for this kind: keep one preloaded
    bool loading = false;
    bool loaded = false;
};

struct State {
    bool initialized = false;
    std::string listener;
    Slot inter, rewarded;
};

State& state() {
    static State s;
    return s;
}

void send(std::string text) {
    AdKit::post([text = std::move(text)] {
        // The listener is looked up at delivery, so a text queued before a change of listener goes
        // to the new one. With an empty name or no current engine it is dropped.
        const std::string& name = state().listener;
        engine::Engine* e = engine::Engine::current();
        if (name.empty() || !e) return;
        if (engine::GameObject* g = e->find(name)) g->SendMessage(RewardAds::kEventOperation, engine::OpArg::of(text));
    });
}

void load(bool rewardedKind) {
    State& s = state();
    Slot& slot = rewardedKind ? s.rewarded : s.inter;
    // Set before the initialisation check, so an early request is remembered: once the SDK is
    // initialised, a fill change to ready picks it up.
    slot.requested = true;
    if (!s.initialized) {
        engine::Log::warn("reward ads: preload asked before the SDK was initialised");
        return;
    }
    // Repeated preload calls and fill notices have no further effect while an ad is on its way or
    // waiting.
    if (slot.loading || slot.loaded) return;
    slot.loading = true;
    AdKit::post([rewardedKind] {
        Slot& sl = rewardedKind ? state().rewarded : state().inter;
        if (!sl.loading) return;  // reset in between
        sl.loading = false;
        sl.loaded = AdKit::hasFill(kNetwork, rewardedKind ? "rewarded" : "interstitial");
        if (rewardedKind) send(sl.loaded ? "LOADEDREWARDED" : "LOADREWARDEDFAILED");
        else send(sl.loaded ? "LOADEDINTER" : "LOADINTERFAILED");
    });
}

void onFillChange(std::string_view network, std::string_view kind, bool ready) {
    if (network != kNetwork) return;
    State& s = state();
    for (bool rewardedKind : {false, true}) {
        if (!kind.empty() && kind != (rewardedKind ? "rewarded" : "interstitial")) continue;
        Slot& slot = rewardedKind ? s.rewarded : s.inter;
        // requested stays set when fill is lost, so its return starts a new load. A load already
        // in flight is left alone and reads the fill on delivery.
        if (!ready) slot.loaded = false;
        else if (slot.requested) load(rewardedKind);
    }
}

ZV_ON_REGISTER(reward_ads_hooks) {
    AdKit::addFillListener(onFillChange);
    AdKit::addResetHook(&RewardAds::reset);
}

}  // namespace

void RewardAds::initializeSdk() {
    state().initialized = true;
    engine::Log::info("reward ads: SDK initialised");
}

bool RewardAds::initialized() { return state().initialized; }
void RewardAds::setEventListener(const std::string& objectName) { state().listener = objectName; }
const std::string& RewardAds::eventListener() { return state().listener; }

void RewardAds::preloadInterstitial() { load(false); }
// False while a full-screen ad is up, even with a loaded slot; the slot itself is kept.
bool RewardAds::hasPreloadedInterstitial() { return state().inter.loaded && !AdKit::fullScreenBusy(); }

void RewardAds::showPreloadedInterstitial() {
    if (!hasPreloadedInterstitial()) {
        engine::Log::warn("reward ads: no preloaded interstitial to show");
        return;
    }
    if (!AdKit::beginFullScreen(kNetwork, "interstitial", AdFormat::Interstitial, [](AdOutcome) {
            send("HIDDENINTER");
            // Relies on the slot having been emptied when the show began: with loaded still set,
            // load() would return at once and no next ad would come.
            load(false);
        }))
        return;
    state().inter.loaded = false;
    send("DISPLAYEDINTER");
}

void RewardAds::preloadRewardedInterstitial() { load(true); }
bool RewardAds::isRewardedInterstitialReady() { return state().rewarded.loaded && !AdKit::fullScreenBusy(); }

void RewardAds::showRewardedInterstitial() {
    if (!isRewardedInterstitialReady()) {
        engine::Log::warn("reward ads: no rewarded interstitial is ready");
        return;
    }
    if (!AdKit::beginFullScreen(kNetwork, "rewarded", AdFormat::Rewarded, [](AdOutcome outcome) {
            switch (outcome) {
                case AdOutcome::Finished:
                    send("VIDEOSTOPPEDREWARDED");
                    send("REWARDAPPROVEDINFO|10|coins");
                    break;
                case AdOutcome::Skipped: send("USERCLOSEDEARLYREWARDED"); break;
                case AdOutcome::Failed: send("REWARDTIMEOUT"); break;
            }
            send("HIDDENREWARDED");
            load(true);
        }))
        return;
    state().rewarded.loaded = false;
    send("DISPLAYEDREWARDED");
    send("VIDEOBEGANREWARDED");
}

// Clears the loading flags and the listener's name too. Unless new calls set them first, a queued
// fill check ends without a result and queued texts are dropped.
void RewardAds::reset() { state() = State{}; }

}  // namespace kits
