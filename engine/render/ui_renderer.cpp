// The UI renderer (see ui_renderer.h). One program draws everything: textured, tinted triangles
// with an optional rounded-rectangle mask and a vertical shade, in window pixels. Draw order and
// canvas order are those of the pointer hit-tests (engine/ui/ui_hit.h), so what shows on top is
// what takes the click.
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "engine/platform/log.h"
#include "engine/render/gl_util.h"
#include "engine/render/render_math.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// Draws the UI tree and simple shapes as batched triangles in window pixels with y upwards.
// Between begin() and end(), drawCanvases() sorts the canvases and visit() walks each tree,
// passing alpha down and handing images, texts and sliders to their draw methods. These go through
// rect(), polygon(), fan() or text() to quadPx() and triPx(), which append to batch_. flush()
// sends the batch whenever the texture or the clip changes, so triangles reach the screen in the
// order they were added. pictures_ keeps uploaded pictures between frames, and end() prunes it.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec2 aShape;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out vec2 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// The mask is the signed distance to a rounded rectangle, in pixels, faded over one pixel. With
// half size (50, 20) and radius 10, the point (50, 0) has distance 0 and half its alpha, while the
// corner (50, 20) lies about 4.1 outside and vanishes. Shade brightens the top and darkens the
// bottom: 0.35 gives factors from 1.175 down to 0.825.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec2 vShape;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    float radius = vShape.x;
    if (radius > 0.0) {
        vec2 q = abs(vLocal) - vHalf + vec2(radius);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (vShape.y != 0.0) {
        float t = vLocal.y / max(vHalf.y, 1.0);
        c.rgb *= 1.0 + vShape.y * t * 0.5;
    }
    oColor = c;
}
)";

// Not clamped, so a tint above 1 can brighten.
Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give a size of zero, never a negative one, which glScissor would
    // reject.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Where a ray from `c` (inside or on the edge of the unit square) leaves the square.
Vec2 exitPoint(Vec2 c, Vec2 dir) {
    // The nearest side in the ray's direction wins: from (0.5, 0.5) along (1, 0.5) the right side
    // is reached at t = 0.5, at (1, 0.75). Components near zero are skipped to avoid dividing by
    // them, and if both are, the start point itself is returned.
    float t = 1e9f;
    if (dir.x > 1e-6f) t = std::min(t, (1 - c.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, -c.x / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (1 - c.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, -c.y / dir.y);
    if (t > 1e8f) t = 0;
    return {std::clamp(c.x + dir.x * t, 0.0f, 1.0f), std::clamp(c.y + dir.y * t, 0.0f, 1.0f)};
}

bool pictureDrawable(const Picture& p) {
    // The byte count must match exactly, because the upload reads width * height * 4 bytes.
    return p.width > 0 && p.height > 0 && p.width <= 8192 && p.height <= 8192 &&
           p.rgba.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
}

}  // namespace

// One scale for both axes keeps proportions, and the spare space is split into two margins. A
// 1000x600 window with an 800x600 reference gets scale 1, offsetX 100 and offsetY 0. Sizes below 1
// are raised to 1, so a window of zero size causes no division by zero.
CanvasMapping CanvasMapping::fit(int width, int height, Vec2 reference) {
    CanvasMapping m;
    m.width = std::max(1, width);
    m.height = std::max(1, height);
    m.reference = reference;
    float sx = static_cast<float>(m.width) / std::max(1.0f, reference.x);
    float sy = static_cast<float>(m.height) / std::max(1.0f, reference.y);
    m.scale = std::min(sx, sy);
    m.offsetX = std::floor((static_cast<float>(m.width) - reference.x * m.scale) * 0.5f);
    m.offsetY = std::floor((static_cast<float>(m.height) - reference.y * m.scale) * 0.5f);
    return m;
}

PixelBox CanvasMapping::canvasPixels() const {
    PixelBox b;
    b.x = std::clamp(static_cast<int>(offsetX), 0, width);
    b.y = std::clamp(static_cast<int>(offsetY), 0, height);
    // The far edge is rounded and clamped first and the start subtracted after, so the box stays
    // inside the window and its width cannot be negative.
    b.width = std::clamp(static_cast<int>(std::lround(offsetX + reference.x * scale)), b.x, width) - b.x;
    b.height = std::clamp(static_cast<int>(std::lround(offsetY + reference.y * scale)), b.y, height) - b.y;
    return b;
}

UiRenderer::~UiRenderer() { release(); }

bool UiRenderer::init(TextCache* text) {
    // Makes a repeated init() start from nothing. The TextCache is only pointed to, not owned, and
    // may be null, in which case text() draws nothing.
    release();
    text_ = text;
    program_ = buildProgram("ui", kUiVs, kUiFs);
    if (!program_) return false;
    uProj_ = glGetUniformLocation(program_, "uProj");
    uTex_ = glGetUniformLocation(program_, "uTex");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    // Offsets count floats and must follow the order in which quadPx() and triPx() fill a Vertex:
    // position, uv, colour, local position, half size, then radius and shade.
    auto attr = [&](GLuint i, int n, std::size_t offsetFloats) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetFloats * sizeof(float)));
    };
    attr(0, 2, 0);
    attr(1, 2, 2);
    attr(2, 4, 4);
    attr(3, 2, 8);
    attr(4, 2, 10);
    attr(5, 2, 12);
    glBindVertexArray(0);
    // Solid shapes sample this single white texel, so they need no second program and can share a
    // batch.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = uploadTexture(white, 1, 1);
    // Shown for a picture that cannot be drawn: grey checks with a diagonal.
    std::vector<std::uint8_t> ph(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool check = ((x / 8) + (y / 8)) % 2 == 0;
            bool diag = std::abs(x - y) < 2 || std::abs(x + y - 31) < 2;
            std::uint8_t v = diag ? 90 : (check ? 200 : 160);
            std::uint8_t* p = &ph[static_cast<std::size_t>(y * 32 + x) * 4];
            p[0] = v;
            p[1] = v;
            p[2] = static_cast<std::uint8_t>(diag ? 90 : v + 20);
            p[3] = 255;
        }
    placeholder_ = uploadTexture(ph.data(), 32, 32);
    checkGl("building the UI renderer");
    ready_ = true;
    return true;
}

