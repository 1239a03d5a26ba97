// PrefSetUpManager: writes the starting values of the store on the first run (when it wakes).
#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace game {

class PrefSetUpManager : public engine::Behaviour {
public:
    // The moment of set-up, as device seconds, while the keys are written.
    std::int64_t nextTime = 0;

    void Awake() override;
};

}  // namespace game
