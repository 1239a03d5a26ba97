// LevelButtons: one button of the level selection page. It shows whether its level is open
// ("Level N") or locked ("Lock" and the lock symbol), the stars and best score earned on it and how
// many rewarded videos would open it, and hands a click to the car menu.
// Depends on engine/core, engine/ui, game/progress (GameData); the menu through game/frontend/menu.h
// in the .cpp only.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace game {

class LevelButtons : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> stars;
    engine::Ref<engine::GameObject> lockObj;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> levelBest;
    int levelNo = 0;
    engine::Ref<engine::Text> watchText;

    void Start() override;
    void CheckLock();
    void SetStar();
    void OnModeChage(int modeNo);
    void OnLevelClick(int levelNo);
};

}  // namespace game
