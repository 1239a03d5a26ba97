// Canvas and RectTransform: rect sizes from anchors, anchored position <-> local position, and the
// mapping of a rect onto the root canvas (used by pointer hit-tests and the renderer).
//
// Anchored position in a scene file: the field "anchoredPosition" has no storage; its codec writes
// transform.localPosition at once, and again once the whole file is built (through the loader's
// reference pass), because the conversion needs this rect's pivot and anchors, which a file may
// list after it. The parents' rects are complete by then too. An object's "position" and an
// "anchoredPosition" in the same entry: the anchored position wins.
#include "engine/ui/rect_transform.h"


#include <algorithm>

namespace engine {

namespace {
Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 lerp2(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }

// A path the loader's reference pass can find again: no name may hold the separators.
bool pathIsPlain(const GameObject* g) {
    for (; g; g = g->parent())
        if (g->name.empty() || g->name.find_first_of("/#") != std::string::npos) return false;
    return true;
}
}  // namespace

Rect Rect::fromMinMax(Vec2 a, Vec2 b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

bool Rect::contains(Vec2 p) const {
    if (!(width > 0) || !(height > 0)) return false;
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
}

// ---- Canvas ------------------------------------------------------------------------------------

bool Canvas::isRootCanvas() const {
    for (const GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
        if (g->getComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvasOf(const GameObject* g) {
    Canvas* found = nullptr;
    for (; g; g = g->parent())
        if (Canvas* c = g->getComponent<Canvas>()) found = c;
    return found;
}

// ---- RectTransform -----------------------------------------------------------------------------

RectTransform::RectTransform(const RectTransform& o)
    : Component(o), anchorMin(o.anchorMin), anchorMax(o.anchorMax), pivot(o.pivot), sizeDelta(o.sizeDelta) {}

RectTransform::Frame RectTransform::frameOf(const GameObject* g) {
    if (!g) return {};
    if (const auto* rt = g->getComponent<RectTransform>()) return {rt->size(), rt->pivot};
    if (const auto* c = g->getComponent<Canvas>(); c && c->isRootCanvas()) return {c->referenceResolution, {0.5f, 0.5f}};
    return {};
}

Rect RectTransform::rect() const {
    const GameObject* g = gameObject();
    Vec2 size;
    if (const Canvas* c = g ? g->getComponent<Canvas>() : nullptr; c && c->isRootCanvas()) {
        size = c->referenceResolution;
    } else {
        Frame f = frameOf(g ? g->parent() : nullptr);
        size = mul(f.size, anchorMax - anchorMin) + sizeDelta;
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::setSize(Vec2 size) {
    const GameObject* g = gameObject();
    Frame f = frameOf(g ? g->parent() : nullptr);
    sizeDelta = size - mul(f.size, anchorMax - anchorMin);
}

Vec2 RectTransform::anchorOffset() const {
    const GameObject* g = gameObject();
    Frame f = frameOf(g ? g->parent() : nullptr);
    return mul(lerp2(anchorMin, anchorMax, pivot) - f.pivot, f.size);
}

Vec2 RectTransform::anchoredPosition() const {
    if (!gameObject()) return {};
    return xy(gameObject()->transform.localPosition) - anchorOffset();
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    if (!gameObject()) return;
    Vec2 local = p + anchorOffset();
    Vec3& lp = gameObject()->transform.localPosition;
    lp.x = local.x;
    lp.y = local.y;
}

Rect RectTransform::worldRectOnCanvas() const {
    Rect r = rect();
    return Rect::fromMinMax(canvasPointOf(gameObject(), r.min()), canvasPointOf(gameObject(), r.max()));
}

Vec2 canvasPointOf(const GameObject* g, Vec2 p) {
    for (; g; g = g->parent()) {
        if (const Canvas* c = g->getComponent<Canvas>(); c && c->isRootCanvas()) {
            RectTransform::Frame f = RectTransform::frameOf(g);
            return p + mul(f.pivot, f.size);
        }
        p = xy(g->transform.localPosition) + mul(xy(g->transform.localScale), p);
    }
    return p;
}

Vec2 canvasScaleOf(const GameObject* g) {
    Vec2 s{1, 1};
    for (; g; g = g->parent()) {
        if (const Canvas* c = g->getComponent<Canvas>(); c && c->isRootCanvas()) break;
        s = mul(s, xy(g->transform.localScale));
    }
    return s;
}

// ---- the anchored-position field ---------------------------------------------------------------

const Codec& CodecFor<AnchoredPositionField>::get() {
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::Vec2;
        k.typeName = "Vec2";
        k.read = [](void* field, const Value& j, LoadContext& ctx) {
            RectTransform* rt = static_cast<AnchoredPositionField*>(field)->owner;
            if (!rt) return false;
            Vec2 v = rt->anchoredPosition();
            if (!codecOf<Vec2>().read(&v, j, ctx)) return false;
            rt->setAnchoredPosition(v);
            if (rt->gameObject() && pathIsPlain(rt->gameObject()))
                ctx.resolveRef("@" + rt->gameObject()->path(), nullptr, [rt, v](Object*) { rt->setAnchoredPosition(v); });
            return true;
        };
        k.toValue = [](const void* field) -> Value {
            const RectTransform* rt = static_cast<const AnchoredPositionField*>(field)->owner;
            return rt ? rt->anchoredPosition() : Vec2{};
        };
        k.fromValue = [](void* field, const Value& v) {
            RectTransform* rt = static_cast<AnchoredPositionField*>(field)->owner;
            const Vec2* p = std::get_if<Vec2>(&v);
            if (!rt || !p) return false;
            rt->setAnchoredPosition(*p);
            return true;
        };
        return k;
    }();
    return c;
}

ZV_RECORD(Rect) {
    r.field("x", &Rect::x);
    r.field("y", &Rect::y);
    r.field("width", &Rect::width);
    r.field("height", &Rect::height);
}

ZV_TYPE(Canvas, engine::Behaviour) {
    t.field("referenceResolution", &Canvas::referenceResolution);
    t.field("sortingOrder", &Canvas::sortingOrder);
}

ZV_TYPE(RectTransform, engine::Component) {
    t.field("anchorMin", &RectTransform::anchorMin);
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("pivot", &RectTransform::pivot);
    t.field("sizeDelta", &RectTransform::sizeDelta);
    t.field("anchoredPosition", &RectTransform::anchoredPositionField);
    t.query("size", &RectTransform::size);
}

}  // namespace engine
