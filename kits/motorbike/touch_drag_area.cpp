// Touch drag areas: which finger (or the mouse) drags in the area, and its movement and offset.
// Depends on engine/core, engine/input, engine/ui/rect_transform.h.
#include "kits/motorbike/touch_drag_area.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace kits {

using engine::Input;
using engine::Vec2;

bool TouchDragArea::contains(Vec2 p) const {
    if (auto* rt = gameObject() ? gameObject()->getComponent<engine::RectTransform>() : nullptr)
        return rt->worldRectOnCanvas().contains(p);
    return p.x >= std::min(areaMin.x, areaMax.x) && p.x <= std::max(areaMin.x, areaMax.x) &&
           p.y >= std::min(areaMin.y, areaMax.y) && p.y <= std::max(areaMin.y, areaMax.y);
}

void TouchDragArea::OnDisable() {
    finger_ = -2;
    touching = false;
    freeDelta_ = fixedOffset_ = dragDirection = {};
}

void TouchDragArea::follow(Vec2 p) {
    freeDelta_ = p - last_;
    last_ = p;
    Vec2 off = p - start_;
    float range = dragRange > 1e-3f ? dragRange : 1;
    off = off / range;
    float len = off.length();
    fixedOffset_ = len > 1 ? off / len : off;
}

void TouchDragArea::Update() {
    freeDelta_ = {};
    bool seen = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        engine::Touch t = Input::getTouch(i);
        bool ends = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
        if (finger_ == -2 && t.phase == engine::TouchPhase::Began && contains(t.position)) {
            finger_ = t.fingerId;
            start_ = last_ = t.position;
        }
        if (t.fingerId == finger_) {
            seen = true;
            if (ends) finger_ = -2;
            else follow(t.position);
        }
    }
    if (finger_ >= 0 && !seen) finger_ = -2;
    if (Input::touchCount() == 0) {
        if (finger_ == -2 && Input::getMouseButtonDown(0) && contains(Input::mousePosition())) {
            finger_ = -1;
            start_ = last_ = Input::mousePosition();
        }
        if (finger_ == -1) {
            if (Input::getMouseButton(0)) follow(Input::mousePosition());
            else finger_ = -2;
        }
    }
    touching = finger_ != -2;
    if (!touching) fixedOffset_ = {};
    dragDirection = getDragDirection(fixedDrag);
}

ZV_TYPE(TouchDragArea, engine::Behaviour) {
    t.field("areaMin", &TouchDragArea::areaMin);
    t.field("areaMax", &TouchDragArea::areaMax);
    t.field("fixedDrag", &TouchDragArea::fixedDrag);
    t.field("dragRange", &TouchDragArea::dragRange);
    t.field("touching", &TouchDragArea::touching);
    t.field("dragDirection", &TouchDragArea::dragDirection);
}

}  // namespace kits
