// Buttons, sliders and scroll views: click actions, value changes and content scrolling.
// Depends on engine/core and engine/platform/log.h.
#include "engine/ui/selectable.h"


#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace engine {

// ---- ClickAction -------------------------------------------------------------------------------

bool ClickAction::run(const OpArg* valueArg) const {
    Component* c = target.get();
    if (!c) {
        Log::warn("UI action \"" + operation + "\": its target is missing");
        return false;
    }
    // The action's own argument wins over `valueArg`: a slider at 0.5 whose action holds "3"
    // passes "3", and passes 0.5 only when hasArgument is false. With neither, the operation is
    // called with OpArg::none().
    OpArg arg = hasArgument ? OpArg::of(argument) : (valueArg ? *valueArg : OpArg::none());
    if (c->callOperation(operation, arg)) return true;
    // "@Path" without a type refers to the object's first component; the operation may sit on another.
    if (GameObject* g = c->gameObject())
        for (const auto& other : g->components())
            if (other.get() != c && !other->isDestroying() && other->callOperation(operation, arg)) return true;
    Log::warn("UI action \"" + operation + "\": no component of \"" +
              (c->gameObject() ? c->gameObject()->path() : std::string("?")) + "\" has this operation");
    return false;
}

// The target's object is searched as run() searches it, so a name that would run is never refused.
std::string ClickAction::missingOperation() const {
    // Looks names up in the type info only, so no operation is called while a scene is still
    // loading.
    Component* c = target.get();
    if (!c) return {};  // the reference itself was reported
    auto has = [&](const Component* k) { return k->typeInfo() && k->typeInfo()->findOp(operation); };
    if (has(c)) return {};
    if (GameObject* g = c->gameObject())
        for (const auto& other : g->components())
            if (has(other.get())) return {};
    return "UI action: no component of \"" + (c->gameObject() ? c->gameObject()->path() : std::string("?")) +
           "\" has an operation \"" + operation + "\"";
}

// Without `arg` the operation name alone decides. With one, the action must carry an argument too,
// so asking for "" does not match an action whose hasArgument is false, although its stored text
// is also empty.
bool ClickAction::matches(const std::string& op, const std::optional<std::string>& arg) const {
    return operation == op && (!arg || (hasArgument && argument == *arg));
}

const Codec& CodecFor<ClickAction>::get() {
    static const Codec c = [] {
        Codec k = detail::makeRecordCodec(typeid(ClickAction));
        k.typeName = "UI action";
        // The plain record reader is copied out before k.read is replaced; the wrapper below calls
        // this copy, not itself.
        auto readRecord = k.read;
        k.read = [readRecord](void* field, const Value& j, LoadContext& ctx) {
            auto* a = static_cast<ClickAction*>(field);
            const Value* arg = j.member("argument");
            bool ok = true;
            if (!arg) {
                ok = readRecord(field, j, ctx);
            } else {
                // A number or flag argument is kept as written; null means none.
                Value entry = j;
                // Edits go to the copy `entry`, as `j` is const. `arg` still points into `j`, so
                // it stays valid when the member is erased from the copy.
                auto& members = std::get<ValueMap>(entry);
                auto it = std::find_if(members.begin(), members.end(), [](const auto& m) { return m.first == "argument"; });
                const bool hasArg = !std::holds_alternative<std::monostate>(*arg);
                // The record's `argument` is a std::string, so 3 or true is turned into text
                // before the record reader sees it. A null member is removed, which leaves the
                // action's argument fields untouched by this entry.
                if (!hasArg) members.erase(it);
                else if (arg->isNumber() || std::holds_alternative<bool>(*arg)) it->second = scalarText(*arg);
                ok = readRecord(field, entry, ctx);
                // An explicit "hasArgument" in the entry takes precedence, so false there keeps
                // the written argument from being passed.
                if (hasArg && !entry.member("hasArgument")) a->hasArgument = true;
                if (ok && a->operation.empty()) {
                    ctx.error("a UI action needs its \"operation\"");
                    return false;
                }
            }
            // Checked once the target is resolved: a misspelt name fails here, not at the first click.
            if (ok && !a->operation.empty()) ctx.checkAfterRefs([a] { return a->missingOperation(); });
            return ok;
        };
        return k;
    }();
    return c;
}

// ---- Button ------------------------------------------------------------------------------------

void Button::addListener(std::string operation, std::function<void()> fn) {
    // Operation and argument are labels for runsOperation() only; click() calls `fn` without them.
    // This overload leaves hasArgument false, so a search that names an argument does not find the
    // listener.
    listeners_.items.push_back({std::move(operation), {}, false, std::move(fn)});
}

void Button::addListener(std::string operation, std::string argument, std::function<void()> fn) {
    listeners_.items.push_back({std::move(operation), std::move(argument), true, std::move(fn)});
}

