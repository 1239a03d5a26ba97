// PathCamera: the hook of a level's opening camera. When it starts it tells the level controller
// to start the game, then removes its own object.
// Depends on play_links.h.
#pragma once
#include "engine/core/component.h"

namespace game {

class PathCamera : public engine::Behaviour {
public:
    void Start() override;
};

}  // namespace game
