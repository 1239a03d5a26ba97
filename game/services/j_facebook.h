// JFacebook: the phone's share sheet through the native plugin (kits/services/native_plugin.h).
// The social network's own operations have no part in this game. Reached through the facade.
#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"  // the picture field codec
#include "engine/web/web.h"

namespace game {

class JFacebook : public engine::Behaviour {
public:
    static inline engine::Ref<JFacebook> instance;
    std::shared_ptr<const engine::Picture> icon;  // attached to the share

    void Awake() override;

    void OnShareNative();
    void PostMsg();

    // The store's public web page of this app, then the invitation (exact text).
    static std::string shareMessage();
};

}  // namespace game
