// Pointer hit-tests: walks the live UI in draw order and keeps the last target under the point.
#include "engine/ui/ui_hit.h"

#include <tuple>

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// The UiHit queries share one depth-first pass: topTargetAt feeds the scene roots to a single
// Walk, whose counters and best candidate carry over from root to root. For each live object,
// visit settles which canvas applies and whether a scroll view hides the point, then consider
// ranks the object's target against the best so far. The typed queries climb from that one winner
// to the nearest component of their type, so they return null rather than look behind it.
struct Walk {
    Vec2 point;
    Component* best = nullptr;
    std::tuple<int, int, int> bestKey{0, 0, 0};
    int canvasSeq = 0;
    int order = 0;

    // `hidden`: the point lies outside a scroll view above, which clips its content where it draws.
    void visit(GameObject* g, const Canvas* canvas, bool hidden) {
        if (!g->activeSelf() || g->isDestroying()) return;
        // Only the outermost enabled canvas counts: one nested below it changes neither the
        // sorting order nor canvasSeq.
        if (!canvas) {
            if (const Canvas* c = g->getComponent<Canvas>(); c && c->enabled) {
                canvas = c;
                ++canvasSeq;
            }
        }
        if (canvas) consider(g, canvas, hidden);
        if (const ScrollRect* s = g->getComponent<ScrollRect>(); s && s->enabled) {
            const RectTransform* view = s->viewport ? s->viewport.get() : g->getComponent<RectTransform>();
            // Set after consider, so the scroll view's own graphic can still be hit outside the
            // viewport; passed by value, so siblings stay unaffected.
            if (view && !view->worldRectOnCanvas().contains(point)) hidden = true;
        }
        for (const auto& ch : g->children()) visit(ch.get(), canvas, hidden);
    }

    void consider(GameObject* g, const Canvas* canvas, bool hidden) {
        const RectTransform* rt = g->getComponent<RectTransform>();
        if (!rt) return;
        Component* target = nullptr;
        for (Graphic* gr : g->getComponents<Graphic>())
            if (gr->raycastTarget && gr->enabled) {
                target = gr;
                break;
            }
        if (!target)
            if (Button* b = g->getComponent<Button>(); b && b->enabled) target = b;
        ++order;
        if (!target || hidden || !rt->worldRectOnCanvas().contains(point)) return;
        // Off the canvas nothing is drawn, so nothing there takes a hit either.
        if (!Rect{0, 0, canvas->referenceResolution.x, canvas->referenceResolution.y}.contains(point)) return;
        std::tuple<int, int, int> key{canvas->sortingOrder, canvasSeq, order};
        // Keys compare left to right, so (1, 1, 2) beats (0, 2, 9). The null test lets a first
        // target with a negative sorting order win, as (-1, 1, 1) is below the initial key.
        if (!best || key > bestKey) {
            best = target;
            bestKey = key;
        }
    }
};

template <class T>
T* climb(Component* target) {
    for (GameObject* g = target ? target->gameObject() : nullptr; g; g = g->parent())
        if (T* t = g->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace

Component* UiHit::topTargetAt(Engine& e, Vec2 canvasPoint) {
    Walk w;
    w.point = canvasPoint;
    for (const auto& root : e.roots()) w.visit(root.get(), nullptr, false);
    return w.best;
}

Button* UiHit::topButtonAt(Engine& e, Vec2 canvasPoint) {
    Button* b = climb<Button>(topTargetAt(e, canvasPoint));
    // A disabled button ends the search; an interactable one further up is not tried.
    return b && b->isInteractable() ? b : nullptr;
}

Slider* UiHit::topSliderAt(Engine& e, Vec2 canvasPoint) {
    Slider* s = climb<Slider>(topTargetAt(e, canvasPoint));
    return s && s->isInteractable() ? s : nullptr;
}

ScrollRect* UiHit::topScrollRectAt(Engine& e, Vec2 canvasPoint) {
    ScrollRect* s = climb<ScrollRect>(topTargetAt(e, canvasPoint));
    return s && s->enabled ? s : nullptr;
}

}  // namespace engine
