// UI layout: the canvas (a fixed reference size of 1920x1080 units) and the rect transform every UI
// object carries (anchors, pivot, size and anchored position relative to the parent's rect).
// The object's transform.localPosition is the one truth for where an element sits: the anchored
// position is derived from it (and writes it), so tweens that move localPosition and code that sets
// the anchored position always agree. Rotation is not part of the UI model.
// Depends on engine/core (Component, GameObject, registry).
#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;
class Canvas;

// An axis-aligned rectangle: x, y is its lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static Rect fromMinMax(Vec2 a, Vec2 b);  // any two opposite corners
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included; an empty rect (zero width or height) contains nothing.
    bool contains(Vec2 p) const;
    constexpr bool operator==(const Rect&) const = default;
};

// The root of a UI tree. A canvas that has no canvas above it spans exactly its reference size;
// its own transform does not move or scale it. Canvas coordinates: origin bottom-left, units of
// the reference size. Canvases with a higher sorting order draw (and take pointer hits) on top.
class Canvas : public Behaviour {
public:
    Vec2 referenceResolution{1920, 1080};
    int sortingOrder = 0;

    bool isRootCanvas() const;
    // The nearest canvas on the object or above it that has no canvas above itself; null if none.
    static Canvas* rootCanvasOf(const GameObject* g);
};

// The scene-file and scenario face of RectTransform's anchored position (it has no storage of
// its own). See the note in rect_transform.cpp on how a scene file's value is applied.
struct AnchoredPositionField {
    RectTransform* owner = nullptr;
};
template <>
struct CodecFor<AnchoredPositionField> {
    static const Codec& get();
};

class RectTransform : public Component {
public:
    RectTransform() = default;
    // Copies the layout values; the anchored-position field must point at the copy, not the original.
    RectTransform(const RectTransform& o);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    // The position of this element's pivot relative to its anchor reference point (the point
    // between the anchors, interpolated by the pivot), in the parent's units.
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);  // writes transform.localPosition x, y (z is kept)

    // The rectangle in this object's own space: the pivot is at the origin.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // Set the size (sizeDelta) so that rect() has this size with the current anchors.
    void setSize(Vec2 size);

    // The rectangle on the root canvas, in canvas coordinates (origin bottom-left), through every
    // parent's local position and scale. Without a canvas above, relative to the topmost parent.
    Rect worldRectOnCanvas() const;
    Canvas* canvas() const { return Canvas::rootCanvasOf(gameObject()); }

    // The frame a child is laid out in: size and pivot of the parent's rect.
    struct Frame {
        Vec2 size{0, 0};
        Vec2 pivot{0.5f, 0.5f};
    };
    static Frame frameOf(const GameObject* g);

    AnchoredPositionField anchoredPositionField{this};

private:
    Vec2 anchorOffset() const;  // localPosition.xy - anchoredPosition
};

// Maps a point of an object's local space to canvas coordinates (scale and position of every
// object up to the root canvas; the canvas's own transform is not applied).
Vec2 canvasPointOf(const GameObject* g, Vec2 localPoint);
// The product of local scales from the object up to (not including) the root canvas.
Vec2 canvasScaleOf(const GameObject* g);

}  // namespace engine