// Needs a current context if anything was built. The ids are zeroed, so a second call deletes
// nothing more.
void UiRenderer::release() {
    for (auto& [k, t] : pictures_)
        if (t.texture) glDeleteTextures(1, &t.texture);
    pictures_.clear();
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (white_) glDeleteTextures(1, &white_);
    if (placeholder_) glDeleteTextures(1, &placeholder_);
    program_ = vbo_ = vao_ = white_ = placeholder_ = 0;
    ready_ = false;
}

void UiRenderer::begin(const CanvasMapping& mapping) {
    map_ = mapping;
    drawCalls_ = quads_ = 0;
    ++frame_;
    // Whatever was queued after the last end() is discarded, not drawn.
    batch_.clear();
    batchTex_ = 0;
    clips_.clear();
    if (!ready_) return;
    glViewport(0, 0, map_.width, map_.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour is blended by source alpha, while alpha itself accumulates coverage: 0.5 drawn over
    // 0.5 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    // Zero is at the bottom, as it is for glScissor, so clip rectangles need no flipping.
    Mat4 proj = Mat4::ortho(0, static_cast<float>(map_.width), 0, static_cast<float>(map_.height), -1, 1);
    glUniformMatrix4fv(uProj_, 1, GL_FALSE, proj.m);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The canvas rect is the outermost clip: whatever lies beyond it is off screen.
    PixelBox box = map_.canvasPixels();
    clips_.push_back({static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                      static_cast<float>(box.height)});
    applyScissor();
}

void UiRenderer::end() {
    // Must come before the state is reset and before pictures are deleted, since the last batch
    // still depends on both.
    flush();
    if (!ready_) return;
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Pictures no longer used by anything (a page of downloads replaced) free their textures.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // An entry goes when its Picture no longer exists or has not been drawn for more than 600
        // frames. The placeholder is shared between entries and must outlive them.
        if (it->second.picture.expired() || frame_ - it->second.lastUsed > 600) {
            if (it->second.texture && it->second.texture != placeholder_) glDeleteTextures(1, &it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
    checkGl("drawing the UI");
}

// ---- batching ------------------------------------------------------------------------------------

void UiRenderer::useTexture(GLuint tex) {
    // Id 0 stands for no picture and becomes the white texel.
    if (tex == 0) tex = white_;
    if (tex != batchTex_) {
        // Queued triangles belong to the old texture and have to be drawn with it before the
        // switch.
        flush();
        batchTex_ = tex;
    }
}

void UiRenderer::flush() {
    // Clearing also when not ready keeps the batch from growing frame after frame.
    if (batch_.empty() || !ready_) {
        batch_.clear();
        return;
    }
    // Only the texture is bound here; program, vertex array and buffer are those bound by begin().
    // Other GL code that runs before end() must leave them in place.
    glBindTexture(GL_TEXTURE_2D, batchTex_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    ++drawCalls_;
    batch_.clear();
}

void UiRenderer::applyScissor() {
    // What is queued was added under the previous clip, so it must be drawn before the scissor
    // changes.
    flush();
    if (clips_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = clips_.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(std::floor(r.x)), static_cast<GLint>(std::floor(r.y)),
              static_cast<GLsizei>(std::ceil(r.width)), static_cast<GLsizei>(std::ceil(r.height)));
}

void UiRenderer::pushClip(Rect canvasRect) {
    Rect px = toPixels(canvasRect);
    // Each stored clip is already cut to its parent, so a nested one can only shrink the area and
    // applyScissor() needs just the last.
    if (!clips_.empty()) px = intersect(px, clips_.back());
    clips_.push_back(px);
    applyScissor();
}

void UiRenderer::popClip() {
    if (clips_.size() <= 1) return;  // the canvas rect stays
    clips_.pop_back();
    applyScissor();
}

Rect UiRenderer::toPixels(Rect c) const {
    Vec2 a = map_.toPixels(c.min()), b = map_.toPixels(c.max());
    return Rect::fromMinMax(a, b);
}

void UiRenderer::quadPx(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c, GLuint tex, float radius, float shade) {
    // Written with negations so that NaN sizes are rejected along with empty and inverted ones.
    if (!(p1.x > p0.x) || !(p1.y > p0.y)) return;
    useTexture(tex);
    Vec2 mid = (p0 + p1) * 0.5f;
    Vec2 half = (p1 - p0) * 0.5f;
    // Beyond half the shorter side the corners would overlap: a 100x40 quad asked for radius 30
    // gets 20, which makes its ends semicircles.
    radius = std::min(radius, std::min(half.x, half.y));
    auto v = [&](float x, float y, float u, float w) {
        batch_.push_back({x, y, u, w, c.r, c.g, c.b, c.a, x - mid.x, y - mid.y, half.x, half.y, radius, shade});
    };
    // uv v runs top to bottom in pictures; pixel y runs bottom to top.
    v(p0.x, p0.y, uv0.x, uv1.y);
    v(p1.x, p0.y, uv1.x, uv1.y);
    v(p1.x, p1.y, uv1.x, uv0.y);
    v(p0.x, p0.y, uv0.x, uv1.y);
    v(p1.x, p1.y, uv1.x, uv0.y);
    v(p0.x, p1.y, uv0.x, uv0.y);
    ++quads_;
}

// Radius and shade are 0, so the shader applies neither mask nor gradient and these edges get no
// smoothing from it.
void UiRenderer::triPx(const Vec2* p, const Vec2* uv, Color c, GLuint tex) {
    useTexture(tex);
    for (int i = 0; i < 3; ++i)
        batch_.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, 0, 0, 1, 1, 0, 0});
}

// A radial fill: the part of `r` swept from `startDeg` through `sweepDeg` (counter-clockwise
// positive) round the point `centerUnit` (0..1 inside the rect). Corners in the sweep become
// break points so every edge of the fan lies on the rect's border.
void UiRenderer::fan(Rect r, Vec2 centerUnit, float startDeg, float sweepDeg, Color c, GLuint tex) {
    // Builds the list start, corners passed, end, and draws one triangle from the centre for each
    // neighbouring pair. In a square, a sweep of -90 from 90 round the middle passes the top right
    // corner at 45, so it takes two triangles: 90 to 45 and 45 to 0. Without the corner a single
    // triangle would cut it off.
    if (std::fabs(sweepDeg) < 1e-3f) return;
    std::vector<float> angles{startDeg};
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<float> extra;
    for (const Vec2& k : corners) {
        Vec2 d = k - centerUnit;
        // A corner that coincides with the centre has no direction.
        if (d.length() < 1e-5f) continue;
        float a = std::atan2(d.y * r.height, d.x * r.width) * 180 / Pi;
        // Bring the corner's angle into the sweep's range.
        float rel = a - startDeg;
        // The strict comparisons leave out corners exactly at the start or end, which are in the
        // list already and would add empty triangles.
        if (sweepDeg > 0) {
            while (rel < 0) rel += 360;
            while (rel >= 360) rel -= 360;
            if (rel > 0 && rel < sweepDeg) extra.push_back(startDeg + rel);
        } else {
            while (rel > 0) rel -= 360;
            while (rel <= -360) rel += 360;
            if (rel < 0 && rel > sweepDeg) extra.push_back(startDeg + rel);
        }
    }
    // Corners were found in fixed order; the fan needs them in the direction of the sweep.
    std::sort(extra.begin(), extra.end(), [&](float a, float b) { return sweepDeg > 0 ? a < b : a > b; });
    angles.insert(angles.end(), extra.begin(), extra.end());
    angles.push_back(startDeg + sweepDeg);
    auto at = [&](float deg) {
        float rad = deg * Pi / 180;
        // Directions are in pixel proportions; convert to the unit square of the rect.
        Vec2 dir{std::cos(rad) / std::max(r.width, 1e-3f), std::sin(rad) / std::max(r.height, 1e-3f)};
        return exitPoint(centerUnit, dir);
    };
    Rect px = toPixels(r);
    auto toPx = [&](Vec2 u) { return Vec2{px.x + u.x * px.width, px.y + u.y * px.height}; };
    // The unit square has y upwards, while v runs down the picture.
    auto toUv = [&](Vec2 u) { return Vec2{u.x, 1 - u.y}; };
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        Vec2 a = at(angles[i]), b = at(angles[i + 1]);
        Vec2 p[3] = {toPx(centerUnit), toPx(a), toPx(b)};
        Vec2 uv[3] = {toUv(centerUnit), toUv(a), toUv(b)};
        triPx(p, uv, c, tex);
    }
}

// ---- primitives ------------------------------------------------------------------------------------

void UiRenderer::rect(Rect r, Color c, float radius, float shade) {
    if (c.a <= 0) return;
    Rect p = toPixels(r);
    // Position and radius come in canvas units and are both converted here; quadPx() expects
    // pixels.
    quadPx(p.min(), p.max(), {0, 0}, {1, 1}, c, white_, radius * map_.scale, shade);
}

void UiRenderer::circle(Vec2 center, float radius, Color c) {
    // A square whose radius is half its side is rounded into a full disc by the shader.
    rect({center.x - radius, center.y - radius, radius * 2, radius * 2}, c, radius);
}

void UiRenderer::polygon(const std::vector<Vec2>& pts, Color c) {
    // The triangles all start at pts[0], so the outline must be convex or at least fully visible
    // from that point. Four points give two triangles.
    if (pts.size() < 3 || c.a <= 0) return;
    Vec2 uv[3] = {{0, 0}, {0, 0}, {0, 0}};
    Vec2 p0 = map_.toPixels(pts[0]);
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        Vec2 p[3] = {p0, map_.toPixels(pts[i]), map_.toPixels(pts[i + 1])};
        triPx(p, uv, c, white_);
    }
}

