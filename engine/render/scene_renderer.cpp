// The 3D world renderer (see scene_renderer.h). One interleaved vertex buffer holds every
// primitive; each item is one indexed draw with its own uniforms. Markings are computed in the
// fragment shader from the position in the mesh (scaled to metres) and textures are sampled at
// metre scales, so a road of any length keeps its markings and grain at the same size.
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>

#include "engine/platform/log.h"
#include "engine/render/gl_util.h"

namespace engine {

namespace {

// The world programs: one per surface (the software rasterizer runs every branch of a shader
// for every pixel, so a shader holds only its own surface's code), made from this source with
// SURFACE defined. Surfaces whose code differs only in numbers share one program and get their
// numbers as uniforms (uLook): each program costs the driver memory and start-up time.
const char* kWorldVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aTint;  // static meshes: each vertex's colour
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uPattern;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vUnit;
out vec3 vLocalNormal;
out vec2 vUv;
out vec3 vTint;
out vec3 vShadowPos;
out vec3 vAmbient;  // light without the sun's direct share
out vec3 vSun;      // the sun's direct share, before shadowing
out float vFog;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyTop;
uniform vec3 uSkyGround;
uniform vec3 uCamPos;
uniform vec2 uFog;
uniform vec4 uLook;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUnit = aPos;
    vLocal = aPos * uPattern;
    vLocalNormal = aNormal;
    vUv = aUv;
    vTint = aTint;
    // Looked up a little off the surface, so a face does not shadow itself in stripes.
    vShadowPos = (uLightViewProj * vec4(w.xyz + normalize(vNormal) * 0.06, 1.0)).xyz * 0.5 + 0.5;
#ifndef PIXEL_LIGHT
    // Faces are flat, so light made per vertex is the light of every pixel; the software
    // rasterizer would pay for it per pixel. Two-sided: a face seen from behind is lit as its
    // other side (winding says nothing here: the mirrored eye space and scales flip it).
    vec3 n = normalize(vNormal);
    if (dot(n, uCamPos - w.xyz) < 0.0) n = -n;
#if SURFACE == 1  // unlit and clouds (uLook)
    vAmbient = vec3(uLook.x + uLook.y * n.y);
    vSun = uSunColor * uLook.z;
#else
    vec3 hemi = mix(uSkyGround, uSkyTop, n.y * 0.5 + 0.5);
    vAmbient = hemi * 0.55 + uSunColor * 0.25;
    vSun = uSunColor * (0.6 * max(dot(n, normalize(-uSunDir)), 0.0));
#endif
#endif
#ifndef PIXEL_FOG
    float fo = clamp((length(uCamPos - w.xyz) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
    vFog = fo * fo;
#endif
    gl_Position = uViewProj * w;
}
)";

// SURFACE leaves one pattern block in the compiled shader. PIXEL_LIGHT and PIXEL_FOG must be
// defined alike for both stages, because the vertex shader fills vAmbient, vSun and vFog only
// without them. Road measures are in metres from the middle: with uPattern.x = 8, hw is 4, the
// edge line covers 3.3 to 3.55 and the kerb starts at 3.65; the centre dash fills the last 2.7 m
// of every 6. Fog grows with the square of its share of the way, so it stays thin near the camera.
const char* kWorldFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vUnit;
in vec3 vLocalNormal;
in vec2 vUv;
in vec3 vTint;
in vec3 vShadowPos;
in vec3 vAmbient;
in vec3 vSun;
in float vFog;
uniform vec4 uColor;
uniform vec3 uPattern;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform sampler2DArray uTex;
uniform vec2 uGroundLayers;
uniform sampler2DShadow uShadowMap;
uniform vec4 uLook;     // a shared program's numbers for the surface drawn (see surfaceLook)
uniform mat2 uLookUv;   // face coordinates to texture coordinates
out vec4 oColor;

// Texture array layers (TextureLayer).
const float ASPHALT = 0.0, CONCRETE = 1.0, WOOD = 2.0, GRASS = 3.0, ROCK = 7.0;

// A cheap hash (no sin: the software rasterizer pays dearly for transcendental functions).
float hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// Two coordinates across the face the fragment lies on.
vec2 faceCoords(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.x > a.y && a.x > a.z) return p.zy;
    if (a.y > a.z) return p.xz;
    return p.xy;
}

vec4 tex(float layer, vec2 uv) { return texture(uTex, vec3(uv, layer)); }
// A grey detail layer as a factor around 1.
vec3 detail(float layer, vec2 uv) { return tex(layer, uv).rgb * 2.0; }

// How much sun reaches the fragment: one filtered tap of the shadow map (outside it: all).
float sunLight() {
    vec3 s = clamp(vShadowPos, 0.0, 1.0);
    float lit = texture(uShadowMap, s);
    return s == vShadowPos ? lit : 1.0;
}

void main() {
    vec3 base = uColor.rgb * vTint;
    float alpha = uColor.a;
    float spec = 0.0;
#if SURFACE == 100  // blob shadow
    float r = length(vUv - vec2(0.5)) * 2.0;
    oColor = vec4(0.0, 0.0, 0.0, alpha * smoothstep(1.0, 0.15, r));
    return;
#elif SURFACE == 2  // road
    // One texture read for the top and the sides alike: the software rasterizer runs both
    // sides of a branch for every pixel.
    bool top = vLocalNormal.y > 0.5;
    vec2 p = vLocal.xz;
    vec3 grain = detail(top ? ASPHALT : CONCRETE, top ? p / 3.0 : faceCoords(vLocal, vLocalNormal) / 2.5);
    if (top) {
        float hw = uPattern.x * 0.5;
        float ax = abs(vLocal.x);
        // One grain sample serves the asphalt, its paint and the kerb; broad patches of older
        // and newer asphalt come from the hash, faint enough not to flicker in the distance.
        base *= grain * (0.96 + hash(floor(p * 0.25)) * 0.06);
        float edge = step(hw - 0.7, ax) * step(ax, hw - 0.45);
        float dash = step(ax, 0.1) * step(0.55, fract(vLocal.z / 6.0));
        vec3 paint = mix(vec3(1.0), grain, 0.5);
        base = mix(base, vec3(0.93) * paint, edge);
        base = mix(base, vec3(0.98, 0.80, 0.18) * paint, dash);
        float kerb = step(hw - 0.35, ax);
        vec3 kc = mod(floor(vLocal.z / 1.6), 2.0) < 1.0 ? vec3(0.82, 0.12, 0.10) : vec3(0.94);
        base = mix(base, kc * paint, kerb);
    } else {
        base = vec3(0.55, 0.53, 0.50) * grain;
    }
#elif SURFACE == 3  // checker
    float cell = 0.5;
    float s = floor(vLocal.x / cell) + floor(vLocal.y / cell) + floor(vLocal.z / cell);
    base = mod(s, 2.0) < 1.0 ? base : vec3(0.08);
#elif SURFACE == 4  // stripes: painted concrete
    float t = fract((vLocal.x + vLocal.y + vLocal.z) / 0.9);
    base = t < 0.5 ? base : vec3(0.08);
    base *= detail(CONCRETE, faceCoords(vLocal, vLocalNormal) / 1.5);
#elif SURFACE == 5  // crate
    vec2 f = faceCoords(vUnit, vLocalNormal);
    float frame = step(0.41, max(abs(f.x), abs(f.y)));
    float brace = step(abs(f.x - f.y), 0.05);
    base *= detail(WOOD, f + 0.5);
    base = mix(base, base * 0.55, max(frame, brace));
#elif SURFACE == 6  // glass and metal: a highlight of uLook.x
    spec = uLook.x;
#elif SURFACE == 8  // ground: two layers of the mood, blotched, anchored to the world
    vec2 p = vWorld.xz;
    vec3 a = tex(uGroundLayers.x, p / 7.0).rgb;
    vec4 b = tex(uGroundLayers.y, p / 53.0);  // its colour in broad patches, its alpha where they lie
    base *= mix(a, b.rgb, smoothstep(0.45, 0.62, b.a));
#elif SURFACE == 9  // concrete, rock, foliage, bark: layer uLook.x across the faces, times uLook.y
    base *= tex(uLook.x, uLookUv * faceCoords(vLocal, vLocalNormal)).rgb * uLook.y;
#endif
#if SURFACE == 1
    vec3 col = base * vAmbient + vSun;
#elif defined(PIXEL_LIGHT)
    vec3 n = normalize(vNormal);
    if (dot(n, uCamPos - vWorld) < 0.0) n = -n;
    vec3 l = normalize(-uSunDir);
    float diff = max(dot(n, l), 0.0) * sunLight();
    vec3 hemi = mix(uSkyGround, uSkyTop, n.y * 0.5 + 0.5);
    vec3 col = base * (hemi * 0.55 + uSunColor * (0.25 + 0.6 * diff));
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(l + v);
    col += spec * pow(max(dot(n, h), 0.0), 40.0) * vec3(1.0) * (0.3 + 0.7 * step(0.001, diff));
#else
    vec3 col = base * (vAmbient + vSun * sunLight());
#endif
#ifdef PIXEL_FOG
    float d = length(uCamPos - vWorld);
    float fo = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
    col = mix(col, uFogColor, fo * fo);
#else
    col = mix(col, uFogColor, vFog);
#endif
    oColor = vec4(col, alpha);
}
)";

