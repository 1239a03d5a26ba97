// The desktop's input for the game: SDL events and the game controller turned into what the
// engine and the vehicle package read.
//   Pointer (mouse, or the first finger): presses UI buttons (a click when released over the
//   button it went down on), drags sliders and scroll content (wheel scrolls too), and presses
//   and releases the vehicle package's pedals and buttons (DriveButton) while it holds them. The mouse also reaches Input's mouse state (steering wheels, drag areas);
//   fingers reach Input's touches.
//   Keys: engine key names; W A S D are the arrows; Escape is the device back key (a service
//   screen on top takes it first); F11 asks for fullscreen. In the menus (whenever no driving
//   control is on screen) the arrows move the focus ring and Space presses; Tab / Shift+Tab step
//   through the buttons and Enter presses everywhere. While driving, the arrows and Space drive.
//   Game controller: triggers gas and brake, left stick steering, X handbrake, right shoulder
//   boost (all as held screen controls), right stick looks around (the touch drag areas that take
//   a stick), B / Start back, A presses, the left shoulder steps the focus ring as Tab does; the
//   d-pad is the arrow keys while driving (their ramp too) and moves the same ring elsewhere.
//   Looking around with the pointer is a drag on the free screen: the mouse state and the touches
//   reach the game's drag areas, which begin a drag only where no control lies on top.
//   Tilt: while the package steers by accelerometer, left / right (keys or stick) tilt the device.
// UI events are queued and handled in the engine's input phase, inside the frame, like the
// engine's own input.
// Depends on SDL2, engine/core, engine/input, engine/ui, kits/vehicle, kits/motorbike, engine/render
// (sdl_platform.h, ui_renderer.h), desktop_services.h.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/sdl_platform.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/focus_ring.h"

union SDL_Event;

namespace kits {
class DriveButton;
}

namespace engine {

class Button;
class Slider;
class ScrollRect;
class ServiceScreens;

class DesktopInput {
public:
    struct Actions {
        bool toggleFullscreen = false;
        bool quit = false;
    };

    // Installs the input-phase hook on the engine; detach before the engine goes.
    void attach(Engine& e, ServiceScreens* screens);
    void detach();
    // The engine is gone already (a script's end shut it down): drop it without touching it.
    void forgetEngine() { engine_ = nullptr; }

    // One SDL event. `map` places window pixels on the canvas; `pixelRatio` is drawable pixels
    // per window point (high-DPI screens).
    void handle(const SDL_Event& ev, const CanvasMapping& map, float pixelRatio, Actions& actions);
    // Once per frame before the engine's frame: the game controller, tilt, held touches.
    void beforeFrame(const GamepadState& pad, double dt);
    // The window lost focus: everything held is let go.
    void releaseAll();

    UiPointerState pointerState() const;
    Vec2 pointer() const { return pointer_; }

private:
    enum class PointerKind { Down, Move, Up, Wheel };
    struct PointerEvent {
        PointerKind kind;
        Vec2 pos;
        bool fromMouse = true;
        Vec2 wheel{};  // wheel steps, x and y
    };
    void process();
    void down(const PointerEvent& ev);
    void move(const PointerEvent& ev);
    void up(const PointerEvent& ev);
    void wheel(const PointerEvent& ev);
    void keyDown(const std::string& physical, const std::string& name);
    void keyUp(const std::string& physical);
    void holdControl(int control, float value);
    void releaseControl(int control);
    // The key works the menus instead of reaching the game: true when it was taken.
    bool menuKey(const std::string& name, bool shift, bool repeat);
    // A driving control (pedal, arrow button) is on screen and uncovered: the keys drive.
    bool drivingControlsShown() const;
    void updateHover();

    Engine* engine_ = nullptr;
    ServiceScreens* screens_ = nullptr;
    std::vector<PointerEvent> queue_;
    Vec2 pointer_{-1, -1};
    bool pointerMoved_ = false;
    bool captured_ = false;  // the press went to a service screen
    Ref<Button> pressedButton_;
    Ref<Slider> slider_;
    Ref<ScrollRect> scroll_;
    Ref<kits::DriveButton> held_;  // the pedal the mouse holds
    Vec2 downPos_{}, lastPos_{};
    bool dragging_ = false;
    Ref<Component> hovered_;
    FocusRing ring_;
    // Focus moves asked for by keys and the d-pad, done in the frame's input phase.
    enum class FocusAction { Up, Down, Left, Right, Next, Previous, Press };
    std::vector<FocusAction> focusQueue_;
    // Keys: which physical keys hold each engine key.
    std::map<std::string, std::set<std::string>> holders_;
    std::map<std::string, std::string> physicalToName_;
    // Game controller.
    GamepadState lastPad_;
    std::set<int> heldControls_;
    float tiltX_ = 0;
    bool tilting_ = false;
    bool lookHeld_ = false;  // the right stick was off-centre
    // Fingers.
    struct Finger {
        long long id;
        Vec2 pos, delta;
        int phase;  // TouchPhase
    };
    std::vector<Finger> fingers_;
    long long primaryFinger_ = -1;
    bool pendingTouchClear_ = false;
    bool mouseDownUnseen_[3] = {false, false, false};
    bool mouseUpPending_[3] = {false, false, false};
};

}  // namespace engine