void UiRenderer::picture(Rect r, const std::shared_ptr<const Picture>& p, Color tint, Rect uv) {
    Rect px = toPixels(r);
    // A null picture is allowed and shows the placeholder, which textureOf() returns for it.
    quadPx(px.min(), px.max(), {uv.x, uv.y}, {uv.x + uv.width, uv.y + uv.height}, tint, textureOf(p));
}

void UiRenderer::text(Rect r, const std::string& s, int fontSize, Color c, TextAnchor anchor, const std::string& font,
                      Vec2 scale) {
    if (!text_ || !text_->available() || s.empty() || c.a <= 0 || fontSize <= 0) return;
    // Near-zero and NaN scales are refused because the wrap width is divided by the scale below.
    if (!(std::fabs(scale.x) > 1e-4f) || !(std::fabs(scale.y) > 1e-4f)) return;
    // Glyphs are rendered at the window's own resolution, so at a scale of 1 one texel covers one
    // pixel.
    int px = static_cast<int>(std::lround(static_cast<float>(fontSize) * map_.scale));
    if (px < 3) return;
    // Relies on the anchors being numbered row by row, three to a row: 5 gives column 2 and row 1,
    // so right and middle.
    int ai = static_cast<int>(anchor);
    int hAlign = ai % 3, vAlign = ai / 3;  // 0 upper/left, 1 middle/centre, 2 lower/right
    // The finished texture is stretched by `scale`, so lines must be broken at the unstretched
    // width. A rect 300 wide with scale 1.5 and map scale 2 wraps at 400 pixels, and 400 * 1.5
    // fills the 600 pixels of the box. At least 1 is passed, as 0 would turn wrapping off.
    int wrap = static_cast<int>(std::lround(r.width / std::fabs(scale.x) * map_.scale));
    const TextImage* img = text_->get(s, font, px, std::max(wrap, 1), hAlign);
    if (!img) return;
    Rect box = toPixels(r);
    float w = static_cast<float>(img->width) * std::fabs(scale.x);
    float h = static_cast<float>(img->height) * std::fabs(scale.y);
    float x = hAlign == 0 ? box.x : hAlign == 1 ? box.x + (box.width - w) * 0.5f : box.x + box.width - w;
    // yTop is the upper edge, as y grows upwards.
    float yTop = vAlign == 0 ? box.y + box.height : vAlign == 1 ? box.y + (box.height + h) * 0.5f : box.y + h;
    // Unscaled text is moved to whole pixels so that filtering does not blur it; scaled text is
    // resampled anyway.
    if (std::fabs(scale.x - 1) < 1e-3f && std::fabs(scale.y - 1) < 1e-3f) {
        x = std::round(x);
        yTop = std::round(yTop);
    }
    // Light texts get a soft drop shadow so they read over the 3D world.
    float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    if (luma > 0.65f && fontSize >= 20) {
        float o = std::max(1.0f, 2.0f * map_.scale);
        // Drawn first so the text covers it. The texture carries only alpha over white, so a black
        // tint turns it into a shadow, and both quads share a batch.
        quadPx({x + o, yTop - h - o}, {x + w + o, yTop - o}, {0, 0}, {1, 1}, {0, 0, 0, 0.35f * c.a}, img->texture);
    }
    quadPx({x, yTop - h}, {x + w, yTop}, {0, 0}, {1, 1}, c, img->texture);
}

