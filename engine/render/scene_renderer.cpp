// The 3D world renderer (see scene_renderer.h). One interleaved vertex buffer holds every
// primitive; each item is one indexed draw with its own uniforms. Patterns are computed in the
// fragment shader from the position in the mesh (scaled to metres), so no texture is needed and a
// road of any length keeps its markings at the same size.
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/render/gl_util.h"

namespace engine {

namespace {

const char* kWorldVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uPattern;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vUnit;
out vec3 vLocalNormal;
out vec2 vUv;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUnit = aPos;
    vLocal = aPos * uPattern;
    vLocalNormal = aNormal;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";

const char* kWorldFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vUnit;
in vec3 vLocalNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uSurface;
uniform vec3 uPattern;
uniform vec3 uSunDir;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 oColor;

// A cheap hash (no sin: the software rasterizer pays dearly for transcendental functions).
float hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// Two coordinates across the face the fragment lies on, in the mesh's unit space.
vec2 faceCoords(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.x > a.y && a.x > a.z) return p.yz;
    if (a.y > a.z) return p.xz;
    return p.xy;
}

void main() {
    // Two-sided: a face seen from behind is lit as its other side (winding says nothing here,
    // the mirrored eye space and mirrored scales flip it).
    vec3 n = normalize(vNormal);
    if (dot(n, uCamPos - vWorld) < 0.0) n = -n;
    vec3 base = uColor.rgb;
    float alpha = uColor.a;
    float spec = 0.0;
    if (uSurface == 100) {  // blob shadow
        float r = length(vUv - vec2(0.5)) * 2.0;
        oColor = vec4(0.0, 0.0, 0.0, alpha * smoothstep(1.0, 0.15, r));
        return;
    }
    if (uSurface == 2) {  // road
        if (vLocalNormal.y > 0.5) {
            float hw = uPattern.x * 0.5;
            float ax = abs(vLocal.x);
            // Patches of older and newer asphalt, faint enough not to flicker in the distance.
            base *= 0.97 + hash(floor(vLocal.xz * 0.5)) * 0.035;
            float edge = step(hw - 0.7, ax) * step(ax, hw - 0.45);
            float dash = step(ax, 0.1) * step(0.55, fract(vLocal.z / 6.0));
            base = mix(base, vec3(0.93), edge);
            base = mix(base, vec3(0.98, 0.80, 0.18), dash);
            float kerb = step(hw - 0.35, ax);
            vec3 kc = mod(floor(vLocal.z / 1.6), 2.0) < 1.0 ? vec3(0.82, 0.12, 0.10) : vec3(0.94);
            base = mix(base, kc, kerb);
        } else {
            base = vec3(0.55, 0.53, 0.50);
        }
    } else if (uSurface == 3) {  // checker
        float cell = 0.5;
        float s = floor(vLocal.x / cell) + floor(vLocal.y / cell) + floor(vLocal.z / cell);
        base = mod(s, 2.0) < 1.0 ? base : vec3(0.08);
    } else if (uSurface == 4) {  // stripes
        float t = fract((vLocal.x + vLocal.y + vLocal.z) / 0.9);
        base = t < 0.5 ? base : vec3(0.08);
    } else if (uSurface == 5) {  // crate
        vec2 f = faceCoords(vUnit, vLocalNormal);
        float frame = step(0.41, max(abs(f.x), abs(f.y)));
        float brace = step(abs(f.x - f.y), 0.05);
        float plank = step(0.92, fract(f.y * 4.0 + 0.5));
        base *= 0.9 + hash(floor(f * 8.0 + 4.0)) * 0.12;
        base = mix(base, base * 0.55, max(max(frame, brace), plank * 0.6));
    } else if (uSurface == 6) {  // glass
        spec = 1.2;
    } else if (uSurface == 7) {  // metal
        spec = 0.7;
    }
    vec3 col;
    if (uSurface == 1) {
        col = base;
    } else {
        vec3 l = normalize(-uSunDir);
        float diff = max(dot(n, l), 0.0);
        vec3 hemi = mix(uSkyGround, uSkyTop, n.y * 0.5 + 0.5);
        vec3 light = hemi * 0.55 + vec3(0.95, 0.92, 0.85) * (0.25 + 0.6 * diff);
        col = base * light;
        if (spec > 0.0) {
            vec3 v = normalize(uCamPos - vWorld);
            vec3 h = normalize(l + v);
            col += spec * pow(max(dot(n, h), 0.0), 40.0) * vec3(1.0);
        }
    }
    float d = length(uCamPos - vWorld);
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
    col = mix(col, uFogColor, f * f);
    oColor = vec4(col, alpha);
}
)";

