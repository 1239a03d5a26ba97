// AdsDataHelper: the parsed ad configuration on the service object that lives for the whole run.
// The parsing itself is AdsConfig's; this adds the single live instance, the scene-editor values
// and the log lines. Readers that come before the configuration arrives see the defaults.
// Depends on engine/core and game/ads/ads_config.h.
#pragma once
#include "engine/core/component.h"
#include "game/ads/ads_config.h"

namespace game {

class AdsDataHelper : public engine::Behaviour, public AdsConfig {
public:
    static inline engine::Ref<AdsDataHelper> instance;

    void Awake() override;

protected:
    void note(std::string_view line) override;
};

}  // namespace game
