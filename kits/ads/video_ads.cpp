// The video network stand-in (see video_ads.h).
#include "kits/ads/video_ads.h"

#include "engine/core/registry.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "kits/ads/ad_kit.h"

namespace kits {

namespace {

// Shows ads by placement and hands each outcome to the callback given with that show. show() first
// asks isReady(), which combines the initialised state, the screen and the fill; a refusal is
// answered with Failed, while a started ad answers when AdKit reports its outcome. Both ways go
// through postResult(), so the callback runs from AdKit's queue and not inside show().
constexpr const char* kNetwork = "video";

struct State {
    bool initialized = false;
    bool testMode = false;
    std::string gameId;
};

State& state() {
    static State s;
    return s;
}

void postResult(const VideoAds::ShowOptions& options, ShowResult result) {
    if (!options.resultCallback) return;
    // Only the callback is copied into the queue, as options belongs to the caller and may be gone
    // by delivery.
    auto cb = options.resultCallback;
    AdKit::post([cb, result] { cb(result); });
}

ShowResult resultOf(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Finished: return ShowResult::Finished;
        case AdOutcome::Skipped: return ShowResult::Skipped;
        case AdOutcome::Failed: return ShowResult::Failed;
    }
    // Reached just by a value outside the enum, which is reported as Failed.
    return ShowResult::Failed;
}

ZV_ON_REGISTER(video_ads_hooks) {
    AdKit::addResetHook(&VideoAds::reset);
}

}  // namespace

const char* showResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Finished: return "Finished";
        case ShowResult::Skipped: return "Skipped";
        case ShowResult::Failed: return "Failed";
    }
    return "Failed";
}

bool VideoAds::isSupported() {
    const std::string p = engine::Application::platform();
    return p == "Android" || p == "iOS";
}

void VideoAds::initialize(const std::string& gameId, bool testMode) {
    // An unsupported platform leaves the state untouched, so on a fresh state isReady() stays
    // false and each show reports Failed.
    if (!isSupported()) {
        engine::Log::warn("video ads: the platform " + engine::Application::platform() + " is not supported");
        return;
    }
    State& s = state();
    s.initialized = true;
    s.testMode = testMode;
    s.gameId = gameId;
    engine::Log::info("video ads: initialised with game " + gameId + (testMode ? " (test mode)" : ""));
}

bool VideoAds::isInitialized() { return state().initialized; }
const std::string& VideoAds::gameId() { return state().gameId; }

bool VideoAds::isReady(std::string_view placementId) {
    // The placement name itself is the fill kind asked of AdKit, so placements can be filled
    // separately. An empty name is refused before AdKit is asked.
    return state().initialized && !placementId.empty() && !AdKit::fullScreenBusy() &&
           AdKit::hasFill(kNetwork, placementId);
}

void VideoAds::show(const std::string& placementId, ShowOptions options) {
    if (!isReady(placementId)) {
        engine::Log::warn("video ads: placement " + placementId + " is not ready");
        postResult(options, ShowResult::Failed);
        return;
    }
    AdKit::beginFullScreen(kNetwork, placementId, options.rewarded ? AdFormat::Rewarded : AdFormat::Interstitial, [options](AdOutcome outcome) { postResult(options, resultOf(outcome)); });
}

void VideoAds::reset() { state() = State{}; }

}  // namespace kits
