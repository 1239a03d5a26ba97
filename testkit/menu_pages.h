// Which menu pages are on the screen, for the checks of scenario scripts: a page is up when its
// elements are switched on, at a size and on the canvas (what a player sees once the tweens have
// ended). Car menu pages: "Menu", "Settings", "Shop", "LevelSelection", "PlayerSelection"; bike
// menu pages: "Menu", "Settings", "Store", "LevelSelection", "BikeSelection".
// Scenario commands:
//   menu pages [NAME...]     passes when exactly these pages are up (none: no page)
//   menu monkey SECONDS      presses the menu's buttons shown on the screen in random order at
//                            random moments (the engine's seeded generator) for SECONDS of game
//                            time, and fails whenever more than one page is up once every tween
//                            and delayed page change has played out
// Depends on engine/core, engine/ui, engine/tween, engine/platform (scenario, random),
// menu.h, menu_zevrando.h, page_tween.h.
#pragma once
#include <string>
#include <vector>

namespace game {

class MenuPages {
public:
    // The pages up on the live menu (car or bike); empty when there is none.
    static std::vector<std::string> shown();
    // No tween runs and no delayed page change of the menu is waiting.
    static bool settled();
};

}  // namespace game
