// Development aid: the S key.
#include "game/play/score.h"

#include "engine/input/input.h"
#include "engine/ui/graphic.h"

namespace game {

// Grows currentscore prefix by prefix, but the UI text is written once per string, after the loop,
// and skipped if the object has none.
void Score::typeOut(const std::string& full) {
    // The bound includes size(), so the last pass yields the whole string.
    for (std::size_t i = 0; i <= full.size(); ++i) currentscore = full.substr(0, i);
    if (auto* t = getComponent<engine::Text>()) t->text = currentscore;
}

void Score::Update() {
    if (!engine::Input::getKeyDown("s")) return;
    typeOut(fullscore);
    typeOut(fullscore2);
}

ZV_TYPE(Score, engine::Behaviour) {
    t.field("fullscore", &Score::fullscore);
    t.field("fullscore2", &Score::fullscore2);
    t.field("currentscore", &Score::currentscore);
}

}  // namespace game
