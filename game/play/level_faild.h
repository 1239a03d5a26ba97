// LevelFaild: a development aid. Key F toggles a stand-in level-failed panel and freezes or
// resumes game time. Not part of the shipped levels.
// Depends on engine/input, engine/time.
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class LevelFaild : public engine::Behaviour {
public:
    static inline bool LevelIsFaild = false;
    engine::Ref<engine::GameObject> FaildmenuUi;

    void Update() override;
};

}  // namespace game
