// Fixture of the layering check: an engine header that reaches up into the game.
#pragma once
#include <string>
#include "engine/core/registry.h"

#include "game/play/game_manager.h"