bool Button::click() {
    // Checked once, before anything runs: an action that disables the button does not stop the
    // remaining actions and listeners of the same click.
    if (!isInteractable()) return false;
    // Copies: an action may add or remove listeners (or edit the list) while the click runs.
    std::vector<ClickAction> actions = onClick;
    std::vector<ClickListener> ls = listeners_.items;
    // The result of run() is ignored, so an action with a missing target logs its warning and the
    // next one still runs. click() returns true even then, or when both lists are empty.
    for (const ClickAction& a : actions) a.run();
    for (const ClickListener& l : ls)
        if (l.fn) l.fn();
    return true;
}

// Reads the two lists only and does not ask isInteractable(), so a disabled button still matches.
bool Button::runsOperation(const std::string& operation, const std::optional<std::string>& argument) const {
    for (const ClickAction& a : onClick)
        if (a.matches(operation, argument)) return true;
    for (const ClickListener& l : listeners_.items)
        if (l.operation == operation && (!argument || (l.hasArgument && l.argument == *argument))) return true;
    return false;
}

// ---- Slider ------------------------------------------------------------------------------------

float Slider::clampValue(float v) const {
    // The limits may be given in either order: minValue 10 and maxValue 0 clamp to 0..10.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN is replaced before the clamp because it fails every comparison. If stored, it would also
    // differ from itself in setValue(), which would then notify on each call.
    if (std::isnan(v)) v = lo;
    v = clamp(v, lo, hi);
    // std::round takes halves away from zero, so 2.5 becomes 3.
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValueWithoutNotify(float v) {
    value = clampValue(v);
    updateVisuals();
}

void Slider::setValue(float v) {
    // The old value is taken clamped, so bringing an out-of-range stored value to its limit is no
    // change: with 5 stored in a 0..1 slider, setValue(1) stores 1 and notifies nobody.
    float before = getValue();
    setValueWithoutNotify(v);
    if (value == before) return;
    // Kept apart from `value`, since an action may set the slider again. Everyone notified by this
    // call gets the same number. The lists are copied for a similar reason: a callback may edit
    // them.
    float now = value;
    OpArg arg = OpArg::of(now);
    std::vector<ClickAction> actions = onValueChanged;
    std::vector<std::function<void(float)>> ls = listeners_.items;
    for (const ClickAction& a : actions) a.run(&arg);
    for (auto& fn : ls)
        if (fn) fn(now);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. With reversed limits the signs cancel: min 10, max 0 and
    // value 7.5 give -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return clamp01((getValue() - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) return;
    // Limits of 10 and 20 with t 0.25 give 12.5, which setValue() rounds to 13 when wholeNumbers
    // is set.
    setValue(minValue + (maxValue - minValue) * clamp01(t));
}

// Brings the loaded value into range and lays out the parts without running onValueChanged, so
// waking a scene triggers no actions.
void Slider::Awake() { setValueWithoutNotify(value); }

void Slider::updateVisuals() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        // Only the x anchors change. By RectTransform::rect(), a parent 200 wide and t 0.25 give
        // the fill a width of 50 plus its sizeDelta.x.
        f->anchorMin.x = 0;
        f->anchorMax.x = t;
    }
    if (RectTransform* h = handleRect.get()) {
        // Equal x anchors cancel the parent's share of the width, so the handle stays sizeDelta.x
        // wide at every value.
        h->anchorMin.x = t;
        h->anchorMax.x = t;
    }
}

// ---- ScrollRect --------------------------------------------------------------------------------

ScrollRect::ScrollRect(const ScrollRect& o)
    : Behaviour(o), content(o.content), viewport(o.viewport), horizontal(o.horizontal), vertical(o.vertical),
      pendingNormalized_(o.pendingNormalized_) {}

// Gives both rects in root canvas coordinates, so callers can compare them whatever parents or
// scales lie between. On false the outputs are not written and callers must not use them.
bool ScrollRect::bounds(Rect& view, Rect& contentRect) const {
    const RectTransform* c = content.get();
    const RectTransform* v = viewport ? viewport.get() : getComponent<RectTransform>();
    if (!c || !v || !c->gameObject()) return false;
    view = v->worldRectOnCanvas();
    contentRect = c->worldRectOnCanvas();
    return true;
}

Vec2 ScrollRect::normalizedPosition() const {
    Rect view, cr;
    if (!bounds(view, cr)) return {};
    auto axis = [](float vmin, float vsize, float cmin, float csize) {
        // The range is how far the content can travel. A view at 100 of size 400 over content at
        // -200 of size 1000 has range 600 and reads (100 + 200) / 600 = 0.5. The result is not
        // clamped, so content beyond an edge reads outside 0..1.
        float range = csize - vsize;
        if (range <= 0) return vmin > cmin ? 1.0f : 0.0f;
        return (vmin - cmin) / range;
    };
    return {axis(view.x, view.width, cr.x, cr.width), axis(view.y, view.height, cr.y, cr.height)};
}

void ScrollRect::moveContent(Vec2 d) {
    GameObject* g = content ? content->gameObject() : nullptr;
    if (!g) return;
    // localPosition is in the parent's space, so the scale product starts at the parent and leaves
    // out the content's own scale. A canvas distance of 30 under a scale of 0.5 becomes 60 local
    // units. An axis with zero scale is skipped, as it cannot be divided by.
    Vec2 s = canvasScaleOf(g->parent());
    if (s.x != 0) g->transform.localPosition.x += d.x / s.x;
    if (s.y != 0) g->transform.localPosition.y += d.y / s.y;
}

