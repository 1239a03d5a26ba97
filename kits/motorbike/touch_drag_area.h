// The motorbike package's touch drag area: a screen area (its UI rect, else areaMin..areaMax in
// canvas units) that reports how a finger (or the mouse) drags inside it. Free mode: this frame's
// movement in canvas units. Fixed-drag mode: the offset from where the drag began, over
// `dragRange`, at most length 1 (a virtual stick that keeps steering while held off-centre).
// A drag begins only where the area is the front-most UI under the finger: a press on a button
// laid over the area is the button's. With `takesStick`, a game controller's stick (setStick)
// stands in for a fixed drag while no finger drags the area.
// Depends on engine/core, engine/input, engine/ui (rect_transform.h, ui_hit.h).
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace kits {

class TouchDragArea : public engine::Behaviour {
public:
    engine::Vec2 areaMin{0, 0};
    engine::Vec2 areaMax{960, 1080};
    bool fixedDrag = false;
    float dragRange = 120;
    bool touching = false;
    engine::Vec2 dragDirection{};  // in the mode `fixedDrag` selects
    bool takesStick = false;

    engine::Vec2 getDragDirection(bool fixed) const { return fixed ? fixedOffset_ : freeDelta_; }
    bool contains(engine::Vec2 p) const;
    // Inside the area and not under other UI in front of it.
    bool startsDragAt(engine::Vec2 p) const;

    // A controller stick, -1 .. 1 on each axis (x right, y up); zero when let go.
    static void setStick(engine::Vec2 v) { stick_ = v; }
    static engine::Vec2 stick() { return stick_; }

    void OnDisable() override;
    void Update() override;

private:
    int finger_ = -2;  // -1: the mouse
    engine::Vec2 start_{}, last_{};
    engine::Vec2 freeDelta_{}, fixedOffset_{};
    void follow(engine::Vec2 p);
    static inline engine::Vec2 stick_{};
};

}  // namespace kits
