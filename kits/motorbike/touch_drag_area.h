// The motorbike package's touch drag area: a screen area (its UI rect, else areaMin..areaMax in
// canvas units) that reports how a finger (or the mouse) drags inside it. Free mode: this frame's
// movement in canvas units. Fixed-drag mode: the offset from where the drag began, over
// `dragRange`, at most length 1 (a virtual stick that keeps steering while held off-centre).
// Depends on engine/core, engine/input, engine/ui/rect_transform.h.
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

    engine::Vec2 getDragDirection(bool fixed) const { return fixed ? fixedOffset_ : freeDelta_; }
    bool contains(engine::Vec2 p) const;

    void OnDisable() override;
    void Update() override;

private:
    int finger_ = -2;  // -1: the mouse
    engine::Vec2 start_{}, last_{};
    engine::Vec2 freeDelta_{}, fixedOffset_{};
    void follow(engine::Vec2 p);
};

}  // namespace kits
