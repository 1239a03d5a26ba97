// SDL glue for the front end's input: engine key names for SDL keys, game controllers opened as
// they come and go (none is fine), and the clipboard. Events themselves are read by the front end.
// Depends on SDL2 and engine/platform/sdl (SdlSystem).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

// The engine's name for a key ("escape", "left", "a", ...), by its position on the keyboard;
// empty when the game has no name for it.
std::string engineKeyName(int sdlScancode);

// Axis and button state of the game controllers (the first one that reports counts).
struct GamepadState {
    bool connected = false;
    float leftX = 0, leftY = 0;       // -1 .. 1, dead zone applied
    float rightX = 0, rightY = 0;     // likewise (y down, as SDL gives it)
    float leftTrigger = 0, rightTrigger = 0;  // 0 .. 1
    bool a = false, b = false, x = false, y = false;
    bool leftShoulder = false, rightShoulder = false, start = false, back = false;
    bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
};

class Gamepads {
public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's controller support and opens what is plugged in; false (logged once) when the
    // subsystem cannot start: the game is then played with keyboard and mouse.
    bool start();
    // Device added / removed events; true when the event was about controllers.
    bool handle(const SDL_Event& e);
    GamepadState state() const;
    std::size_t count() const { return pads_.size(); }

private:
    void openIndex(int index);
    std::vector<void*> pads_;
    bool started_ = false;
};

// Puts a text on the system clipboard; false (logged) when it cannot.
bool setClipboardText(const std::string& text);
std::string clipboardText();

}  // namespace engine
