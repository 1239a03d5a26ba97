// Levelcomplet: a development aid. Key C toggles a stand-in level-complete panel and freezes or
// resumes game time. Not part of the shipped levels.
// Depends on engine/input, engine/time.
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class Levelcomplet : public engine::Behaviour {
public:
    static inline bool levelComplet = false;
    engine::Ref<engine::GameObject> CompletMenuUi;

    void Update() override;
};

}  // namespace game