// The sky is drawn last, at the far plane, so only pixels no mesh covers are shaded. View rays
// are made per vertex: far- and near-plane points are linear in screen space.
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
noperspective out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
noperspective in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
out vec4 oColor;
void main() {
    vec3 dir = normalize(vRay);
    vec3 c;
    if (dir.y > 0.0) c = mix(uHorizon, uTop, sqrt(dir.y));
    else c = mix(uHorizon, uGround, min(1.0, -dir.y * 4.0));
    float s = max(dot(dir, -uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
    float glow = s8 * s2 * 0.15;
    float disc = smoothstep(0.9985, 0.9992, s) * 1.2;
    c += vec3(1.0, 0.95, 0.8) * (disc + glow);
    oColor = vec4(c, 1.0);
}
)";

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

// Upper 3x3 of the inverse transpose: normals stay perpendicular under non-uniform scale.
void normalMatrix(const Mat4& m, float out[9]) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    float s = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    // inverse = adj^T / det; its transpose = cofactor matrix / det. Column-major.
    out[0] = A * s; out[1] = B * s; out[2] = C * s;
    out[3] = D * s; out[4] = E * s; out[5] = F * s;
    out[6] = G * s; out[7] = H * s; out[8] = I * s;
}

// Inverse of a general 4x4 matrix (for the sky's view rays); identity when singular.
Mat4 inverse(const Mat4& src) {
    const float* m = src.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Mat4 r;
    if (std::fabs(det) < 1e-20f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

}  // namespace

SceneRenderer::~SceneRenderer() { release(); }

bool SceneRenderer::init() {
    release();
    program_ = buildProgram("world", kWorldVs, kWorldFs);
    skyProgram_ = buildProgram("sky", kSkyVs, kSkyFs);
    if (!program_ || !skyProgram_) return false;

    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < static_cast<int>(Primitive::Count); ++i) {
        MeshData d = buildPrimitive(static_cast<Primitive>(i));
        auto base = static_cast<std::uint32_t>(vertices.size());
        ranges_[static_cast<std::size_t>(i)] = {static_cast<GLint>(indices.size()), static_cast<GLsizei>(d.indices.size())};
        vertices.insert(vertices.end(), d.vertices.begin(), d.vertices.end());
        for (std::uint32_t ix : d.indices) indices.push_back(base + ix);
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    glGenVertexArrays(1, &skyVao_);

    auto loc = [&](const char* n) { return glGetUniformLocation(program_, n); };
    u_.model = loc("uModel");
    u_.viewProj = loc("uViewProj");
    u_.normalMat = loc("uNormalMat");
    u_.color = loc("uColor");
    u_.surface = loc("uSurface");
    u_.pattern = loc("uPattern");
    u_.sunDir = loc("uSunDir");
    u_.skyTop = loc("uSkyTop");
    u_.skyHorizon = loc("uSkyHorizon");
    u_.skyGround = loc("uSkyGround");
    u_.camPos = loc("uCamPos");
    u_.fogColor = loc("uFogColor");
    u_.fog = loc("uFog");
    su_.invViewProj = glGetUniformLocation(skyProgram_, "uInvViewProj");
    su_.top = glGetUniformLocation(skyProgram_, "uTop");
    su_.horizon = glGetUniformLocation(skyProgram_, "uHorizon");
    su_.ground = glGetUniformLocation(skyProgram_, "uGround");
    su_.sunDir = glGetUniformLocation(skyProgram_, "uSunDir");
    checkGl("building the world renderer");
    ready_ = true;
    return true;
}

void SceneRenderer::release() {
    if (program_) glDeleteProgram(program_);
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    program_ = skyProgram_ = vbo_ = ibo_ = vao_ = skyVao_ = 0;
    ready_ = false;
}

void SceneRenderer::drawMesh(Primitive p) {
    const MeshRange& r = ranges_[static_cast<std::size_t>(p)];
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.first) * sizeof(std::uint32_t)));
    ++drawCalls_;
}

void SceneRenderer::setItemUniforms(const DrawItem& item) {
    float nm[9];
    normalMatrix(item.model, nm);
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, item.model.m);
    glUniformMatrix3fv(u_.normalMat, 1, GL_FALSE, nm);
    glUniform4f(u_.color, item.color.r, item.color.g, item.color.b, item.color.a);
    glUniform1i(u_.surface, static_cast<int>(item.surface));
    glUniform3f(u_.pattern, item.patternSize.x, item.patternSize.y, item.patternSize.z);
}

