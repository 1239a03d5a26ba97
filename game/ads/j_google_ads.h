// JGoogleAds: adapter of the display ad network: the network banner at the top of the screen,
// interstitials (one new object per request, no timer retries: a show that finds none loaded and
// no request under way starts one) and the network's shared rewarded video, the last link of the
// rewarded chain. Every SDK event is logged; the rewarded event pays through JVideoAds.
// Depends on engine/core, kits/ads/display_ads.h, game/ads/reward_gate.h.
#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "game/ads/reward_gate.h"
#include "kits/ads/display_ads.h"

namespace game {

class JGoogleAds : public engine::Behaviour {
public:
    static inline engine::Ref<JGoogleAds> instance;

    std::string appId;
    std::shared_ptr<kits::DisplayBanner> bannerView;
    std::string bannerId;
    std::string interstitialUnitId;
    std::string rewardedUnitId;
    bool isInterstitialAdLoading = false;
    std::shared_ptr<kits::DisplayInterstitial> interstitial;
    std::shared_ptr<kits::DisplayRewardedVideo> rewardBasedVideo;
    bool isRewardedVideoLoading = false;

    void Awake() override;
    void OnDestroy() override;

    void InitializeAll();
    void InitializeInterstisial();
    void InitializeRewardedVideo();
    bool ShowInterstitialAd();
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void CreateBanner() {}
    void ShowRewardedVideoAd();

    // SDK events.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialClosed();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const std::string& type, int amount);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    // What is held, for scripts and tests.
    bool hasBanner() const { return bannerView != nullptr; }
    bool hasInterstitial() const { return interstitial != nullptr; }
    bool hasRewardBasedVideo() const { return rewardBasedVideo != nullptr; }

private:
    RewardGate rewardGate_;
    bool rewardedHandlersAttached_ = false;
};

}  // namespace game