// Inverse of normalizedPosition(), expressed as a move. The horizontal and vertical flags are not
// consulted here, unlike in scrollBy().
void ScrollRect::setNormalizedPosition(Vec2 p) {
    Rect view, cr;
    if (!bounds(view, cr) || std::isnan(p.x) || std::isnan(p.y)) return;
    auto axis = [](float n, float vmin, float vsize, float cmin, float csize) {
        float range = csize - vsize;
        if (range <= 0) return 0.0f;
        // Target start minus current start: with the view at 100, range 600 and content at -200, n
        // = 1 gives (100 - 600) + 200 = -300.
        return (vmin - n * range) - cmin;
    };
    moveContent({axis(p.x, view.x, view.width, cr.x, cr.width), axis(p.y, view.y, view.height, cr.y, cr.height)});
}

void ScrollRect::scrollBy(Vec2 d) {
    Rect view, cr;
    if (!bounds(view, cr)) return;
    auto axis = [](bool on, float delta, float vmin, float vsize, float cmin, float csize) {
        float range = csize - vsize;
        if (!on || range <= 0 || std::isnan(delta)) return 0.0f;
        // The content's start may lie from vmin - range (far edge shown) to vmin (near edge
        // shown). With limits -500..100 and the start at -200, a delta of 500 is cut to 300.
        // Content already outside the limits is brought back even by a zero delta.
        return clamp(cmin + delta, vmin - range, vmin) - cmin;
    };
    moveContent({axis(horizontal, d.x, view.x, view.width, cr.x, cr.width),
                 axis(vertical, d.y, view.y, view.height, cr.y, cr.height)});
}

void ScrollRect::Awake() {
    if (pendingNormalized_) {
        Vec2 p = *pendingNormalized_;
        // Cleared before it is applied, so a file's value is used once and cannot later override a
        // scrolled position.
        pendingNormalized_.reset();
        setNormalizedPosition(p);
    }
}

const Codec& CodecFor<NormalizedPositionField>::get() {
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::Vec2;
        k.typeName = "Vec2";
        // From a file the content is not laid out yet: the value waits for Awake.
        k.read = [](void* field, const Value& j, LoadContext& ctx) {
            ScrollRect* s = static_cast<NormalizedPositionField*>(field)->owner;
            if (!s) return false;
            // Starts from a value already waiting, or zero, rather than from the current layout.
            Vec2 v = s->pendingNormalized_.value_or(Vec2{});
            if (!codecOf<Vec2>().read(&v, j, ctx)) return false;
            s->pendingNormalized_ = v;
            return true;
        };
        k.toValue = [](const void* field) -> Value {
            const ScrollRect* s = static_cast<const NormalizedPositionField*>(field)->owner;
            return s ? s->normalizedPosition() : Vec2{};
        };
        // Unlike `read`, this moves the content at once, so it needs content and view to be in
        // place; without them setNormalizedPosition() does nothing and this still returns true.
        k.fromValue = [](void* field, const Value& v) {
            ScrollRect* s = static_cast<NormalizedPositionField*>(field)->owner;
            const Vec2* p = std::get_if<Vec2>(&v);
            if (!s || !p) return false;
            s->setNormalizedPosition(*p);
            return true;
        };
        return k;
    }();
    return c;
}

// ---- registration ------------------------------------------------------------------------------

ZV_RECORD(ClickAction) {
    r.field("target", &ClickAction::target);
    r.field("operation", &ClickAction::operation);
    r.field("argument", &ClickAction::argument);
    r.field("hasArgument", &ClickAction::hasArgument);
}

ZV_TYPE(Selectable, engine::Behaviour) {
    t.field("interactable", &Selectable::interactable);
    t.query("isInteractable", &Selectable::isInteractable);
}

ZV_TYPE(Button, engine::Selectable) {
    t.field("onClick", &Button::onClick);
    t.field("keys", &Button::keys);
}

ZV_TYPE(Slider, engine::Selectable) {
    // Registered as the plain member, so a write through this field bypasses clampValue() and the
    // listeners. The SetValue operation goes through both.
    t.field("value", &Slider::value);
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("wholeNumbers", &Slider::wholeNumbers);
    t.field("onValueChanged", &Slider::onValueChanged);
    t.field("fillRect", &Slider::fillRect);
    t.field("handleRect", &Slider::handleRect);
    t.op("SetValue", &Slider::setValue);
    t.query("normalizedValue", &Slider::normalizedValue);
}

ZV_TYPE(ScrollRect, engine::Behaviour) {
    t.field("content", &ScrollRect::content);
    t.field("viewport", &ScrollRect::viewport);
    t.field("horizontal", &ScrollRect::horizontal);
    t.field("vertical", &ScrollRect::vertical);
    // Registers the proxy member, whose codec reaches the scroll view through `owner`; this is why
    // the copy constructor leaves the proxy out and lets it point at the new object.
    t.field("normalizedPosition", &ScrollRect::normalizedPositionField);
}

}  // namespace engine