GLuint UiRenderer::textureOf(const std::shared_ptr<const Picture>& p) {
    if (!p) return placeholder_;
    auto it = pictures_.find(p.get());
    // The map is keyed by address, and a new Picture may be allocated where a destroyed one was.
    // Only a weak pointer that still leads to `p` proves that the entry is for this picture.
    if (it != pictures_.end() && it->second.picture.lock() == p) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    if (it != pictures_.end()) {
        if (it->second.texture && it->second.texture != placeholder_) glDeleteTextures(1, &it->second.texture);
        pictures_.erase(it);
    }
    PictureTexture t;
    // Held weakly, so the cache does not keep a picture's pixels alive.
    t.picture = p;
    t.lastUsed = frame_;
    if (pictureDrawable(*p)) {
        t.texture = uploadTexture(p->rgba.data(), p->width, p->height);
    }
    if (!t.texture) {
        Log::warn("a picture of " + std::to_string(p->width) + "x" + std::to_string(p->height) + " with " +
                  std::to_string(p->rgba.size()) + " bytes cannot be drawn; a placeholder shows instead");
        // The placeholder is stored like a normal texture, so the warning is not repeated each
        // frame while the entry lives.
        t.texture = placeholder_;
    }
    pictures_[p.get()] = t;
    return t.texture;
}

