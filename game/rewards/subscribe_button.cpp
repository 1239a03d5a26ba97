// The subscribe button and its hold on the subscribed event.
#include "game/rewards/subscribe_button.h"

#include "engine/platform/log.h"
#include "engine/ui/ui.h"
#include "game/rewards/j_free_credit.h"
#include "game/services/j_all_calls.h"

namespace game {

// Disables its button once the channel counts as subscribed, checked at start and then through a
// handler held on JFreeCredit::OnSubscribed from OnEnable to OnDisable. handlerId_ links the two
// calls, with 0 meaning that no handler is held.
void SubscribeButton::Start() {
    if (JAllCalls::instance && JAllCalls::IsSubscribeChannel()) OnSubscribed();
}

void SubscribeButton::OnEnable() {
    engine::Log::debug("Subscribed Event Added");
    // A repeated enable drops the earlier handler first, so one event does not reach this button
    // twice.
    if (handlerId_ != 0) JFreeCredit::OnSubscribed.remove(handlerId_);
    // The handler keeps a Ref instead of this, and does nothing once the Ref yields null.
    engine::Ref<SubscribeButton> self(this);
    handlerId_ = JFreeCredit::OnSubscribed.add([self] {
        if (SubscribeButton* b = self.get()) b->OnSubscribed();
    });
}

void SubscribeButton::OnDisable() {
    engine::Log::debug("Subscribed Event Removed");
    if (handlerId_ != 0) JFreeCredit::OnSubscribed.remove(handlerId_);
    handlerId_ = 0;
}

void SubscribeButton::OnSubscribed() {
    if (auto* b = getComponent<engine::Button>()) b->interactable = false;
}

void SubscribeButton::SubscribeNow() {
    if (JAllCalls* f = JAllCalls::instance.get()) f->OnYoutubeSubscribeClick();
}

ZV_TYPE(SubscribeButton, engine::Behaviour) {
    t.op("OnSubscribed", &SubscribeButton::OnSubscribed);
    t.op("SubscribeNow", &SubscribeButton::SubscribeNow);
}

}  // namespace game
