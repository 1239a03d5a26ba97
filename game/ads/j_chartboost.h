// JChartboost: the adapter of a network the game no longer reaches. It shows nothing; its only
// duty is to pass a rewarded request on to the next link of the chain through the facade.
// Depends on engine/core and game/common/instances.h.
#pragma once
#include "engine/core/component.h"

namespace game {

class JChartboost : public engine::Behaviour {
public:
    static inline engine::Ref<JChartboost> instance;

    void Awake() override;

    void ShowRewardedChartboost();
    void ShowInterestitialChartboost() {}
    void RequestInterestitialAd() {}
    void RequestRewardedVideo() {}
};

}  // namespace game