// ---- the UI model ------------------------------------------------------------------------------

void UiRenderer::drawCanvases(Engine& e, const UiPointerState& pointer, UiLook* look) {
    static UiLook plain;
    if (!look) look = &plain;
    struct Found {
        GameObject* g;
        int order;
        int seq;
    };
    std::vector<Found> canvases;
    int seq = 0;
    std::function<void(GameObject*)> find = [&](GameObject* g) {
        if (!g->activeSelf() || g->isDestroying()) return;
        // The search stops at an enabled canvas: one nested inside it is drawn as part of the
        // outer tree, and its own sortingOrder has no effect. Below a disabled canvas the search
        // goes on.
        if (const Canvas* c = g->getComponent<Canvas>(); c && c->enabled) {
            canvases.push_back({g, c->sortingOrder, seq++});
            return;
        }
        for (const auto& ch : g->children()) find(ch.get());
    };
    for (const auto& root : e.roots()) find(root.get());
    // A stable sort keeps hierarchy order among equal sorting orders, so the later canvas is drawn
    // on top.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Found& a, const Found& b) { return a.order < b.order; });
    for (const Found& f : canvases) visit(f.g, 1.0f, pointer, look);
}

void UiRenderer::visit(GameObject* g, float alpha, const UiPointerState& pointer, UiLook* look) {
    // Returning here hides the whole subtree. Alpha multiplies on the way down, so 0.5 inside 0.4
    // draws at 0.2.
    if (!g->activeSelf() || g->isDestroying()) return;
    alpha *= look->alphaOf(*g);
    if (alpha <= 0.002f) return;
    RectTransform* rt = g->getComponent<RectTransform>();
    // An object without a RectTransform draws nothing itself, but its children are still visited.
    if (rt) {
        Selectable* sel = g->getComponent<Selectable>();
        bool isButton = dynamic_cast<Button*>(sel) != nullptr;
        Color tint = Color::white();
        if (sel) {
            // The first match wins: not interactable, then pressed, then hovered or focused.
            // drawImage() recognises the pressed state from these numbers, so change them together
            // with its test.
            if (!sel->isInteractable()) tint = {0.72f, 0.72f, 0.72f, 0.55f};
            else if (pointer.pressed.get() == sel) tint = {0.70f, 0.70f, 0.70f, 1};
            else if (pointer.hovered.get() == sel || pointer.focused.get() == sel) tint = {1.18f, 1.18f, 1.18f, 1};
        }
        bool tinted = false;
        for (const auto& c : g->components()) {
            if (c->isDestroying() || !c->enabled) continue;
            if (auto* img = dynamic_cast<Image*>(c.get())) {
                // Only the first graphic counts as the control's background. Later images on the
                // same object get neither the state tint nor the button look.
                drawImage(g, *img, *rt, alpha, tinted ? Color::white() : tint, isButton && !tinted, look);
                tinted = true;
            } else if (auto* raw = dynamic_cast<RawImage*>(c.get())) {
                drawRawImage(*raw, *rt, alpha);
                tinted = true;
            } else if (auto* t = dynamic_cast<Text*>(c.get())) {
                drawText(g, *t, *rt, alpha);
            }
        }
        // A slider that has its own fill or handle object draws through those instead.
        if (auto* s = dynamic_cast<Slider*>(sel); s && !s->fillRect && !s->handleRect) drawSliderArt(*s, *rt, alpha);
        if (sel && pointer.focused.get() == sel) drawFocusRing(rt->worldRectOnCanvas());
    }
    ScrollRect* scroll = g->getComponent<ScrollRect>();
    bool clipped = false;
    if (scroll && scroll->enabled) {
        // Clipping starts after the object's own graphics, so it affects only the children.
        const RectTransform* view = scroll->viewport ? scroll->viewport.get() : rt;
        if (view) {
            pushClip(view->worldRectOnCanvas());
            clipped = true;
        }
    }
    for (const auto& ch : g->children()) visit(ch.get(), alpha, pointer, look);
    // Popped only if pushed, so the clip stack is level again for the next sibling.
    if (clipped) popClip();
}