// Depth only, from the sun.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0)); }
)";
// Empty because the shadow framebuffer has no colour; the depth is written without the shader's
// help.
const char* kShadowFs = R"(#version 330 core
void main() {}
)";

// The sky is drawn last, at the far plane, so only pixels no mesh covers are shaded. View rays
// are made per vertex: far- and near-plane points are linear in screen space.
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec2 uCorners[5];  // a fan over the part of the screen the sky may show in
noperspective out vec3 vRay;
void main() {
    vec2 p = uCorners[gl_VertexID];
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Above the horizon the square root makes the colour change fastest near the horizon; below it the
// ground colour is reached at dir.y = -0.25. uSunDir is the way the light travels, so it is
// negated to find the sun. The disc fades in between about 3.1 and 2.3 degrees from its centre,
// and the glow is the tenth power of the cosine, built from products instead of pow().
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

// The program a surface is drawn with, and that program's numbers for it (uLook, uLookUv as
// columns): the same pictures as when each had its own program.
struct SurfaceLook {
    // Becomes SURFACE in the shader source and, except for the blob, the slot in programs_.
    int program;
    // The meaning depends on the program. 1: base light, its change with the normal's y, share of
    // sun colour. 6: strength of the highlight. 9: texture layer and brightness factor.
    float look[4];
    float uv[4];
};
// Takes an int, not a Surface, because useProgram() also passes kBlob. Surfaces without a case of
// their own get a program under their own number and neutral values.
SurfaceLook surfaceLook(int surface) {
    const auto layer = [](TextureLayer l) { return static_cast<float>(l); };
    switch (static_cast<Surface>(surface)) {
        case Surface::Unlit: return {1, {1, 0, 0, 0}, {1, 0, 0, 1}};
        // Light from 0.86 + 0.14 * n.y: 1.0 on top of a cloud and 0.72 on its underside, plus a
        // touch of sun colour.
        case Surface::Cloud: return {1, {0.86f, 0.14f, 0.06f, 0}, {1, 0, 0, 1}};
        case Surface::Glass: return {6, {1.2f, 0, 0, 0}, {1, 0, 0, 1}};
        case Surface::Metal: return {6, {0.7f, 0, 0, 0}, {1, 0, 0, 1}};
        // One over the size of a texture repeat in metres, so concrete repeats every 2 m and rock
        // below every 9 m. The factor 2 makes a mid-grey texel leave the colour as it is.
        case Surface::Concrete: return {9, {layer(TextureLayer::Concrete), 2.0f, 0, 0}, {1 / 2.0f, 0, 0, 1 / 2.0f}};
        case Surface::Rock: return {9, {layer(TextureLayer::Rock), 2.0f, 0, 0}, {1 / 9.0f, 0, 0, 1 / 9.0f}};
        case Surface::Foliage: return {9, {layer(TextureLayer::Grass), 2.6f, 0, 0}, {1 / 1.7f, 0, 0, 1 / 1.7f}};
        // Grain along the trunk: u from the face's second coordinate, v from its first.
        case Surface::Bark: return {9, {layer(TextureLayer::Wood), 2.0f, 0, 0}, {0, 1 / 0.6f, 1 / 2.0f, 0}};
        default: return {surface, {0, 0, 0, 0}, {1, 0, 0, 1}};
    }
}

// Upper 3x3 of the inverse transpose: normals stay perpendicular under non-uniform scale.
void normalMatrix(const Mat4& m, float out[9]) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    // Cofactors of the upper 3x3. For a scale of (2, 1, 1) A is 1 and det is 2, so x normals are
    // multiplied by 0.5 and y normals by 2 / 2 = 1; the shaders bring the length back to 1.
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    // A model flattened to no volume gives a zero matrix instead of a division by zero.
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
    // Each entry is a signed 3x3 minor, already stored in its transposed place, so only the
    // division by the determinant is left. The formula holds for row-major and column-major
    // storage alike, as transposing and inverting can be swapped.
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
    // Expands along the first column with the minors found above.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Mat4 r;
    // r is still the identity here, which is what a singular matrix returns.
    if (std::fabs(det) < 1e-20f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

// The part of the screen (a fan of clip-space corners, none when empty) whose view rays dip less
// below the horizon than the far edge of land at `landY` seen `reach` metres away: where the sky
// can show. The screen's far-plane points are affine in its coordinates, so the rays' height is too.
std::vector<float> skyFan(const Mat4& invViewProj, Vec3 eye, float landY, float reach) {
    // The vector from the eye to the far-plane point behind a screen position, not normalised.
    // transformPoint() leaves out the perspective divide, so w is worked out here from the
    // matrix's last row.
    auto ray = [&](float x, float y) {
        Vec3 f = invViewProj.transformPoint({x, y, 1});
        float w = invViewProj.at(3, 0) * x + invViewProj.at(3, 1) * y + invViewProj.at(3, 2) + invViewProj.at(3, 3);
        return f * (1.0f / w) - eye;
    };
    const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
    float longest = 0;
    Vec3 r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = ray(cx[i], cy[i]);
        longest = std::max(longest, r[i].length());
    }
    // A little margin below that dip, kept wherever a ray of any length on the screen might dip less.
    const float dip = std::max(0.0f, eye.y - landY) / std::max(reach, 1.0f) + 0.02f;
    float g[4];
    // Positive where the sky may show. Using the longest corner ray for every corner lowers the
    // limit, so the fan errs towards too much sky. With the eye 10 m above land that reaches 1000
    // m, dip is 0.01 + 0.02 = 0.03; if the longest ray is 800 m, a corner counts until its ray
    // falls more than 24 m.
    for (int i = 0; i < 4; ++i) g[i] = r[i].y + dip * longest;
    std::vector<float> fan;
    // Clips the screen rectangle against the line g = 0: corners on the sky side are kept, and a
    // point is added wherever an edge crosses. One line cuts a rectangle into at most five
    // corners, which is the size of uCorners in the sky shader.
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        if (g[i] >= 0) fan.insert(fan.end(), {cx[i], cy[i]});
        if ((g[i] >= 0) != (g[j] >= 0)) {
            // The share of the edge at which g reaches zero: 3 at one end and -1 at the other give
            // 0.75.
            float t = g[i] / (g[i] - g[j]);
            fan.insert(fan.end(), {cx[i] + (cx[j] - cx[i]) * t, cy[i] + (cy[j] - cy[i]) * t});
        }
    }
    return fan;
}

