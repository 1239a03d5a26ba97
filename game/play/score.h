// Score: a development aid. Key S types `fullscore` and then `fullscore2` into the object's UI
// text, all within the frame, so the text ends up showing `fullscore2`.
// Depends on engine/input, engine/ui.
#pragma once
#include <string>

#include "engine/core/component.h"

namespace game {

class Score : public engine::Behaviour {
public:
    std::string fullscore;
    std::string fullscore2;
    std::string currentscore;

    void Update() override;

private:
    void typeOut(const std::string& full);
};

}  // namespace game
