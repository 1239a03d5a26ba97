// StorePage: the tabs of a store page (one content panel per tab) and a short flash on a button.
// Depends on engine/core, engine/ui (Image), engine/routine.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"

namespace game {

class StorePage : public engine::Behaviour {
public:
    static inline engine::Ref<StorePage> instance;
    static constexpr float kFlashSeconds = 0.1f;

    std::vector<engine::Ref<engine::GameObject>> storeTaps;
    int currentStoreTap = 1;

    void Awake() override;

    void TapStore(int i);
    void SetCurrentStoreDetail();
    void Flash(engine::Image* img);

private:
    engine::Routine FlashOff(engine::Ref<engine::Image> img);
};

}  // namespace game