// A sphere around a primitive item in the world, about its origin.
float boundingRadius(const DrawItem& item) {
    // Distance from the origin to the farthest point of each mesh, rounded up: a unit cube's
    // corner lies at 0.866. The assertion below checks only the number of entries, so a reordered
    // enum needs this table reordered by hand.
    static constexpr float kMeshRadius[] = {0.87f, 0.5f, 1.23f, 1.23f, 7.08f, 0.71f, 0.56f};  // Primitive order
    static_assert(std::size(kMeshRadius) == static_cast<std::size_t>(Primitive::Count));
    const Mat4& m = item.model;
    // A column's length is the scale along that axis, and the largest of the three covers the
    // others. A cube scaled to 4 x 1 x 2 gets 0.87 * 4 = 3.48.
    float scale = 0;
    for (int c = 0; c < 3; ++c)
        scale = std::max(scale, std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c)));
    return kMeshRadius[static_cast<int>(item.mesh)] * scale;
}

}  // namespace

// Deletes GL objects, so the context has to be current when the renderer is destroyed.
SceneRenderer::~SceneRenderer() { release(); }

// Starts by releasing, so it can be called again. The only failure reported is a sky program that
// does not build; ready_ then stays false and draw() just clears the view.
bool SceneRenderer::init() {
    release();
    skyProgram_ = buildProgram("sky", kSkyVs, kSkyFs);
    if (!skyProgram_) return false;

    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < static_cast<int>(Primitive::Count); ++i) {
        MeshData d = buildPrimitive(static_cast<Primitive>(i));
        auto base = static_cast<std::uint32_t>(vertices.size());
        // Noted before this mesh's indices are appended, so the range starts at the count so far.
        // The cube comes first with 36 indices, which puts the sphere's start at 36.
        ranges_[static_cast<std::size_t>(i)] = {static_cast<GLint>(indices.size()), static_cast<GLsizei>(d.indices.size())};
        vertices.insert(vertices.end(), d.vertices.begin(), d.vertices.end());
        // Each mesh numbers its vertices from 0, while the buffer is shared. After the cube's 24
        // vertices the sphere's index 0 becomes 24.
        for (std::uint32_t ix : d.indices) indices.push_back(base + ix);
    }
    glGenVertexArrays(1, &vao_);
    // Bound before the index buffer, because the vertex array records that binding; drawMesh()
    // then needs no buffer bound.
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
    // Has no attributes: the sky's vertices come from gl_VertexID and a uniform, but the core
    // profile refuses to draw without a vertex array bound.
    glGenVertexArrays(1, &skyVao_);

    su_.invViewProj = glGetUniformLocation(skyProgram_, "uInvViewProj");
    su_.top = glGetUniformLocation(skyProgram_, "uTop");
    su_.horizon = glGetUniformLocation(skyProgram_, "uHorizon");
    su_.ground = glGetUniformLocation(skyProgram_, "uGround");
    su_.sunDir = glGetUniformLocation(skyProgram_, "uSunDir");
    su_.corners = glGetUniformLocation(skyProgram_, "uCorners");
    // The world programs are built when a surface is first drawn (the first screens draw none).
    textures_.start();
    checkGl("building the world renderer");
    ready_ = true;
    return true;
}

