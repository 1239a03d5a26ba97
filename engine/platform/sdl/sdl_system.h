// SDL's subsystems, shared by the window, the sound and the game controllers: each is started once
// and they are stopped together when the last user is gone. Desktop only (library zv_sdl).
// Depends on SDL2.
#pragma once
#include <cstdint>
#include <string>

namespace engine {

class SdlSystem {
public:
    // False with SDL's reason when the subsystem cannot start (no display, no audio device).
    static bool acquire(std::uint32_t subsystemFlags, std::string& error);
    static void release(std::uint32_t subsystemFlags);
};

}  // namespace engine