void UiRenderer::drawImage(GameObject* g, Image& img, const RectTransform& rt, float alpha, Color tint, bool isButton,
                           UiLook* look) {
    Color c = mul(img.color, tint);
    c.a *= alpha;
    if (c.a <= 0.002f) return;
    Rect r = rt.worldRectOnCanvas();
    if (!(r.width > 0) || !(r.height > 0)) return;
    GLuint tex = white_;
    bool hasPicture = !img.sprite.empty();
    if (hasPicture) tex = textureOf(img.sprite.picture);
    else if (!img.sprite.file.empty()) tex = placeholder_;  // named but it could not be read
    // True only for images that name no picture at all; just those may be given a drawn shape by
    // the look.
    bool art = tex == white_;

    // Filled images return from this block, so preserveAspect and the shapes do not apply to them.
    if (img.type == ImageType::Filled) {
        float fill = img.fillAmount;
        if (fill <= 0) return;
        Rect px = toPixels(r);
        int o = img.fillOrigin;
        switch (img.fillMethod) {
            case FillMethod::Horizontal: {
                // The uv range is cut along with the quad, so the picture is uncovered rather than
                // squeezed. With fill 0.25 and origin 1, a 200 pixel box shows its last 50 pixels
                // with u from 0.75 to 1.
                float w = px.width * fill;
                float x0 = o == 1 ? px.x + px.width - w : px.x;
                float u0 = o == 1 ? 1 - fill : 0;
                quadPx({x0, px.y}, {x0 + w, px.y + px.height}, {u0, 0}, {u0 + fill, 1}, c, tex);
                return;
            }
            case FillMethod::Vertical: {
                float h = px.height * fill;
                float y0 = o == 1 ? px.y + px.height - h : px.y;
                // uv v runs from the top of the picture.
                float vTop = o == 1 ? 0 : 1 - fill;
                quadPx({px.x, y0}, {px.x + px.width, y0 + h}, {0, vTop}, {1, vTop + fill}, c, tex);
                return;
            }
            default: break;
        }
        // Radial fills; clockwise sweeps are negative angles.
        float dir = img.fillClockwise ? -1.0f : 1.0f;
        if (img.fillMethod == FillMethod::Radial360) {
            static const float starts[4] = {-90, 0, 90, 180};  // bottom, right, top, left
            // The double modulo accepts any origin, negative ones included: -1 becomes 3.
            fan(r, {0.5f, 0.5f}, starts[((o % 4) + 4) % 4], dir * 360 * fill, c, tex);
        } else if (img.fillMethod == FillMethod::Radial180) {
            static const Vec2 centers[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
            static const float startsCw[4] = {180, 90, 0, -90};
            int k = ((o % 4) + 4) % 4;
            // Turning the other way starts at the far end of the same half: from the bottom
            // centre, clockwise runs from 180 to 0 and counter-clockwise from 0 to 180.
            float start = img.fillClockwise ? startsCw[k] : startsCw[k] - 180;
            fan(r, centers[k], start, dir * 180 * fill, c, tex);
        } else {
            static const Vec2 centers[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // bottom-left, top-left, top-right, bottom-right
            static const float startsCw[4] = {90, 0, -90, 180};
            int k = ((o % 4) + 4) % 4;
            // Same idea for a quarter: at the bottom left, clockwise runs from 90 to 0 and
            // counter-clockwise from 0 to 90.
            float start = img.fillClockwise ? startsCw[k] : startsCw[k] - 90;
            fan(r, centers[k], start, dir * 90 * fill, c, tex);
        }
        return;
    }

    if (hasPicture && img.preserveAspect && img.sprite.width() > 0 && img.sprite.height() > 0) {
        float aspect = static_cast<float>(img.sprite.width()) / static_cast<float>(img.sprite.height());
        Vec2 ctr = r.center();
        // The side that is too long shrinks round the centre: a square picture in a 200x100 rect
        // is drawn 100x100, with 50 free on each side.
        if (r.width / r.height > aspect) r = {ctr.x - r.height * aspect * 0.5f, r.y, r.height * aspect, r.height};
        else r = {r.x, ctr.y - r.width / aspect * 0.5f, r.width, r.width / aspect};
    }
    UiShape shape = art ? look->shapeOf(*g, img, isButton) : UiShape::Plain;
    Rect px = toPixels(r);
    float minSide = std::min(r.width, r.height);
    switch (shape) {
        case UiShape::Plain:
        case UiShape::Box: quadPx(px.min(), px.max(), {0, 0}, {1, 1}, c, tex); break;
        case UiShape::Rounded: {
            // Worked out in canvas units and then scaled: a shorter side of 50 gives 14, while 100
            // would give 28 and is held at 22.
            float radius = std::min(22.0f, minSide * 0.28f) * map_.scale;
            // Pressed is read back from the tint set in visit(): 0.70 with full alpha passes,
            // while the disabled tint, with alpha 0.55, fails the second test.
            if (isButton) {
                // A darker lip under the button gives it depth; it sinks when pressed.
                bool pressed = tint.r < 0.8f && tint.a > 0.9f;
                float lip = std::min(8.0f, minSide * 0.08f) * map_.scale;
                Color lc{c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a};
                quadPx({px.x, px.y - lip}, {px.x + px.width, px.y + px.height - lip}, {0, 0}, {1, 1}, lc, tex, radius);
                // Sinking by 0.6 of the lip leaves the remaining 0.4 visible below the face.
                float sink = pressed ? lip * 0.6f : 0.0f;
                quadPx({px.x, px.y - sink}, {px.x + px.width, px.y + px.height - sink}, {0, 0}, {1, 1}, c, tex, radius, 0.35f);
            } else {
                quadPx(px.min(), px.max(), {0, 0}, {1, 1}, c, tex, radius, 0.12f);
            }
            break;
        }
        case UiShape::Circle: {
            float d = std::min(px.width, px.height);
            Vec2 ctr = px.center();
            quadPx({ctr.x - d / 2, ctr.y - d / 2}, {ctr.x + d / 2, ctr.y + d / 2}, {0, 0}, {1, 1}, c, tex, d / 2, 0.3f);
            break;
        }
        case UiShape::Star: {
            Vec2 ctr = r.center();
            float ro = minSide * 0.5f, ri = ro * 0.45f;
            // Five four-sided pieces, each starting at the centre so that polygon() can fan it.
            // Neighbours share their inner point: the first tip is at 90 degrees and the next at
            // 162, and both pieces meet at 126.
            for (int i = 0; i < 5; ++i) {
                float a0 = Pi / 2 + 2 * Pi * static_cast<float>(i) / 5;
                float aIn0 = a0 - Pi / 5, aIn1 = a0 + Pi / 5;
                Vec2 tip = ctr + Vec2{std::cos(a0), std::sin(a0)} * ro;
                Vec2 in0 = ctr + Vec2{std::cos(aIn0), std::sin(aIn0)} * ri;
                Vec2 in1 = ctr + Vec2{std::cos(aIn1), std::sin(aIn1)} * ri;
                polygon({ctr, in0, tip, in1}, c);
            }
            break;
        }
        case UiShape::ArrowLeft:
        case UiShape::ArrowRight: {
            Vec2 ctr = r.center();
            float s = minSide * 0.45f;
            float d = shape == UiShape::ArrowLeft ? -1.0f : 1.0f;
            polygon({ctr + Vec2{d * s, 0}, ctr + Vec2{-d * s * 0.6f, s}, ctr + Vec2{-d * s * 0.6f, -s}}, c);
            break;
        }
        case UiShape::Padlock: {
            // A body with a keyhole and an arched shackle above it.
            float side = minSide;
            Vec2 ctr = r.center();
            Rect body{ctr.x - side * 0.4f, ctr.y - side * 0.45f, side * 0.8f, side * 0.55f};
            float ro = side * 0.27f, ri = side * 0.17f;
            Vec2 arc{ctr.x, body.y + body.height + side * 0.02f};
            // Half a ring in twelve pieces of 15 degrees each, every one a four-sided strip
            // between the outer and inner radius.
            for (int i = 0; i < 12; ++i) {
                float a0 = Pi * static_cast<float>(i) / 12, a1 = Pi * static_cast<float>(i + 1) / 12;
                polygon({arc + Vec2{std::cos(a0), std::sin(a0)} * ro, arc + Vec2{std::cos(a1), std::sin(a1)} * ro,
                         arc + Vec2{std::cos(a1), std::sin(a1)} * ri, arc + Vec2{std::cos(a0), std::sin(a0)} * ri},
                        c);
            }
            // The arch ends slightly above the body, so these short legs bridge the gap. The body
            // is drawn after them and covers their lower ends.
            rect({arc.x - ro, body.y + body.height - side * 0.05f, ro - ri, side * 0.09f}, c);
            rect({arc.x + ri, body.y + body.height - side * 0.05f, ro - ri, side * 0.09f}, c);
            rect(body, c, side * 0.08f, 0.25f);
            Color hole{c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, c.a};
            circle({ctr.x, body.y + body.height * 0.58f}, side * 0.07f, hole);
            rect({ctr.x - side * 0.025f, body.y + body.height * 0.22f, side * 0.05f, body.height * 0.36f}, hole);
            break;
        }
        case UiShape::Pause: {
            // The bars span 0.12 to 0.40 and 0.60 to 0.88 of the width, so the margins on both
            // sides are equal.
            float bw = r.width * 0.28f;
            rect({r.x + r.width * 0.12f, r.y + r.height * 0.1f, bw, r.height * 0.8f}, c, bw * 0.3f);
            rect({r.x + r.width * 0.6f, r.y + r.height * 0.1f, bw, r.height * 0.8f}, c, bw * 0.3f);
            break;
        }
    }
}

void UiRenderer::drawRawImage(RawImage& img, const RectTransform& rt, float alpha) {
    Color c = img.color;
    c.a *= alpha;
    if (c.a <= 0.002f) return;
    Rect r = rt.worldRectOnCanvas();
    Rect px = toPixels(r);
    // Without a texture the image is a plain rectangle in its own colour, not the placeholder.
    GLuint tex = img.texture ? textureOf(img.texture) : white_;
    Rect uv = img.uvRect;
    quadPx(px.min(), px.max(), {uv.x, uv.y}, {uv.x + uv.width, uv.y + uv.height}, c, tex);
}

void UiRenderer::drawText(GameObject* g, Text& t, const RectTransform& rt, float alpha) {
    if (t.text.empty()) return;
    Color c = t.color;
    c.a *= alpha;
    // The scale is passed apart from the rect because text() needs it to find the wrap width and
    // to stretch the result.
    Vec2 s = canvasScaleOf(g);
    Rect r = rt.worldRectOnCanvas();
    text(r, t.text, t.fontSize, c, t.alignment, t.font, s);
}

// A slider without parts of its own: a filled track and a round knob at its value.
void UiRenderer::drawSliderArt(Slider& s, const RectTransform& rt, float alpha) {
    Rect r = rt.worldRectOnCanvas();
    float t = s.normalizedValue();
    float h = r.height * 0.4f;
    Rect track{r.x, r.center().y - h / 2, r.width, h};
    rect(track, {0.1f, 0.12f, 0.18f, 0.8f * alpha}, h / 2);
    rect({track.x, track.y, track.width * t, track.height}, {0.31f, 0.76f, 0.97f, alpha}, h / 2);
    // The knob is centred on the end of the fill, a quarter of the width in at t = 0.25. Its
    // diameter is 1.2 times the rect's height, so it reaches a little beyond the rect.
    circle({r.x + r.width * t, r.center().y}, r.height * 0.6f, {1, 1, 1, alpha});
}

void UiRenderer::drawFocusRing(Rect r) {
    // A bright frame with a dark rim, a few pixels thick at any window size, reads on light and dark
    // pages alike.
    const float perPixel = 1.0f / std::max(map_.scale, 1e-3f);
    // Sizes are in canvas units, so a minimum in window pixels is converted: at scale 0.25 a pixel
    // is 4 units and the frame becomes 12 units, or 3 pixels; at scale 1 it stays at 7.
    const float w = std::max(7.0f, 3.0f * perPixel), rim = std::max(3.0f, 1.5f * perPixel), pad = 8;
    auto frame = [this](Rect o, float t, Color c) {
        rect({o.x, o.y, o.width, t}, c);
        rect({o.x, o.y + o.height - t, o.width, t}, c);
        // The side strips leave out the corners, which would otherwise be blended twice and look
        // darker in the translucent rim.
        rect({o.x, o.y + t, t, o.height - 2 * t}, c);
        rect({o.x + o.width - t, o.y + t, t, o.height - 2 * t}, c);
    };
    Rect outer{r.x - pad - w - rim, r.y - pad - w - rim, r.width + 2 * (pad + w + rim), r.height + 2 * (pad + w + rim)};
    // The dark frame is wider by a rim on each side, and the bright one drawn over its middle
    // leaves both rims showing. At scale 1 it starts 18 units outside the rect and is 13 thick, so
    // 5 units stay free around the control.
    frame(outer, w + 2 * rim, {0.05f, 0.05f, 0.08f, 0.85f});
    frame({outer.x + rim, outer.y + rim, outer.width - 2 * rim, outer.height - 2 * rim}, w, {1.0f, 0.85f, 0.2f, 1});
}

}  // namespace engine