// Frees the GL objects only; the caller has to drop the entry from staticMeshes_ as well.
void SceneRenderer::freeMesh(GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
}

// Returns to the state before init(), and is harmless on a renderer that holds nothing.
void SceneRenderer::release() {
    textures_.release();
    for (auto& [k, m] : staticMeshes_) freeMesh(m);
    staticMeshes_.clear();
    for (WorldProgram& p : programs_) {
        if (p.id) glDeleteProgram(p.id);
        // Also clears tried, so the program is built again when next needed.
        p = {};
    }
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (shadowProgram_) glDeleteProgram(shadowProgram_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    skyProgram_ = shadowProgram_ = vbo_ = ibo_ = vao_ = skyVao_ = shadowFbo_ = shadowTex_ = 0;
    // Lets the shadow map be attempted afresh after another init().
    shadowTried_ = false;
    ready_ = false;
}

// Binds the program for a surface, building it on first use, and brings its uniforms up to date.
// What a program already holds is not sent again: surface numbers change only when another surface
// takes over a shared program, and frame values go in once per frame. Returns null when there is
// no usable program, and the caller then skips the draw.
SceneRenderer::WorldProgram* SceneRenderer::useProgram(int surface) {
    const SurfaceLook look = surfaceLook(surface);
    // The blob's number is not a slot, so it takes the last one.
    std::size_t slot = surface == kBlob ? programs_.size() - 1 : static_cast<std::size_t>(look.program);
    if (slot >= programs_.size()) return nullptr;
    WorldProgram& p = programs_[slot];
    if (!p.tried) {
        // Set before building, so a shader that fails is not compiled again at every draw.
        p.tried = true;
        std::string head = "#version 330 core\n#define SURFACE " + std::to_string(look.program) + "\n";
        // Shiny surfaces light each pixel (their highlight); the land's fog is made per pixel, as
        // its few huge triangles reach from the camera to the horizon.
        const bool shiny = look.program == static_cast<int>(Surface::Glass);
        if (shiny || surface == kBlob) head += "#define PIXEL_LIGHT 1\n";
        // Only Ground itself is tested by surface, as it shares its program with no other.
        if (shiny || surface == kBlob || surface == static_cast<int>(Surface::Ground)) head += "#define PIXEL_FOG 1\n";
        std::string vs = head + kWorldVs, fs = head + kWorldFs;
        std::string name = "world surface " + std::to_string(look.program);
        p.id = buildProgram(name.c_str(), vs.c_str(), fs.c_str());
        if (p.id) {
            // A uniform the compiled shader does not use gets location -1, and OpenGL ignores
            // values sent there. That lets one list of uniforms serve all the surface programs.
            auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            Uniforms& u = p.u;
            u.model = loc("uModel");
            u.viewProj = loc("uViewProj");
            u.normalMat = loc("uNormalMat");
            u.color = loc("uColor");
            u.pattern = loc("uPattern");
            u.sunDir = loc("uSunDir");
            u.skyTop = loc("uSkyTop");
            u.skyHorizon = loc("uSkyHorizon");
            u.skyGround = loc("uSkyGround");
            u.camPos = loc("uCamPos");
            u.fogColor = loc("uFogColor");
            u.fog = loc("uFog");
            u.sunColor = loc("uSunColor");
            u.tex = loc("uTex");
            u.groundLayers = loc("uGroundLayers");
            u.lightViewProj = loc("uLightViewProj");
            u.shadowMap = loc("uShadowMap");
            u.look = loc("uLook");
            u.lookUv = loc("uLookUv");
            glUseProgram(p.id);
            // Sampler units stay with the program, so setting them once is enough. They must agree
            // with draw(), which binds the texture array to unit 0 and the shadow map to unit 1.
            glUniform1i(u.tex, 0);
            glUniform1i(u.shadowMap, 1);
        }
    }
    if (!p.id) return nullptr;
    glUseProgram(p.id);
    // Rock followed by bark uses program 9 twice but needs new numbers the second time; rock
    // followed by rock sends nothing. Programs that do not read uLook are left out.
    if (p.lookFor != surface && p.u.look >= 0) {
        p.lookFor = surface;
        glUniform4fv(p.u.look, 1, look.look);
        glUniformMatrix2fv(p.u.lookUv, 1, GL_FALSE, look.uv);
    }
    // frame_ has to be complete before the first call in a frame, since a change made after that
    // would not reach the programs already served.
    if (p.frameSet != frameNo_) {
        p.frameSet = frameNo_;
        const FrameValues& f = frame_;
        const Uniforms& u = p.u;
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, f.viewProj.m);
        glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, f.lightViewProj.m);
        glUniform3f(u.sunDir, f.sunDir.x, f.sunDir.y, f.sunDir.z);
        glUniform3f(u.skyTop, f.skyTop.x, f.skyTop.y, f.skyTop.z);
        glUniform3f(u.skyHorizon, f.skyHorizon.x, f.skyHorizon.y, f.skyHorizon.z);
        glUniform3f(u.skyGround, f.skyGround.x, f.skyGround.y, f.skyGround.z);
        glUniform3f(u.camPos, f.camPos.x, f.camPos.y, f.camPos.z);
        glUniform3f(u.fogColor, f.fogColor.x, f.fogColor.y, f.fogColor.z);
        glUniform2f(u.fog, f.fogNear, f.fogFar);
        glUniform3f(u.sunColor, f.sunColor.x, f.sunColor.y, f.sunColor.z);
        glUniform2f(u.groundLayers, f.groundA, f.groundB);
    }
    return &p;
}

