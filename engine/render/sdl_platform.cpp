// SDL input glue (see sdl_platform.h).
#include "engine/render/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/platform/sdl/sdl_system.h"

namespace engine {

// Connects SDL to the engine's input: names for keys, the state of a game controller, and
// clipboard text. Gamepads keeps a list of open controllers that start fills with those already
// plugged in and handle updates from SDL's device events; state then polls the first one still
// attached. Events are ignored until start has succeeded. A key without a name here gives an empty
// string.
std::string engineKeyName(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return std::string(1, static_cast<char>('a' + (sc - SDL_SCANCODE_A)));
    // SDL numbers these keys 1 to 9 and then 0, so 0 cannot join this range and has its own case
    // below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return std::string(1, static_cast<char>('1' + (sc - SDL_SCANCODE_1)));
    switch (sc) {
        case SDL_SCANCODE_0: return "0";
        case SDL_SCANCODE_ESCAPE: return "escape";
        case SDL_SCANCODE_AC_BACK: return "escape";
        case SDL_SCANCODE_SPACE: return "space";
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return "return";
        case SDL_SCANCODE_LEFT: return "left";
        case SDL_SCANCODE_RIGHT: return "right";
        case SDL_SCANCODE_UP: return "up";
        case SDL_SCANCODE_DOWN: return "down";
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return "shift";
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return "ctrl";
        case SDL_SCANCODE_F11: return "f11";
        case SDL_SCANCODE_TAB: return "tab";
        case SDL_SCANCODE_BACKSPACE: return "backspace";
        default: return {};
    }
}

// Controllers are closed before the subsystem they belong to is released, and the release happens
// only if start acquired it.
Gamepads::~Gamepads() {
    for (void* p : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p));
    pads_.clear();
    if (started_) SdlSystem::release(SDL_INIT_GAMECONTROLLER);
}

// May be called again: once started it returns at once, and after a failure it tries anew. Having
// no controller plugged in still counts as success.
bool Gamepads::start() {
    if (started_) return true;
    std::string error;
    if (!SdlSystem::acquire(SDL_INIT_GAMECONTROLLER, error)) {
        Log::info("no game controller support (" + error + "); play with the keyboard and mouse");
        return false;
    }
    started_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openIndex(i);
    if (pads_.empty()) Log::info("no game controller connected; play with the keyboard and mouse");
    return true;
}

void Gamepads::openIndex(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) return;
    // A controller opened by start can also be announced by an added event, and SDL then returns
    // the same pointer. The check keeps one entry for each controller.
    for (void* p : pads_)
        if (p == c) return;
    pads_.push_back(c);
    const char* name = SDL_GameControllerName(c);
    Log::info(std::string("game controller connected: ") + (name ? name : "unnamed"));
}

// Returns true when the event was about a controller coming or going, even if the list did not
// change.
bool Gamepads::handle(const SDL_Event& e) {
    if (!started_) return false;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // For an added event `which` is a device index, but for a removed one it is an instance
        // id, hence the different lookup below.
        openIndex(e.cdevice.which);
        return true;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which);
        auto it = std::find(pads_.begin(), pads_.end(), static_cast<void*>(c));
        // A controller that was never opened here is not found in the list, and the event changes
        // nothing.
        if (it != pads_.end()) {
            SDL_GameControllerClose(c);
            pads_.erase(it);
            Log::info("game controller disconnected");
        }
        return true;
    }
    return false;
}

// Reads the controllers afresh at each call. With none attached the result is a default
// GamepadState.
GamepadState Gamepads::state() const {
    GamepadState s;
    auto axis = [](SDL_GameController* c, SDL_GameControllerAxis a) {
        return static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
    };
    // Cuts off small stick drift and rescales the rest so that movement starts from 0 without a
    // jump: 0.59 gives 0.41 / 0.82 = 0.5. The cap at 1 also covers SDL's lowest axis value,
    // -32768, which is slightly beyond -1 after the division.
    auto dead = [](float v) {
        const float dz = 0.18f;
        float m = std::fabs(v);
        if (m < dz) return 0.0f;
        return std::copysign(std::min(1.0f, (m - dz) / (1 - dz)), v);
    };
    for (void* p : pads_) {
        auto* c = static_cast<SDL_GameController*>(p);
        if (!SDL_GameControllerGetAttached(c)) continue;
        s.connected = true;
        auto btn = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
        s.leftX = dead(axis(c, SDL_CONTROLLER_AXIS_LEFTX));
        s.leftY = dead(axis(c, SDL_CONTROLLER_AXIS_LEFTY));
        s.rightX = dead(axis(c, SDL_CONTROLLER_AXIS_RIGHTX));
        s.rightY = dead(axis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        s.leftTrigger = std::clamp(axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.0f, 1.0f);
        s.rightTrigger = std::clamp(axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.0f, 1.0f);
        s.a = btn(SDL_CONTROLLER_BUTTON_A);
        s.b = btn(SDL_CONTROLLER_BUTTON_B);
        s.x = btn(SDL_CONTROLLER_BUTTON_X);
        s.y = btn(SDL_CONTROLLER_BUTTON_Y);
        s.leftShoulder = btn(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        s.rightShoulder = btn(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        s.start = btn(SDL_CONTROLLER_BUTTON_START);
        s.back = btn(SDL_CONTROLLER_BUTTON_BACK);
        s.dpadUp = btn(SDL_CONTROLLER_BUTTON_DPAD_UP);
        s.dpadDown = btn(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        s.dpadLeft = btn(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        s.dpadRight = btn(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        // Stops at the first attached controller, so inputs of several are not merged.
        break;
    }
    return s;
}

bool setClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::warn(std::string("the clipboard cannot take the text: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string clipboardText() {
    char* t = SDL_GetClipboardText();
    // Copied before the free below, because SDL hands over a buffer that the caller must release
    // with SDL_free.
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
}

}  // namespace engine
