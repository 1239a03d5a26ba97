// Pointer hit-tests on the UI for the desktop front end. A point is in canvas coordinates (the
// reference size, origin bottom-left). What draws on top takes the hit: canvases by sorting order
// (then scene order), inside a canvas later objects over earlier ones and children over parents.
// Hit targets are enabled graphics with raycastTarget, and buttons without such a graphic on
// their own object. A target blocks whatever lies behind it, as a modal panel's backdrop should.
// A point off the canvas (a letterbox bar) hits nothing: a page moved off the canvas is neither
// drawn nor pressed. Likewise content scrolled out of its scroll view's viewport.
// Depends on engine/core and the UI components.
#pragma once
#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class Button;
class Slider;
class ScrollRect;

class UiHit {
public:
    // The front-most hit target under the point (a Graphic or a Button), or null.
    static Component* topTargetAt(Engine& e, Vec2 canvasPoint);
    // The button that the front-most target belongs to (on its object or a parent), when that
    // button is interactable; null otherwise (also when the point is over a non-button target).
    static Button* topButtonAt(Engine& e, Vec2 canvasPoint);
    // Likewise for a slider to drag (interactable) and a scroll view to drag or wheel (enabled).
    static Slider* topSliderAt(Engine& e, Vec2 canvasPoint);
    static ScrollRect* topScrollRectAt(Engine& e, Vec2 canvasPoint);
};

}  // namespace engine