void SceneRenderer::draw(const WorldView& view, const std::vector<DrawItem>& items, const std::vector<BlobShadow>& shadows) {
    drawCalls_ = 0;
    int w = std::max(1, view.width), h = std::max(1, view.height);
    glViewport(view.x, view.y, w, h);
    // A letterboxed view clears and draws only its own rect.
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, w, h);
    glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1);
    glDepthMask(GL_TRUE);
    // With a sky every pixel is drawn anyway: only depth needs clearing.
    glClear(ready_ && view.drawSky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    float aspect = static_cast<float>(w) / static_cast<float>(h);
    float nearZ = std::max(0.01f, view.nearClip);
    float farZ = std::max(nearZ + 1.0f, view.farClip);
    Mat4 proj = view.orthographic
                    ? Mat4::ortho(-view.orthographicSize * aspect, view.orthographicSize * aspect, -view.orthographicSize,
                                  view.orthographicSize, nearZ, farZ)
                    : Mat4::perspective(std::clamp(view.fieldOfView, 1.0f, 170.0f), aspect, nearZ, farZ);
    viewProj_ = proj * Mat4::view(view.cameraPosition, view.cameraRotation);
    Vec3 sun = view.sky.sunDirection.normalized();
    if (sun.sqrLength() < 0.5f) sun = Vec3{-0.4f, -1.0f, 0.3f}.normalized();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // meshes are drawn two-sided: mirrored scales stay visible
    glDisable(GL_BLEND);
    glUseProgram(program_);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, viewProj_.m);
    glUniform3f(u_.sunDir, sun.x, sun.y, sun.z);
    Vec3 top = rgb(view.sky.topColor), hor = rgb(view.sky.horizonColor), gnd = rgb(view.sky.groundColor);
    glUniform3f(u_.skyTop, top.x, top.y, top.z);
    glUniform3f(u_.skyHorizon, hor.x, hor.y, hor.z);
    glUniform3f(u_.skyGround, gnd.x, gnd.y, gnd.z);
    glUniform3f(u_.camPos, view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
    Vec3 fog = view.drawSky ? hor : rgb(view.clearColor);
    glUniform3f(u_.fogColor, fog.x, fog.y, fog.z);
    glUniform2f(u_.fog, std::min(90.0f, farZ * 0.3f), std::min(farZ, 700.0f));
    glBindVertexArray(vao_);

    // Opaque meshes near to far, so hidden pixels are rejected before they are shaded; the
    // background layer after them.
    std::vector<const DrawItem*> opaque, translucent;
    opaque.reserve(items.size());
    for (const DrawItem& it : items) {
        if (it.color.a <= 0.0f) continue;
        (it.color.a < 0.999f ? translucent : opaque).push_back(&it);
    }
    Vec3 cam = view.cameraPosition;
    auto nearness = [cam](const DrawItem* d) {
        if (d->background) return 1e30f;
        Vec3 e = d->patternSize;
        float radius = 0.5f * std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
        return std::max(0.0f, (d->model.translation() - cam).length() - radius);
    };
    std::vector<std::pair<float, const DrawItem*>> order;
    order.reserve(opaque.size());
    for (const DrawItem* d : opaque) order.emplace_back(nearness(d), d);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [k, d] : order) {
        setItemUniforms(*d);
        drawMesh(d->mesh);
    }

    if (view.drawSky) {
        glDepthMask(GL_FALSE);
        glUseProgram(skyProgram_);
        Mat4 inv = inverse(viewProj_);
        glUniformMatrix4fv(su_.invViewProj, 1, GL_FALSE, inv.m);
        glUniform3f(su_.top, view.sky.topColor.r, view.sky.topColor.g, view.sky.topColor.b);
        glUniform3f(su_.horizon, view.sky.horizonColor.r, view.sky.horizonColor.g, view.sky.horizonColor.b);
        glUniform3f(su_.ground, view.sky.groundColor.r, view.sky.groundColor.g, view.sky.groundColor.b);
        glUniform3f(su_.sunDir, sun.x, sun.y, sun.z);
        glBindVertexArray(skyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls_;
        glUseProgram(program_);
        glBindVertexArray(vao_);
    }

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!shadows.empty()) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2, -2);
        for (const BlobShadow& s : shadows) {
            Vec3 up = s.normal.normalized();
            if (up.sqrLength() < 0.5f) up = {0, 1, 0};
            Quat tilt = Quat::lookRotation(Vec3{0, 0, 1} - up * dot(Vec3{0, 0, 1}, up), up);
            if (std::fabs(up.z) > 0.99f) tilt = Quat::identity();
            DrawItem it;
            it.mesh = Primitive::Plane;
            it.model = Mat4::trs(s.position + up * 0.03f, tilt * Quat::angleAxis(s.yawDegrees, {0, 1, 0}),
                                 {s.radiusX * 0.2f, 1, s.radiusZ * 0.2f});
            it.color = {0, 0, 0, s.strength};
            setItemUniforms(it);
            glUniform1i(u_.surface, 100);
            drawMesh(Primitive::Plane);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (!translucent.empty()) {
        std::sort(translucent.begin(), translucent.end(), [cam](const DrawItem* a, const DrawItem* b) {
            return (a->model.translation() - cam).sqrLength() > (b->model.translation() - cam).sqrLength();
        });
        for (const DrawItem* it : translucent) {
            setItemUniforms(*it);
            drawMesh(it->mesh);
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    checkGl("drawing the world");
}

}  // namespace engine
