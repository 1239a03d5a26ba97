// JVideoAds: adapter of the video ad network. Video interstitials on the placement "display",
// non-rewarded and rewarded videos on `zoneId`; the first link of the rewarded chain, and the
// video-watched callback through which every network's pay-out reaches the live screen
// controller (the car menu, then the level controller).
// Depends on engine/core, kits/ads/video_ads.h, game/ads/reward_gate.h, game/common/instances.h.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "game/ads/reward_gate.h"
#include "kits/ads/video_ads.h"

namespace game {

class JVideoAds : public engine::Behaviour {
public:
    static inline engine::Ref<JVideoAds> instance;
    static constexpr const char* kInterstitialPlacement = "display";

    std::string zoneId = "rewardedVideo";
    std::string gameId;
    bool isInitialized = false;

    void Awake() override;

    void Initialize();
    bool ShowInterstialAd();
    void ShowAds();
    void GiveRewardsByVideo();
    void GiveRewards();
    void HandleShowResults(kits::ShowResult result);
    void HandleShowResultsJustAds(kits::ShowResult result);
    void GiveSomeReward();

private:
    RewardGate rewardGate_;
};

}  // namespace game
