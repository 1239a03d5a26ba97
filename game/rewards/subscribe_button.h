// SubscribeButton: a stand-alone "subscribe to the channel" button. It goes through the facade's
// subscription credit and turns itself off for good once the channel counts as subscribed,
// at once when the facade pays (JFreeCredit::OnSubscribed) or when its scene starts.
// Depends on engine/core, engine/ui, game/rewards/j_free_credit.h, game/services (facade).
#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace game {

class SubscribeButton : public engine::Behaviour {
public:
    SubscribeButton() = default;
    // A copy holds no handler of its own until it is enabled.
    SubscribeButton(const SubscribeButton& o) : engine::Behaviour(o) {}

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnSubscribed();
    void SubscribeNow();

private:
    std::uint64_t handlerId_ = 0;
};

}  // namespace game
