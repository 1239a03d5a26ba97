// JChartboost (see j_chartboost.h).
#include "game/ads/j_chartboost.h"

#include "game/common/instances.h"
#include "game/services/j_all_calls.h"

namespace game {

// Holds the place of one network in the rewarded chain, so a request that reaches it goes straight
// on to JAllCalls and no gate is opened here.
void JChartboost::Awake() { instance = this; }

// With no live JAllCalls the call does nothing, and the request ends here without a video.
void JChartboost::ShowRewardedChartboost() { callLive(&JAllCalls::ShowRewardedAdApplovin); }

ZV_TYPE(JChartboost, engine::Behaviour) {
    t.staticField("instance", &JChartboost::instance);
    t.op("ShowRewardedChartboost", &JChartboost::ShowRewardedChartboost);
    t.op("ShowInterestitialChartboost", &JChartboost::ShowInterestitialChartboost);
    t.op("RequestInterestitialAd", &JChartboost::RequestInterestitialAd);
    t.op("RequestRewardedVideo", &JChartboost::RequestRewardedVideo);
}

}  // namespace game
