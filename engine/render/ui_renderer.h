// The UI renderer: draws every live canvas of the scene on top of the world, exactly from the UI
// model (rect transforms with their tweened positions and scales, images with tints, sprites and
// fill amounts, raw images with downloaded pictures, texts, buttons in their normal, hover,
// pressed and non-interactable states, scroll content clipped to its view), and offers the same
// primitives in canvas units to the front end's own screens. The 1920 x 1080 reference canvas is
// scaled uniformly to fit the window and centred (letterboxed), so layouts keep their shape;
// nothing is drawn outside the canvas rect, so a page moved off the canvas stays out of sight
// at any window shape. Quads are batched per texture and clip rectangle.
// Depends on libepoxy, engine/core, engine/ui, text_cache.h, render_math.h.
#pragma once
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/text_cache.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Button;
class Image;

// A rectangle of whole window pixels (origin bottom-left).
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// Canvas units <-> window pixels (origin bottom-left on both sides). The canvas starts on a whole
// pixel, so its edges and the letterbox bars are sharp.
struct CanvasMapping {
    float scale = 1;
    float offsetX = 0, offsetY = 0;
    int width = 1, height = 1;  // window pixels
    Vec2 reference{1920, 1080};

    static CanvasMapping fit(int width, int height, Vec2 reference = {1920, 1080});
    Vec2 toPixels(Vec2 canvas) const { return {offsetX + canvas.x * scale, offsetY + canvas.y * scale}; }
    Vec2 toCanvas(Vec2 pixels) const {
        return {scale > 0 ? (pixels.x - offsetX) / scale : 0, scale > 0 ? (pixels.y - offsetY) / scale : 0};
    }
    // The window pixels the canvas covers: the 3D view and the UI are drawn only there.
    PixelBox canvasPixels() const;
};

// What the pointer is doing, so selectables show their states.
struct UiPointerState {
    Ref<Component> hovered;  // the selectable under the pointer
    Ref<Component> pressed;  // the selectable held down
    Ref<Component> focused;  // the selectable the keys and the d-pad point at (drawn with a ring)
};

// Placeholder art for images without a picture, chosen by the front end.
enum class UiShape { Box, Rounded, Circle, Star, ArrowLeft, ArrowRight, Pause, Padlock, Plain };

// What the UI model leaves to the game's look: fades driven by animators, the shape an image
// without a picture takes. The default draws the model as it is.
class UiLook {
public:
    virtual ~UiLook() = default;
    // Extra opacity of an object and everything under it (an animated fade); 1 = as the model says.
    virtual float alphaOf(const GameObject&) { return 1; }
    virtual UiShape shapeOf(const GameObject&, const Image&, bool isButton) { return isButton ? UiShape::Rounded : UiShape::Box; }
};

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // `text` may be null or unavailable: texts are then skipped.
    bool init(TextCache* text);
    void release();

    void begin(const CanvasMapping& mapping);
    void drawCanvases(Engine& e, const UiPointerState& pointer, UiLook* look);
    void end();

    // ---- primitives in canvas units (between begin and end) ----
    void rect(Rect r, Color c, float radius = 0, float shade = 0);
    void circle(Vec2 center, float radius, Color c);
    void polygon(const std::vector<Vec2>& points, Color c);  // convex, canvas units
    void picture(Rect r, const std::shared_ptr<const Picture>& p, Color tint, Rect uv = {0, 0, 1, 1});
    // `scale` stretches the laid-out text (scale tweens) without laying it out again.
    void text(Rect r, const std::string& text, int fontSize, Color c, TextAnchor anchor, const std::string& font = {},
              Vec2 scale = {1, 1});
    void pushClip(Rect canvasRect);
    void popClip();

    const CanvasMapping& mapping() const { return map_; }
    int lastDrawCalls() const { return drawCalls_; }
    int lastQuads() const { return quads_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a, lx, ly, hx, hy, radius, shade;
    };
    void visit(GameObject* g, float alpha, const UiPointerState& pointer, UiLook* look);
    void drawImage(GameObject* g, Image& img, const RectTransform& rt, float alpha, Color tint, bool isButton, UiLook* look);
    void drawRawImage(RawImage& img, const RectTransform& rt, float alpha);
    void drawText(GameObject* g, Text& t, const RectTransform& rt, float alpha);
    void drawSliderArt(class Slider& s, const RectTransform& rt, float alpha);
    void drawFocusRing(Rect r);
    void quadPx(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c, GLuint tex, float radius = 0, float shade = 0);
    void triPx(const Vec2* p, const Vec2* uv, Color c, GLuint tex);
    void fan(Rect r, Vec2 centerUnit, float startDeg, float sweepDeg, Color c, GLuint tex);
    void useTexture(GLuint tex);
    void flush();
    void applyScissor();
    GLuint textureOf(const std::shared_ptr<const Picture>& p);
    Rect toPixels(Rect canvas) const;

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0, placeholder_ = 0;
    GLint uProj_ = -1, uTex_ = -1;
    TextCache* text_ = nullptr;
    CanvasMapping map_;
    std::vector<Vertex> batch_;
    GLuint batchTex_ = 0;
    std::vector<Rect> clips_;  // pixels
    int drawCalls_ = 0, quads_ = 0;
    bool ready_ = false;
    std::uint64_t frame_ = 0;
    struct PictureTexture {
        std::weak_ptr<const Picture> picture;
        GLuint texture = 0;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<const Picture*, PictureTexture> pictures_;
};

}  // namespace engine
