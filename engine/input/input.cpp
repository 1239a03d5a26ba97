// Input queue: events fed between frames become this frame's state in beginFrame().
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

// Keeps key, mouse and touch input in one static state shared by the whole class. The queue calls
// only store pending changes; beginFrame() drops the last frame's edges, applies what is pending
// and leaves held, down and up sets that the getters read until the next frame. Mouse position is
// the exception, as setMouse() changes it at once.
Input::State& Input::s() {
    static State st;
    return st;
}

bool Input::isKnownKey(std::string_view k) {
    static const char* named[] = {"escape", "space", "return", "left", "right", "up", "down", "shift", "f11",
                                  "tab", "backspace", "ctrl"};
    for (const char* n : named)
        if (k == n) return true;
    return k.size() == 1 && ((k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9'));
}

bool Input::getKey(std::string_view key) { return s().held.count(std::string(key)) > 0; }
bool Input::getKeyDown(std::string_view key) { return s().down.count(std::string(key)) > 0; }
bool Input::getKeyUp(std::string_view key) { return s().up.count(std::string(key)) > 0; }
std::vector<std::string> Input::keysDown() {
    std::vector<std::string> out(s().down.begin(), s().down.end());
    std::sort(out.begin(), out.end());
    return out;
}

Touch Input::getTouch(int i) {
    const auto& t = s().touches;
    return (i >= 0 && i < static_cast<int>(t.size())) ? t[static_cast<std::size_t>(i)] : Touch{};
}

void Input::queueKeyDown(std::string key) { s().queued.emplace_back(std::move(key), true); }
void Input::queueKeyUp(std::string key) { s().queued.emplace_back(std::move(key), false); }
void Input::queueKeyTap(std::string key) {
    s().queued.emplace_back(key, true);
    // The release waits outside the main queue: beginFrame() moves it to releaseNow in the frame
    // that presses the key and applies it in the following one.
    s().releaseNext.push_back(std::move(key));
}

void Input::setMouse(Vec2 position, int button, bool held) {
    s().mouse = position;
    // Each button has one pending slot, so the last call before a frame wins. An index outside 0
    // to 2, such as -1, moves the pointer only.
    if (button >= 0 && button < 3) {
        s().mouseQueued[button] = true;
        s().mouseQueuedHeld[button] = held;
    }
}

void Input::beginFrame() {
    State& st = s();
    st.down.clear();
    st.up.clear();
    // Keys tapped before the previous frame go up now, so a tap is down for exactly one frame.
    for (const std::string& k : st.releaseNow)
        if (st.held.erase(k)) st.up.insert(k);
    // Must follow the release loop, or a new tap would be released before its press is applied. A
    // key tapped again during its down frame reports both up and down in the next.
    st.releaseNow = std::move(st.releaseNext);
    st.releaseNext.clear();
    auto queued = std::move(st.queued);
    st.queued.clear();
    for (auto& [key, isDown] : queued) {
        if (isDown) {
            // Only a key that was not already held counts as going down, so repeated down events
            // give no second edge.
            if (st.held.insert(key).second) st.down.insert(key);
        } else if (st.held.erase(key)) {
            st.up.insert(key);
        }
    }
    for (int b = 0; b < 3; ++b) {
        st.mouseDown[b] = st.mouseUp[b] = false;
        if (st.mouseQueued[b]) {
            // Both edge tests compare with the previous held value, so they must run before it is
            // overwritten.
            if (st.mouseQueuedHeld[b] && !st.mouseHeld[b]) st.mouseDown[b] = true;
            if (!st.mouseQueuedHeld[b] && st.mouseHeld[b]) st.mouseUp[b] = true;
            st.mouseHeld[b] = st.mouseQueuedHeld[b];
            st.mouseQueued[b] = false;
        }
    }
    if (st.touchesQueued) {
        st.touches = std::move(st.pendingTouches);
        st.pendingTouches.clear();
        st.touchesQueued = false;
    }
}

void Input::reset() { s() = State{}; }

}  // namespace engine
