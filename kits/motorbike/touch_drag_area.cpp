// Touch drag areas: which finger (or the mouse) drags in the area, and its movement and offset.
// Depends on engine/core, engine/input, engine/ui (rect_transform.h, ui_hit.h).
#include "kits/motorbike/touch_drag_area.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_hit.h"

namespace kits {

using engine::Input;
using engine::Vec2;

// A RectTransform on the same object takes precedence; areaMin and areaMax count only without one.
bool TouchDragArea::contains(Vec2 p) const {
    if (auto* rt = gameObject() ? gameObject()->getComponent<engine::RectTransform>() : nullptr)
        return rt->worldRectOnCanvas().contains(p);
    // Taking min and max per axis lets the two corners be given in either order. Points exactly on
    // an edge count as inside.
    return p.x >= std::min(areaMin.x, areaMax.x) && p.x <= std::max(areaMin.x, areaMax.x) &&
           p.y >= std::min(areaMin.y, areaMax.y) && p.y <= std::max(areaMin.y, areaMax.y);
}

bool TouchDragArea::startsDragAt(Vec2 p) const {
    if (!contains(p)) return false;
    engine::Engine* e = engine::Engine::current();
    // Nothing hit, or no current engine, means nothing can cover the area, so being inside it is
    // enough.
    engine::Component* top = e ? engine::UiHit::topTargetAt(*e, p) : nullptr;
    if (!top) return true;
    // Walking up the parents makes a hit on a child of the area count as the area itself. A hit on
    // a sibling or other unrelated UI climbs to the root without a match and refuses the drag.
    for (const engine::GameObject* g = top->gameObject(); g; g = g->parent())
        if (g == gameObject()) return true;
    return false;
}

void TouchDragArea::OnDisable() {
    // -2 means no drag, -1 the mouse, and 0 or above the id of the touch being followed.
    finger_ = -2;
    touching = false;
    freeDelta_ = fixedOffset_ = dragDirection = {};
}

void TouchDragArea::follow(Vec2 p) {
    freeDelta_ = p - last_;
    last_ = p;
    Vec2 off = p - start_;
    // A range at or near zero would blow up the division, so 1 is used. With range 120, a drag 60
    // to the right gives (0.5, 0), and one of 240 is cut to (1, 0).
    float range = dragRange > 1e-3f ? dragRange : 1;
    off = off / range;
    float len = off.length();
    fixedOffset_ = len > 1 ? off / len : off;
}

void TouchDragArea::Update() {
    // Cleared each frame because only follow() sets it; a frame without a followed pointer must
    // report no movement.
    freeDelta_ = {};
    bool seen = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        engine::Touch t = Input::getTouch(i);
        bool ends = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
        if (finger_ == -2 && t.phase == engine::TouchPhase::Began && startsDragAt(t.position)) {
            finger_ = t.fingerId;
            // Both points start at the press, so follow(), reached on the same pass, yields zero
            // movement and offset.
            start_ = last_ = t.position;
        }
        if (t.fingerId == finger_) {
            seen = true;
            if (ends) finger_ = -2;
            else follow(t.position);
        }
    }
    // A touch can vanish from the list without an Ended or Canceled phase; the area must then let
    // go or it would refuse later fingers.
    if (finger_ >= 0 && !seen) finger_ = -2;
    // The mouse is read only when no touch exists.
    if (Input::touchCount() == 0) {
        if (finger_ == -2 && Input::getMouseButtonDown(0) && startsDragAt(Input::mousePosition())) {
            finger_ = -1;
            start_ = last_ = Input::mousePosition();
        }
        if (finger_ == -1) {
            if (Input::getMouseButton(0)) follow(Input::mousePosition());
            else finger_ = -2;
        }
    }
    touching = finger_ != -2;
    if (!touching) {
        fixedOffset_ = {};
        if (takesStick) {
            const float len = stick_.length();
            // Scaled only when longer than 1, so a diagonal (1, 1) becomes about (0.71, 0.71)
            // while a half push stays half. The stick never reaches freeDelta_.
            fixedOffset_ = len > 1 ? stick_ / len : stick_;
        }
    }
    dragDirection = getDragDirection(fixedDrag);
}

ZV_TYPE(TouchDragArea, engine::Behaviour) {
    t.field("areaMin", &TouchDragArea::areaMin);
    t.field("areaMax", &TouchDragArea::areaMax);
    t.field("fixedDrag", &TouchDragArea::fixedDrag);
    t.field("dragRange", &TouchDragArea::dragRange);
    t.field("touching", &TouchDragArea::touching);
    t.field("dragDirection", &TouchDragArea::dragDirection);
    t.field("takesStick", &TouchDragArea::takesStick);
}

// A new engine is a new run: no stick held over from an earlier one.
ZV_ENGINE_MODULE(touch_drag_area) { TouchDragArea::setStick({}); }

}  // namespace kits
