// SDL's shared subsystems (see sdl_system.h).
#include "engine/platform/sdl/sdl_system.h"

#include <SDL.h>

#include <map>

namespace engine {

namespace {

// Use counts keyed by the whole flags value, so a release must pass exactly the flags its acquire
// did.
std::map<std::uint32_t, int>& users() {
    static std::map<std::uint32_t, int> m;
    return m;
}

}  // namespace

bool SdlSystem::acquire(std::uint32_t flags, std::string& error) {
    int& n = users()[flags];
    if (n == 0) {
        if (SDL_InitSubSystem(flags) != 0) {
            error = SDL_GetError();
            return false;
        }
    }
    // Reached only once the subsystem runs, so a failed acquire needs no release.
    ++n;
    return true;
}

void SdlSystem::release(std::uint32_t flags) {
    auto it = users().find(flags);
    if (it == users().end() || it->second == 0) return;
    // After two acquires the first release (2 to 1) leaves the subsystem running; the second stops
    // it.
    if (--it->second == 0) {
        SDL_QuitSubSystem(flags);
        users().erase(it);
        if (users().empty()) SDL_Quit();
    }
}

}  // namespace engine