// Expects vao_ and a program to be bound. The offset passed to OpenGL is in bytes, so a range
// starting at index 36 becomes 144. Shadow casters are counted as draw calls too.
void SceneRenderer::drawMesh(Primitive p) {
    const MeshRange& r = ranges_[static_cast<std::size_t>(p)];
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.first) * sizeof(std::uint32_t)));
    ++drawCalls_;
}

// Finds the GL copy of a static mesh or makes it. The cache is keyed by address, and a new mesh
// can be given the address of a freed one, so an entry counts only while its weak reference still
// leads to this very mesh. The cache does not keep the mesh itself alive.
SceneRenderer::GpuMesh* SceneRenderer::upload(const std::shared_ptr<const StaticMesh>& mesh) {
    auto it = staticMeshes_.find(mesh.get());
    if (it != staticMeshes_.end() && it->second.source.lock() == mesh) {
        // Refreshed whenever the item is drawn, even if all its parts turn out to be outside the
        // view.
        it->second.lastUsed = frameNo_;
        return &it->second;
    }
    if (it != staticMeshes_.end()) {  // the address of a mesh since freed
        freeMesh(it->second);
        staticMeshes_.erase(it);
    }
    GpuMesh g;
    g.source = mesh;
    g.lastUsed = frameNo_;
    g.parts = mesh->parts;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(TintedVertex)), mesh->vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(TintedVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // The packed format must be declared with four components although the shader reads three;
    // normalising maps the integers to -1..1.
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(TintedVertex, normal)));
    // Location 2 is left without an array: only the blob shader reads texture coordinates, and it
    // is used with primitives.
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(TintedVertex, r)));
    // Undoes the binding made above; drawItem() binds the mesh's own array itself.
    glBindVertexArray(vao_);
    return &staticMeshes_.emplace(mesh.get(), std::move(g)).first->second;
}

// Runs every 120 frames from draw(), so a mesh that is no longer drawn loses its GL copy 601 to
// 720 frames after its last use, or at the next run once its source is gone. If it is drawn again
// later, upload() makes a new copy.
void SceneRenderer::forgetStaleMeshes() {
    for (auto it = staticMeshes_.begin(); it != staticMeshes_.end();) {
        if (it->second.source.expired() || frameNo_ - it->second.lastUsed > 600) {
            freeMesh(it->second);
            it = staticMeshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Uniforms go to the program in use, so u must belong to the one useProgram() has just bound.
// normalMatrix() already writes columns, hence no transpose.
void SceneRenderer::setItemUniforms(const DrawItem& item, const Uniforms& u) {
    float nm[9];
    normalMatrix(item.model, nm);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, item.model.m);
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, nm);
    glUniform4f(u.color, item.color.r, item.color.g, item.color.b, item.color.a);
    glUniform3f(u.pattern, item.patternSize.x, item.patternSize.y, item.patternSize.z);
}

// The planes face inwards and have unit normals, so each sum is a distance in metres. A sphere of
// radius 2 whose centre is 1.5 m outside a plane is kept, one 3 m outside is dropped. Near the
// view's corners a sphere may be kept although it is out of sight, which costs a draw but loses
// nothing.
bool SceneRenderer::inView(Vec3 center, float radius) const {
    for (const auto& pl : frustum_)
        if (pl[0] * center.x + pl[1] * center.y + pl[2] * center.z + pl[3] < -radius) return false;
    return true;
}

// Primitives are culled whole and drawn from the shared buffer, so vao_ must be bound on entry. A
// static mesh is culled and drawn part by part from its own buffers, and vao_ is bound again at
// the end.
void SceneRenderer::drawItem(const DrawItem& item) {
    if (!item.staticMesh) {
        // What lies outside the view costs no draw (the software renderer pays for every draw
        // and vertex on the main thread).
        if (!inView(item.model.translation(), boundingRadius(item))) return;
        WorldProgram* p = useProgram(static_cast<int>(item.surface));
        if (!p) return;
        setItemUniforms(item, p->u);
        drawMesh(item.mesh);
        return;
    }
    GpuMesh* g = upload(item.staticMesh);
    glBindVertexArray(g->vao);
    // The patches in view, near to far: the near hills hide the mountains behind them early.
    std::vector<std::pair<float, const StaticMesh::Part*>> parts;
    for (const StaticMesh::Part& part : g->parts) {
        // Measured to the near side of the part's sphere, and negative when the camera is inside
        // it. The item's model matrix is not applied here, so part centres and radii have to be in
        // world space.
        float distance = (part.center - frame_.camPos).length() - part.radius;
        // farthest is the part's own drawing limit: beyond that distance it is left out.
        if (part.count > 0 && distance <= part.farthest && inView(part.center, part.radius)) parts.emplace_back(distance, &part);
    }
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, pp] : parts) {
        const StaticMesh::Part& part = *pp;
        WorldProgram* p = useProgram(static_cast<int>(part.surface));
        if (!p) continue;
        // Repeated for each part because the surface, and with it the program, can differ from the
        // part before.
        setItemUniforms(item, p->u);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(part.first) * sizeof(std::uint32_t)));
        ++drawCalls_;
    }
    // The primitives that follow are drawn from the shared array, and drawMesh() does not bind it.
    glBindVertexArray(vao_);
}

