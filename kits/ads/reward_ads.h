// Stand-in of the rewarded-interstitial network (journal name "reward"): preloaded interstitials
// and rewarded interstitials of one default zone, with its events sent as texts to a listener
// object registered by name. Each event text reaches the operation kEventOperation of every
// component on the first active scene object of that name (nothing when there is none), through
// AdKit's queue on the main thread.
// Event texts: LOADEDINTER / LOADINTERFAILED, DISPLAYEDINTER, HIDDENINTER; LOADEDREWARDED /
// LOADREWARDEDFAILED, DISPLAYEDREWARDED, VIDEOBEGANREWARDED, then on the end of the video
// VIDEOSTOPPEDREWARDED + REWARDAPPROVEDINFO|<amount>|<currency> (finished), USERCLOSEDEARLYREWARDED
// (skipped) or REWARDTIMEOUT (failed), and HIDDENREWARDED last.
// Like the real network it keeps what was asked for preloaded: after a show, or when its fill
// comes back (AdKit kinds "interstitial", "rewarded"), it loads the next ad by itself.
// Depends on kits/ads/ad_kit.h, engine/core (find objects, messages), engine/platform/log.h.
#pragma once
#include <string>

namespace kits {

class RewardAds {
public:
    static constexpr const char* kEventOperation = "onAppLovinEventReceived";

    static void initializeSdk();
    static bool initialized();
    static void setEventListener(const std::string& objectName);
    static const std::string& eventListener();

    static void preloadInterstitial();
    static bool hasPreloadedInterstitial();
    static void showPreloadedInterstitial();

    static void preloadRewardedInterstitial();
    static bool isRewardedInterstitialReady();
    static void showRewardedInterstitial();

    static void reset();
};

}  // namespace kits
