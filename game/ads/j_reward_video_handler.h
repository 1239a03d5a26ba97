// JRewardVideoHandler: adapter of the network with preloaded and rewarded interstitials, whose
// events arrive as texts at onAppLovinEventReceived (its scene object's name is registered with
// the SDK as the listener). Interstitials for the waterfalls; the third link of the rewarded chain.
// Depends on engine/core, kits/ads/reward_ads.h, game/ads/reward_gate.h, game/common/instances.h.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "game/ads/reward_gate.h"

namespace game {

class JRewardVideoHandler : public engine::Behaviour {
public:
    static inline engine::Ref<JRewardVideoHandler> instance;

    void Awake() override;
    void Start() override;

    bool ShowInterstitailAdAppLovin();
    void ShowRewardedAdApplovin();
    void onAppLovinEventReceived(const std::string& ev);

    // Whether an event text reports a watched video: its approval (tested by containment; the
    // load, failure and hide events that contain the word are not).
    static bool paysOut(std::string_view ev);

private:
    RewardGate rewardGate_;
};

}  // namespace game
