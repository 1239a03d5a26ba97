// The display network stand-in (see display_ads.h).
#include "kits/ads/display_ads.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/registry.h"
#include "engine/platform/log.h"
#include "kits/ads/ad_kit.h"

namespace kits {

namespace {

// Turns load and show calls into ad events that arrive later through AdKit's queue. A load posts a
// delivery that asks AdKit for fill, updates the object's flags and raises a handler; showing a
// full-screen ad claims the screen first and then queues the opening events. The shared State
// tracks interstitials through weak pointers and owns the one rewarded video, so that a fill
// change can expire them. Work queued for an object that has since gone is dropped.
constexpr const char* kNetwork = "google";
constexpr const char* kNoFill = "No fill";

struct State {
    bool initialized = false;
    std::string appId;
    std::shared_ptr<DisplayRewardedVideo> rewarded;
    std::vector<std::weak_ptr<DisplayInterstitial>> interstitials;  // to expire on a fill change
};

State& state() {
    static State s;
    return s;
}

// Runs `fn` with the object on delivery, if it still exists.
template <class T, class F>
void later(const std::shared_ptr<T>& self, F fn) {
    // Capturing a weak pointer keeps a queued event from prolonging the object's life; if the last
    // owner lets go first, fn is not run.
    std::weak_ptr<T> weak = self;
    AdKit::post([weak, fn] {
        if (auto p = weak.lock()) fn(*p);
    });
}

template <class Handler, class... Args>
void raise(const Handler& handler, Args&&... args) {
    if (handler) handler(std::forward<Args>(args)...);
}

void onFillChange(std::string_view network, std::string_view kind, bool ready) {
    // Fill coming back does nothing here: an expired ad stays unloaded until the game calls
    // loadAd() again. An empty kind means that the change covers all kinds.
    if (network != kNetwork || ready) return;
    State& s = state();
    if (kind.empty() || kind == "interstitial") {
        for (auto& w : s.interstitials)
            if (auto p = w.lock()) p->expire();
    }
    if ((kind.empty() || kind == "rewarded") && s.rewarded) s.rewarded->expire();
}

ZV_ON_REGISTER(display_ads_hooks) {
    AdKit::addFillListener(onFillChange);
    AdKit::addResetHook(&DisplayAds::reset);
}

}  // namespace

// ---- SDK -----------------------------------------------------------------------------------------

void DisplayAds::initialize(const std::string& appId) {
    State& s = state();
    s.initialized = true;
    s.appId = appId;
    engine::Log::info("display ads: initialised with application " + appId);
}

bool DisplayAds::initialized() { return state().initialized; }
const std::string& DisplayAds::appId() { return state().appId; }

void DisplayAds::reset() {
    State& s = state();
    s.initialized = false;
    s.appId.clear();
    s.rewarded.reset();  // the next shared() is a fresh object, without the old run's handlers
    s.interstitials.clear();
}

// ---- banner --------------------------------------------------------------------------------------

std::shared_ptr<DisplayBanner> DisplayBanner::create(std::string unitId, Size size, Position position) {
    // The constructor is private, so std::make_shared cannot reach it. A shared_ptr has to own the
    // object because loadAd() calls shared_from_this().
    return std::shared_ptr<DisplayBanner>(new DisplayBanner(std::move(unitId), size, position));
}

void DisplayBanner::setVisible(bool on) {
    // Only real changes reach the journal: hiding a banner that never appeared records nothing.
    if (visible_ == on) return;
    visible_ = on;
    engine::Journal::record(std::string("ad google banner ") + (on ? "shown" : "hidden"));
}

void DisplayBanner::loadAd(const AdRequest&) {
    if (destroyed_) return;
    later(shared_from_this(), [](DisplayBanner& b) {
        if (b.destroyed_) return;
        if (!AdKit::hasFill(kNetwork, "banner")) {
            raise(b.onFailedToLoad, std::string(kNoFill));
            return;
        }
        // Set for a hidden banner too, so that a later show() can put it up at once without
        // another load.
        b.loaded_ = true;
        // The network shows a banner as soon as its ad is there, unless it was hidden.
        if (!b.hidden_) b.setVisible(true);
        raise(b.onLoaded);
    });
}

void DisplayBanner::show() {
    if (destroyed_) return;
    hidden_ = false;
    if (loaded_) setVisible(true);
}

void DisplayBanner::hide() {
    if (destroyed_) return;
    hidden_ = true;
    setVisible(false);
}

bool DisplayBanner::destroy() {
    if (destroyed_) return false;
    setVisible(false);
    destroyed_ = true;
    return true;
}

// ---- interstitial --------------------------------------------------------------------------------

std::shared_ptr<DisplayInterstitial> DisplayInterstitial::create(std::string unitId) {
    auto p = std::shared_ptr<DisplayInterstitial>(new DisplayInterstitial(std::move(unitId)));
    auto& list = state().interstitials;
    // Entries whose interstitial is gone are swept on each creation, otherwise the list would grow
    // with every ad ever made. The list does not own the ads; the caller must keep the returned
    // pointer.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(p);
    return p;
}

void DisplayInterstitial::loadAd(const AdRequest&) {
    if (destroyed_ || loading_) return;
    loading_ = true;
    later(shared_from_this(), [](DisplayInterstitial& i) {
        // Cleared before a handler runs, so that onFailedToLoad may call loadAd() again without
        // being turned away as still loading.
        i.loading_ = false;
        if (i.destroyed_) return;
        if (!AdKit::hasFill(kNetwork, "interstitial")) {
            raise(i.onFailedToLoad, std::string(kNoFill));
            return;
        }
        i.loaded_ = true;
        raise(i.onLoaded);
    });
}

void DisplayInterstitial::show() {
    if (!isLoaded()) {
        engine::Log::warn("display ads: interstitial " + unitId_ + " is not ready to be shown");
        return;
    }
    std::weak_ptr<DisplayInterstitial> weak = shared_from_this();
    // A refused start returns with loaded_ untouched and no event, so the same ad can be tried
    // again. The end callback holds the object weakly and checks destroyed_ on delivery, so
    // destroying the ad while it is up silences onClosed.
    if (!AdKit::beginFullScreen(kNetwork, "interstitial", AdFormat::Interstitial, [weak](AdOutcome) {
            if (auto p = weak.lock()) later(p, [](DisplayInterstitial& i) {
                if (!i.destroyed_) raise(i.onClosed);
            });
        }))
        return;
    loaded_ = false;  // an interstitial object shows once
    later(shared_from_this(), [](DisplayInterstitial& i) {
        if (!i.destroyed_) raise(i.onOpening);
    });
}

bool DisplayInterstitial::destroy() {
    if (destroyed_) return false;
    destroyed_ = true;
    loaded_ = false;
    return true;
}

// ---- rewarded video ------------------------------------------------------------------------------

std::shared_ptr<DisplayRewardedVideo> DisplayRewardedVideo::shared() {
    State& s = state();
    if (!s.rewarded) s.rewarded = std::shared_ptr<DisplayRewardedVideo>(new DisplayRewardedVideo());
    return s.rewarded;
}

void DisplayRewardedVideo::loadAd(const AdRequest&, const std::string& unitId) {
    // A call during a load is ignored whole, so unitId_ keeps the unit of the load in flight.
    if (loading_) return;
    unitId_ = unitId;
    loading_ = true;
    later(shared_from_this(), [](DisplayRewardedVideo& v) {
        v.loading_ = false;
        if (!AdKit::hasFill(kNetwork, "rewarded")) {
            raise(v.onFailedToLoad, std::string(kNoFill));
            return;
        }
        v.loaded_ = true;
        raise(v.onLoaded);
    });
}

void DisplayRewardedVideo::show() {
    if (!loaded_) {
        engine::Log::warn("display ads: no rewarded video is loaded");
        return;
    }
    std::weak_ptr<DisplayRewardedVideo> weak = shared_from_this();
    if (!AdKit::beginFullScreen(kNetwork, "rewarded", AdFormat::Rewarded, [weak](AdOutcome outcome) {
            auto p = weak.lock();
            if (!p) return;
            // The reward is queued ahead of the close event. Finished gives onRewarded with
            // "coins" and 1, then onClosed; Skipped and Failed give onClosed alone.
            if (outcome == AdOutcome::Finished) later(p, [](DisplayRewardedVideo& v) { raise(v.onRewarded, std::string("coins"), 1); });
            later(p, [](DisplayRewardedVideo& v) { raise(v.onClosed); });
        }))
        return;
    loaded_ = false;
    later(shared_from_this(), [](DisplayRewardedVideo& v) {
        raise(v.onOpening);
        raise(v.onStarted);
    });
}

}  // namespace kits
