// Fixture: a kit that opens SDL itself.
#include "engine/core/engine.h"
#include <SDL2/SDL.h>
