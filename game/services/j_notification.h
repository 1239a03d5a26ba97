// JNotification: short toasts through the native plugin. The facade, the free-credit panel and the
// screens reach it through its single live instance (game::toast in j_all_calls.h).
#pragma once
#include <string>

#include "engine/core/component.h"

namespace game {

class JNotification : public engine::Behaviour {
public:
    static inline engine::Ref<JNotification> instance;

    void Awake() override;
    void ToastMessage(const std::string& msg);
};

}  // namespace game