// Draws the depth of the opaque primitives as the sun sees them and stores the matching matrix in
// frame_.lightViewProj. Returns false, leaving that matrix alone, when there is no map or nothing
// casts. Static meshes receive shadows but cast none. It changes the viewport, the scissor test
// and the depth function, which draw() sets again afterwards.
bool SceneRenderer::drawShadowMap(const std::vector<DrawItem>& items, Vec3 sun, Vec3 focus) {
    constexpr int kSize = 1024;
    constexpr float kHalf = 22.0f, kDepth = 90.0f;  // metres of the square around the focus, and of depth
    // One attempt between releases: if it fails, shadowFbo_ stays 0 and later frames return early
    // without logging again.
    if (!shadowTried_) {
        shadowTried_ = true;
        shadowProgram_ = buildProgram("shadow", kShadowVs, kShadowFs);
        shadowModel_ = glGetUniformLocation(shadowProgram_, "uModel");
        shadowLightViewProj_ = glGetUniformLocation(shadowProgram_, "uLightViewProj");
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        // 16 bits give millimetres over the map's depth, at half the memory of 24.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return the result of comparing depths, as the sampler2DShadow in the
        // world shader requires. With linear filtering the neighbouring results are blended, which
        // softens the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // There is no colour attachment, so drawing and reading colour are both turned off;
        // otherwise the framebuffer could count as incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Either half alone is of no use, so a missing program also gives up the texture and the
        // framebuffer.
        if (!complete || !shadowProgram_) {
            Log::warn("renderer: no shadow map here; vehicles and props get soft blob shadows");
            if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
            if (shadowTex_) glDeleteTextures(1, &shadowTex_);
            shadowFbo_ = shadowTex_ = 0;
        }
    }
    if (!shadowFbo_) return false;
    bool any = false;
    for (const DrawItem& it : items)
        if (it.castShadow && !it.staticMesh && it.color.a > 0.999f) any = true;
    // Skips the clear and the pass. The matrix set by draw() stays in place, and with it
    // everything reads as lit.
    if (!any) return false;

    // The sun's view of a square around the focus, moved in whole texels so edges do not crawl.
    Quat look = Quat::lookRotation(sun, std::fabs(sun.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
    // Only turned, not moved, so the texel grid stays fixed in the world while the focus travels
    // over it.
    Mat4 lightView = Mat4::view({}, look);
    Vec3 f = lightView.transformPoint(focus);
    // 44 m over 1024 texels is about 4.3 cm. A focus at x = 1.00 snaps down to 23 texels, 0.988.
    const float texel = 2 * kHalf / kSize;
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    // The eye space looks down -z, so -f.z is how far along the light the focus lies; the box
    // reaches kDepth in front of it and behind it.
    Mat4 proj = Mat4::ortho(f.x - kHalf, f.x + kHalf, f.y - kHalf, f.y + kHalf, -f.z - kDepth, -f.z + kDepth);
    frame_.lightViewProj = proj * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    // A scissor rectangle left on would also limit the clear, and parts of the map would keep old
    // depths.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, kSize, kSize);
    // Clearing depth has no effect while depth writes are off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);  // slope-scaled bias: no acne on the lit faces
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowLightViewProj_, 1, GL_FALSE, frame_.lightViewProj.m);
    glBindVertexArray(vao_);
    for (const DrawItem& it : items) {
        // The same test as for any above, so the pass runs only if something passes it here.
        if (!it.castShadow || it.staticMesh || it.color.a <= 0.999f) continue;
        // Only casters whose sphere reaches into the sun's box.
        const Vec3 at = frame_.lightViewProj.transformPoint(it.model.translation());
        // In the sun's clip space 1 stands for kHalf metres sideways, so the radius is divided by
        // it. A radius of 11 m lets a caster's centre lie as far out as 1.5.
        const float r = boundingRadius(it);
        if (std::fabs(at.x) > 1 + r / kHalf || std::fabs(at.y) > 1 + r / kHalf || std::fabs(at.z) > 1 + r / kDepth) continue;
        glUniformMatrix4fv(shadowModel_, 1, GL_FALSE, it.model.m);
        drawMesh(it.mesh);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Draws one view of the world. The shadow map comes first, as it needs its own framebuffer and
// supplies a matrix for the frame. Opaque items follow from near to far, then the sky in the
// pixels still empty, and last the blended things, blob shadows and translucent items, which test
// depth without writing it. Before returning, the blend, depth-write and scissor state is reset
// for whatever is drawn next.
void SceneRenderer::draw(const WorldView& view, const std::vector<DrawItem>& items, const std::vector<BlobShadow>& shadows) {
    drawCalls_ = 0;
    // At least one pixel each way, so the aspect ratio never divides by zero.
    int w = std::max(1, view.width), h = std::max(1, view.height);
    if (!ready_) {
        glViewport(view.x, view.y, w, h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(view.x, view.y, w, h);
        glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    float aspect = static_cast<float>(w) / static_cast<float>(h);
    // Keeps near above zero and far beyond it; the projection divides by their difference.
    float nearZ = std::max(0.01f, view.nearClip);
    float farZ = std::max(nearZ + 1.0f, view.farClip);
    Mat4 proj = view.orthographic
                    ? Mat4::ortho(-view.orthographicSize * aspect, view.orthographicSize * aspect, -view.orthographicSize,
                                  view.orthographicSize, nearZ, farZ)
                    : Mat4::perspective(std::clamp(view.fieldOfView, 1.0f, 170.0f), aspect, nearZ, farZ);
    viewProj_ = proj * Mat4::view(view.cameraPosition, view.cameraRotation);
    Vec3 sun = view.sky.sunDirection.normalized();
    // A normalised direction has length 1, so a value under 0.5 means the sky gave none, and a
    // default slanting sun is used.
    if (sun.sqrLength() < 0.5f) sun = Vec3{-0.4f, -1.0f, 0.3f}.normalized();
    // The view's planes from the rows of its matrix, normalised so distances are in metres.
    for (int i = 0; i < 6; ++i) {
        // Each row gives a pair of planes, its lower and its upper limit: i = 0 is w + x >= 0, the
        // left side, and i = 3 is w - y >= 0, the top.
        int row = i / 2;
        float sign = i % 2 == 0 ? 1.0f : -1.0f;
        std::array<float, 4> pl{};
        for (int c = 0; c < 4; ++c) pl[static_cast<std::size_t>(c)] = viewProj_.at(3, c) + sign * viewProj_.at(row, c);
        float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (len > 1e-8f)
            for (float& v : pl) v /= len;
        frustum_[static_cast<std::size_t>(i)] = pl;
    }

    // Everything outside the sun's map (or with no map) reads as lit.
    frame_.lightViewProj = Mat4::translate({4, 4, 4}) * Mat4::scale({0, 0, 0});
    // The shadows fall around where the camera looks, a little ahead of it.
    Vec3 ahead = view.cameraRotation * Vec3{0, 0, 1};
    // 12 m ahead along the ground and 3 m below the camera: from (0, 5, 0) looking level along z,
    // the focus is (0, 2, 12).
    Vec3 focus = view.cameraPosition + Vec3{ahead.x, 0, ahead.z}.normalized() * 12.0f + Vec3{0, -3, 0};
    // When this returns false, the matrix set above sends every point to 4, which the shader turns
    // into 2.5. That lies outside 0..1, so sunLight() answers fully lit.
    shadowsDrawn_ = !items.empty() && drawShadowMap(items, sun, focus);

    // The shadow pass leaves its own viewport behind.
    glViewport(view.x, view.y, w, h);
    // A letterboxed view clears and draws only its own rect.
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, w, h);
    glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1);
    glDepthMask(GL_TRUE);
    // With a sky every pixel is drawn anyway: only depth needs clearing.
    glClear(view.drawSky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Vec3 hor = rgb(view.sky.horizonColor);
    // From here to the ground layers the values that useProgram() uploads are filled in; the first
    // world program is bound only after this.
    frame_.viewProj = viewProj_;
    frame_.sunDir = sun;
    frame_.skyTop = rgb(view.sky.topColor);
    frame_.skyHorizon = hor;
    frame_.skyGround = rgb(view.sky.groundColor);
    frame_.camPos = view.cameraPosition;
    // Fog fades to whatever lies behind the scene, the horizon or the clear colour, so distant
    // meshes melt into it.
    frame_.fogColor = view.drawSky ? hor : rgb(view.clearColor);
    // Held to 30% of the far plane: with farZ at 300 m a mood asking for 200 m starts its fog at
    // 90 m. The far limit is capped as well, so meshes are fully fogged by the time they are
    // clipped.
    frame_.fogNear = std::min(view.mood.fogNear, farZ * 0.3f);
    frame_.fogFar = std::min(farZ, view.mood.fogFar);
    frame_.sunColor = rgb(view.mood.sunColor);
    frame_.groundA = static_cast<float>(view.mood.groundA);
    frame_.groundB = static_cast<float>(view.mood.groundB);

    glEnable(GL_DEPTH_TEST);
    // The sky is drawn at exactly the far depth, the value the buffer was cleared to, so equal
    // depths must pass.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // meshes are drawn two-sided: mirrored scales stay visible
    glDisable(GL_BLEND);
    // Textures only once there is something to put them on (the first screens have no world).
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, items.empty() ? 0 : textures_.texture());
    glActiveTexture(GL_TEXTURE1);
    // 0 when there is no map; the shader then discards what it reads, as the points lie outside
    // the map.
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glVertexAttrib3f(3, 1, 1, 1);  // primitives have no colour of their own per vertex

    // Opaque meshes near to far, so hidden pixels are rejected before they are shaded; the
    // background layer after them.
    std::vector<const DrawItem*> opaque, translucent;
    opaque.reserve(items.size());
    for (const DrawItem& it : items) {
        // Fully transparent items are dropped; from 0.999 up they count as opaque.
        if (it.color.a <= 0.0f) continue;
        (it.color.a < 0.999f ? translucent : opaque).push_back(&it);
    }
    Vec3 cam = view.cameraPosition;
    auto nearness = [cam](const DrawItem* d) {
        // Of the background, scenery before the land it stands on, which it hides.
        if (d->background) return d->staticMesh ? 1e29f : 1e30f;
        Vec3 e = d->patternSize;
        // Half the diagonal of the item's size, so the key is the distance to its near side: an
        // item of 2 x 2 x 1 m centred 10 m away sorts at 8.5. The camera inside it gives 0.
        float radius = 0.5f * std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
        return std::max(0.0f, (d->model.translation() - cam).length() - radius);
    };
    // The keys are worked out once per item rather than at every comparison of the sort.
    std::vector<std::pair<float, const DrawItem*>> order;
    order.reserve(opaque.size());
    for (const DrawItem* d : opaque) order.emplace_back(nearness(d), d);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Notes the height and extent of the land while it is drawn, for trimming the sky below.
    bool land = false;
    float landY = 0, landReach = 0;
    for (const auto& [k, d] : order) {
        drawItem(*d);
        if (d->background && !d->staticMesh && d->surface == Surface::Ground) {
            land = true;
            landY = d->model.translation().y;
            // Half the shorter side, the nearest edge as seen from the land's middle: 2000 x 1500
            // m gives 750.
            landReach = 0.5f * std::min(d->patternSize.x, d->patternSize.z);
        }
    }

    if (view.drawSky) {
        // The sky writes no depth; it would only repeat the far value.
        glDepthMask(GL_FALSE);
        glUseProgram(skyProgram_);
        Mat4 inv = inverse(viewProj_);
        glUniformMatrix4fv(su_.invViewProj, 1, GL_FALSE, inv.m);
        glUniform3f(su_.top, view.sky.topColor.r, view.sky.topColor.g, view.sky.topColor.b);
        glUniform3f(su_.horizon, view.sky.horizonColor.r, view.sky.horizonColor.g, view.sky.horizonColor.b);
        glUniform3f(su_.ground, view.sky.groundColor.r, view.sky.groundColor.g, view.sky.groundColor.b);
        glUniform3f(su_.sunDir, sun.x, sun.y, sun.z);
        // Below the horizon the land covers the view out to the far plane: the sky is drawn only
        // above the line where it can show, so the software renderer does not visit the pixels
        // the land covers once more.
        std::vector<float> fan{-1, -1, 1, -1, 1, 1, -1, 1};
        // Rays that start from a single eye are assumed there, so an orthographic view keeps the
        // full screen, as does a scene without land.
        if (land && !view.orthographic) fan = skyFan(inv, view.cameraPosition, landY, std::min(farZ, landReach));
        // Fewer than three corners enclose no area, as when the camera looks down at the land; the
        // sky is then not drawn.
        if (fan.size() >= 6) {
            glUniform2fv(su_.corners, static_cast<GLsizei>(fan.size() / 2), fan.data());
            glBindVertexArray(skyVao_);
            glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(fan.size() / 2));
            ++drawCalls_;
            // Blobs and translucent primitives below are drawn from the shared buffers.
            glBindVertexArray(vao_);
        }
    }

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces still hide behind opaque ones but do not block one another.
    glDepthMask(GL_FALSE);
    // Blob shadows only where the sun's map does not reach (or there is none).
    auto mapped = [&](Vec3 p) {
        if (!shadowsDrawn_) return false;
        Vec3 s = frame_.lightViewProj.transformPoint(p);
        // Stops a little short of the map's edge: 0.95 of 22 m, so blobs take over about 20.9 m
        // from the focus.
        return std::fabs(s.x) < 0.95f && std::fabs(s.y) < 0.95f;
    };
    // Looks first whether a blob is needed at all, so the program is not built or bound for
    // nothing.
    bool blobs = false;
    for (const BlobShadow& sh : shadows)
        if (!mapped(sh.position)) blobs = true;
    WorldProgram* blob = blobs ? useProgram(kBlob) : nullptr;
    if (blob) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls the blob's depth towards the viewer, which together with the 3 cm lift below keeps
        // it from flickering into the ground.
        glPolygonOffset(-2, -2);
        for (const BlobShadow& s : shadows) {
            if (mapped(s.position)) continue;
            Vec3 up = s.normal.normalized();
            if (up.sqrLength() < 0.5f) up = {0, 1, 0};
            // Takes the part of the z axis that lies in the ground's plane as forward, so the blob
            // lies flat on a slope.
            Quat tilt = Quat::lookRotation(Vec3{0, 0, 1} - up * dot(Vec3{0, 0, 1}, up), up);
            // When the ground faces along z, almost nothing of that axis is left in its plane, so
            // no tilt is used.
            if (std::fabs(up.z) > 0.99f) tilt = Quat::identity();
            DrawItem it;
            it.mesh = Primitive::Plane;
            // The yaw is applied before the tilt, so the blob turns about the ground's normal. The
            // plane mesh is 10 across, so a radius of 1.5 becomes a scale of 0.3 and a blob 3 m
            // wide.
            it.model = Mat4::trs(s.position + up * 0.03f, tilt * Quat::angleAxis(s.yawDegrees, {0, 1, 0}),
                                 {s.radiusX * 0.2f, 1, s.radiusZ * 0.2f});
            it.color = {0, 0, 0, s.strength};
            setItemUniforms(it, blob->u);
            drawMesh(Primitive::Plane);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (!translucent.empty()) {
        // Far to near, as each layer is blended over what is already there. Squared distances give
        // the same order without a square root.
        std::sort(translucent.begin(), translucent.end(), [cam](const DrawItem* a, const DrawItem* b) {
            return (a->model.translation() - cam).sqrLength() > (b->model.translation() - cam).sqrLength();
        });
        for (const DrawItem* it : translucent) drawItem(*it);
    }
    // Needed by the next frame's depth clear as much as by later drawing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // Makes the frame values of every program out of date, so each gets the new ones at its next
    // use. Counted only here, so frames drawn before init() succeeds do not age the meshes.
    ++frameNo_;
    if (frameNo_ % 120 == 0) forgetStaleMeshes();
    checkGl("drawing the world");
}

}  // namespace engine
