// Input state for one frame: keys, touches, mouse, accelerometer. Fed by the desktop front end or
// the scenario runner; queued events take effect at the start of the next frame.
#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};       // canvas reference pixels, origin bottom-left
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Key names: "escape", "space", "return", "left", "right", "up", "down", "shift", "f11",
    // letters "a".."z", digits "0".."9".
    static bool getKey(std::string_view key);
    static bool getKeyDown(std::string_view key);  // went down this frame
    static bool getKeyUp(std::string_view key);    // went up this frame
    // Every key that went down this frame, in name order.
    static std::vector<std::string> keysDown();

    static Vec3 acceleration() { return s().acceleration; }
    static int touchCount() { return static_cast<int>(s().touches.size()); }
    static Touch getTouch(int i);
    static Vec2 mousePosition() { return s().mouse; }
    static bool getMouseButton(int b) { return b >= 0 && b < 3 && s().mouseHeld[b]; }
    static bool getMouseButtonDown(int b) { return b >= 0 && b < 3 && s().mouseDown[b]; }
    static bool getMouseButtonUp(int b) { return b >= 0 && b < 3 && s().mouseUp[b]; }

    // Feeding.
    static void queueKeyDown(std::string key);
    static void queueKeyUp(std::string key);
    static void queueKeyTap(std::string key);  // down next frame, up the frame after
    static void setAcceleration(Vec3 a) { s().acceleration = a; }
    static void setTouches(std::vector<Touch> touches) { s().pendingTouches = std::move(touches); s().touchesQueued = true; }
    static void setMouse(Vec2 position, int button, bool held);
    static bool isKnownKey(std::string_view key);

    // Called by the engine at the start of each frame.
    static void beginFrame();
    static void reset();

private:
    struct State {
        std::unordered_set<std::string> held, down, up;
        std::vector<std::pair<std::string, bool>> queued;  // key, down?
        std::vector<std::string> releaseNext, releaseNow;
        Vec3 acceleration{0, 0, -1};
        std::vector<Touch> touches, pendingTouches;
        bool touchesQueued = false;
        Vec2 mouse{};
        bool mouseHeld[3]{}, mouseDown[3]{}, mouseUp[3]{}, mouseQueued[3]{}, mouseQueuedHeld[3]{};
    };
    static State& s();
};

}  // namespace engine
