// Share sheet wrapper: caption = product name, message = store web link + invitation.
#include "game/services/j_facebook.h"

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/ui/graphic.h"
#include "kits/services/native_plugin.h"

namespace game {

// Sends the share text to the phone's share sheet through the native plugin. Awake publishes this
// object as the live instance; OnShareNative then builds the text with shareMessage and shares it
// with the icon, and PostMsg is a second name for the same operation.
void JFacebook::Awake() { instance = this; }

std::string JFacebook::shareMessage() {
    // The web form of the store link (host: the platform's store web setting).
    const std::string link =
        engine::Application::browserUrlFor("market://details?id=" + engine::Application::identifier());
    return link + "\nTry this awesome game,  I am Enjoying a lot playing this game with friends ";
}

void JFacebook::OnShareNative() {
    const std::string caption = engine::Application::productName();
    const std::string message = shareMessage();
    const std::string error = kits::NativeShare::share(caption, message, icon, "");
    if (error.empty()) return;
    engine::Log::warn("share sheet: " + error + "; sharing without the image");
    // The second try passes no picture, so a share refused with the icon can still go out as text.
    // If it fails too, the error is only logged and the caller is not told.
    const std::string again = kits::NativeShare::share(caption, message, nullptr, "");
    if (!again.empty()) engine::Log::error("share sheet: " + again);
}

void JFacebook::PostMsg() { OnShareNative(); }

ZV_TYPE(JFacebook, engine::Behaviour) {
    t.staticField("instance", &JFacebook::instance);
    t.field("icon", &JFacebook::icon);
    t.op("OnShareNative", &JFacebook::OnShareNative);
    t.op("PostMsg", &JFacebook::PostMsg);
}

}  // namespace game
