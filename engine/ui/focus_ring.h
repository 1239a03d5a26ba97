// The focus ring: the button that the keyboard and a game controller's d-pad point at, so every
// menu works without a pointer. Only a button that a click could reach takes the focus: it is
// interactable, its centre lies on the canvas and inside every scroll view above it, and nothing
// covers it there. Moving against the edge of a scroll view scrolls the view on, as a player's
// swipe would. Buttons may also name keyboard keys that click them (`Button::keys`); those keys
// press only a button the focus ring could reach, so a key never presses a hidden or covered one.
// Depends on engine/core, engine/ui (selectable.h, ui_hit.h).
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/ui/selectable.h"

namespace engine {

class FocusRing {
public:
    Button* focused() const { return focused_.get(); }
    void clear() { focused_.reset(); }

    // Arrows and d-pad: the nearest button in that direction (x right, y up). With none focused
    // yet, the top-left button takes the focus.
    void move(Engine& e, Vec2 dir);
    // Tab (+1) and Shift+Tab (-1): the next or previous button in reading order (rows from the top,
    // each from the left), wrapping round.
    void step(Engine& e, int delta);
    // Enter, Space, the controller's A: clicks the focused button. With none focused, the first
    // button takes the focus instead (the player sees where a second press would go).
    void press(Engine& e);
    // A focus that can no longer be pressed (its page left, a popup covers it) is dropped.
    void validate(Engine& e);

    // Whether a click could reach the button now.
    static bool reachable(Engine& e, Button* b);
    // Every reachable button, in reading order.
    static std::vector<Button*> candidates(Engine& e);
    // Clicks every reachable button that lists `key` among its keys; how many were clicked.
    static int pressKey(Engine& e, const std::string& key);

private:
    void focus(Button* b);
    Ref<Button> focused_;
};

}  // namespace engine
