// Fixture: the window module may use SDL.
#include <SDL2/SDL.h>
#include "game/play/game_manager.h"
