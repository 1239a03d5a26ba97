// The UI elements a player presses or drags: buttons (click actions from the scene file plus
// listeners added at run time), sliders and scroll views. Actions are plain data ("call operation
// X on component Y with argument Z"), so scene files, the scenario runner (`click OP [ARG]`) and the
// desktop front end all reach the same code path through click().
// Depends on engine/core (registry, components), engine/ui/rect_transform.h, engine/platform/log.h.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// One action of a button or slider as a scene file lists it:
//   {"target": "@Canvas/Menu#Menu", "operation": "OnPlayAtMenu", "argument": "3"}
// "argument" may be written as a text, a number or true/false; writing it sets hasArgument.
struct ClickAction {
    Ref<Component> target;
    std::string operation;
    std::string argument;
    bool hasArgument = false;

    // Calls the operation on the target (or, when the target's type lacks it, on the first other
    // component of the target's object that has it). `valueArg` is passed when the action has no
    // argument of its own (a slider's value). False, with a warning, when nothing ran.
    bool run(const OpArg* valueArg = nullptr) const;
    bool matches(const std::string& op, const std::optional<std::string>& arg) const;
    // Empty when the target (or another component of its object) has the operation, else the
    // message saying so; the scene loader asks it once the target is resolved.
    std::string missingOperation() const;
};
template <>
struct CodecFor<ClickAction> {
    static const Codec& get();
};

// Listeners added at run time belong to the object they were added to: a copy of the element
// (instantiate) starts without them, as their code usually captures the original.
template <class T>
class RuntimeList {
public:
    RuntimeList() = default;
    RuntimeList(const RuntimeList&) {}
    RuntimeList& operator=(const RuntimeList&) = delete;
    std::vector<T> items;
};

class Selectable : public Behaviour {
public:
    bool interactable = true;
    // Interactable, enabled and active in the hierarchy: the state in which it takes input.
    bool isInteractable() const {
        return interactable && enabled && !isDestroying() && gameObject() && gameObject()->activeInHierarchy();
    }
};

// A run-time click listener, labelled with the operation and argument it stands for, so the
// scenario runner can find the button that runs a given operation.
struct ClickListener {
    std::string operation;
    std::string argument;
    bool hasArgument = false;
    std::function<void()> fn;
};

class Button : public Selectable {
public:
    std::vector<ClickAction> onClick;
    // Keyboard keys that click it too (engine key names separated by spaces; see FocusRing).
    std::string keys;

    void addListener(std::string operation, std::function<void()> fn);
    void addListener(std::string operation, std::string argument, std::function<void()> fn);
    void removeAllListeners() { listeners_.items.clear(); }
    const std::vector<ClickListener>& listeners() const { return listeners_.items; }

    // Runs every scene action in order, then every run-time listener in order, when the button is
    // interactable, enabled and active in the hierarchy. Returns whether it ran.
    bool click();
    // Whether a click would run this operation (with this argument, when one is given): a scene
    // action or a listener label matches.
    bool runsOperation(const std::string& operation, const std::optional<std::string>& argument = std::nullopt) const;

private:
    RuntimeList<ClickListener> listeners_;
};

class Slider : public Selectable {
public:
    // The stored value. Write it through setValue(), which clamps and notifies; a scene file's value
    // is brought into range when the slider wakes.
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // Called with the new value as the argument (unless the action has an argument of its own).
    std::vector<ClickAction> onValueChanged;
    // Optional parts laid out from the value (left to right): the fill stretches to it, the
    // handle sits at it.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float getValue() const { return clampValue(value); }
    // Clamps to minValue..maxValue (whole numbers when set); when the value changes, the scene
    // actions and then the run-time listeners hear of it.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;  // 0..1 between min and max
    void setNormalizedValue(float t);

    void addListener(std::function<void(float)> fn) { listeners_.items.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.items.clear(); }
    std::size_t listenerCount() const { return listeners_.items.size(); }

    void Awake() override;

private:
    float clampValue(float v) const;
    void updateVisuals();
    RuntimeList<std::function<void(float)>> listeners_;
};

class ScrollRect;
// The scene-file and scenario face of ScrollRect's normalized position (derived, no storage).
struct NormalizedPositionField {
    ScrollRect* owner = nullptr;
};
template <>
struct CodecFor<NormalizedPositionField> {
    static const Codec& get();
};

// A scroll view: `content` moves inside `viewport` (or this object's own rect when unset).
class ScrollRect : public Behaviour {
public:
    ScrollRect() = default;
    ScrollRect(const ScrollRect& o);  // the position field must point at the copy

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;

    // 0..1 per axis: 0 shows the content's left / bottom edge, 1 its right / top edge. An axis whose
    // content fits inside the view reads 0 (1 when the content sits below the view's start).
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    // Moves the content by a distance in canvas units along the enabled axes, kept within its edges.
    void scrollBy(Vec2 canvasDelta);

    // A scene file's normalized position is applied here, once the content's layout is known.
    void Awake() override;

    NormalizedPositionField normalizedPositionField{this};

private:
    friend struct CodecFor<NormalizedPositionField>;
    bool bounds(Rect& view, Rect& contentRect) const;
    void moveContent(Vec2 canvasDelta);
    std::optional<Vec2> pendingNormalized_;
};

}  // namespace engine
