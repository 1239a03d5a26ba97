// Toast wrapper.
#include "game/services/j_notification.h"

#include "kits/services/native_plugin.h"

namespace game {

// Shows messages as short toasts through the native plugin, once Awake has published this object
// as the live instance that callers go through.
void JNotification::Awake() { instance = this; }

void JNotification::ToastMessage(const std::string& msg) { kits::Toast::show(msg, kits::Toast::Duration::Short); }

ZV_TYPE(JNotification, engine::Behaviour) {
    t.staticField("instance", &JNotification::instance);
    t.op("ToastMessage", &JNotification::ToastMessage);
}

}  // namespace game
