// The surface textures (see surface_textures.h). Value noise on an integer lattice that wraps at
// the picture's edge, so every layer tiles; the same pixels on every machine.
#include "engine/render/surface_textures.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"
#include "engine/render/gl_util.h"

namespace engine {

namespace {

// Computes tileable RGBA pictures from seeded integer hashes, shrinks them into mip levels and
// uploads them as one texture array. generateSurfaceLayer() calls texel() once per pixel, which
// mixes wrapping noise with per-texel grain; halveLayers() then makes each smaller level from the
// one before. start() does all this on a worker that writes levels_, and texture() joins that
// worker before it reads levels_, so no lock is needed. texture() and release() make GL calls and
// need a current context; start() does not.
std::uint32_t hash3(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays below
// 1: the largest is 16777215 / 16777216.
float unit(std::uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }

// Smooth noise in [0, 1]; `cells` lattice cells across the picture, wrapping there.
float valueNoise(float u, float v, int cells, std::uint32_t seed) {
    float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The double modulo also brings negative indices into 0 .. cells - 1. This wrap makes the
    // picture tile: with 4 cells, u = 0.9 lies between columns 3 and 4, and column 4 becomes
    // column 0, the one used at u = 0.
    auto at = [&](int i, int j) {
        auto wi = static_cast<std::uint32_t>(((i % cells) + cells) % cells);
        auto wj = static_cast<std::uint32_t>(((j % cells) + cells) % cells);
        return unit(hash3(wi, wj, seed));
    };
    // Smoothstep weights have zero slope at the lattice points, so no creases show along cell
    // borders; fx = 0.25 gives 0.15625.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Octaves of noise, each twice as fine and half as strong; about [0, 1].
float fbm(float u, float v, int cells, int octaves, std::uint32_t seed) {
    // Dividing by the summed weights keeps the range whatever the octave count: three octaves
    // weigh 0.5, 0.25 and 0.125, so the sum is divided by 0.875. Shifting `cells` keeps it a whole
    // number, so each octave still wraps.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(u, v, cells << o, seed + static_cast<std::uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

constexpr float kPi = 3.14159265f;

// One texel of a layer at (u, v) in [0, 1); `px`, `py` its integer position (for per-texel grain).
Rgb texel(TextureLayer layer, float u, float v, int px, int py, float& mask) {
    auto grain = [&](std::uint32_t seed) { return unit(hash3(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py), seed)); };
    switch (layer) {
        case TextureLayer::Asphalt: {
            // Fine aggregate around mid grey (the road's colour is multiplied by twice this), with
            // a few bright and dark stones and a faint wear pattern.
            mask = fbm(u, v, 4, 3, 11);
            // Grain moves the grey by up to 0.11 and noise by up to 0.07, so ordinary texels stay
            // within 0.32 .. 0.68 and the stones at 0.72 and 0.3 stand out.
            float g = 0.5f + (grain(1) - 0.5f) * 0.22f + (fbm(u, v, 16, 3, 12) - 0.5f) * 0.14f;
            float s = grain(2);
            if (s > 0.985f) g = 0.72f;
            else if (s < 0.012f) g = 0.3f;
            return {g, g, g * 1.01f};
        }
        case TextureLayer::Concrete: {
            mask = fbm(u, v, 3, 3, 21);
            float g = 0.5f + (fbm(u, v, 8, 4, 22) - 0.5f) * 0.2f + (grain(3) - 0.5f) * 0.08f;
            if (grain(4) > 0.993f) g *= 0.7f;  // pores
            return {g * 1.02f, g, g * 0.97f};
        }
        case TextureLayer::Wood: {
            // Four planks along u with grain lines bent by noise, dark seams between them.
            mask = fbm(u, v, 2, 2, 31);
            // v stays below 1, so n is 0 .. 3 and f runs from 0 to 1 across one plank. Seeding the
            // warp and the tint with n makes the planks differ.
            float plank = v * 4.0f;
            int n = static_cast<int>(std::floor(plank));
            float f = plank - static_cast<float>(n);
            float warp = fbm(u, v, 4, 3, 32 + static_cast<std::uint32_t>(n)) * 3.0f;
            float rings = 0.5f + 0.5f * std::sin((f * 9.0f + warp) * 2.0f * kPi);
            float g = 0.47f + rings * 0.09f + (grain(5) - 0.5f) * 0.06f + (unit(hash3(static_cast<std::uint32_t>(n), 0, 33)) - 0.5f) * 0.12f;
            // The seam also hides the jump in the grain between planks, including the one where
            // the picture wraps. At 256 texels a plank is 64 rows high, and rows 0 to 2, 62 and 63
            // of it are dark.
            if (f < 0.035f || f > 0.965f) g = 0.22f;
            return {g * 1.04f, g, g * 0.92f};
        }
        case TextureLayer::Grass: {
            mask = fbm(u, v, 2, 3, 41);
            float broad = fbm(u, v, 6, 3, 42);
            Rgb dry{0.46f, 0.47f, 0.22f}, lush{0.22f, 0.42f, 0.14f};
            // Noise of 0.35 or less is fully lush, and 0.975 or more fully dry.
            Rgb c = mix(lush, dry, std::clamp((broad - 0.35f) * 1.6f, 0.0f, 1.0f));
            float blade = 0.82f + grain(6) * 0.36f;
            return scale(c, blade);
        }
        case TextureLayer::Dirt: {
            mask = fbm(u, v, 2, 3, 51);
            Rgb c = mix(Rgb{0.36f, 0.27f, 0.19f}, Rgb{0.50f, 0.40f, 0.29f}, fbm(u, v, 8, 4, 52));
            float s = grain(7);
            if (s > 0.97f) c = scale(c, 1.35f);      // pebbles
            else if (s < 0.03f) c = scale(c, 0.7f);
            return scale(c, 0.9f + grain(8) * 0.2f);
        }
        case TextureLayer::Sand: {
            mask = fbm(u, v, 2, 3, 61);
            // A whole number of ripples (12) over the height is needed for the wave to meet itself
            // at the top and bottom edges.
            float ripple = 0.5f + 0.5f * std::sin((v * 12.0f + fbm(u, v, 4, 2, 62) * 2.5f) * 2.0f * kPi);
            Rgb c = mix(Rgb{0.78f, 0.64f, 0.42f}, Rgb{0.88f, 0.76f, 0.54f}, ripple * 0.6f + fbm(u, v, 8, 3, 63) * 0.4f);
            return scale(c, 0.94f + grain(9) * 0.12f);
        }
        case TextureLayer::Snow: {
            mask = fbm(u, v, 2, 3, 71);
            float drift = fbm(u, v, 6, 4, 72);
            Rgb c = mix(Rgb{0.80f, 0.85f, 0.94f}, Rgb{0.97f, 0.98f, 1.0f}, drift);
            if (grain(10) > 0.992f) c = {1, 1, 1};  // glints
            return c;
        }
        // Leaves the switch for the rock code below, so Count would give rock too and every path
        // returns a colour.
        case TextureLayer::Rock:
        case TextureLayer::Count: break;
    }
    // Rock: layered noise with ridged cracks.
    mask = fbm(u, v, 2, 3, 81);
    float n = fbm(u, v, 6, 5, 82);
    // The ridge peaks at 1 where the noise crosses 0.5. The eighth power keeps only a narrow line
    // around it: 0.9 becomes about 0.43, but 0.7 only about 0.06.
    float ridge = 1.0f - std::fabs(fbm(u, v, 5, 3, 83) * 2.0f - 1.0f);
    float g = 0.38f + n * 0.3f - std::pow(ridge, 8.0f) * 0.18f + (grain(11) - 0.5f) * 0.06f;
    return {g * 1.02f, g, g * 0.95f};
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// Sizes under 4 are raised to 4, so the result can be larger than the size asked for.
std::vector<std::uint8_t> generateSurfaceLayer(TextureLayer layer, int size) {
    size = std::max(4, size);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    // Coordinates stop one texel short of 1; a column at u = 1 would repeat column 0 and show as a
    // doubled line when tiled.
    const float inv = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float mask = 0;
            Rgb c = texel(layer, static_cast<float>(x) * inv, static_cast<float>(y) * inv, x, y, mask);
            std::uint8_t* p = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
            p[3] = byte(mask);
        }
    return out;
}

// The caller must pass at least size * size * 4 * layers bytes, as nothing here checks it. Layers
// are halved separately and never blend into each other.
std::vector<std::uint8_t> halveLayers(const std::vector<std::uint8_t>& level, int size, int layers) {
    const int half = size / 2;
    const auto row = static_cast<std::size_t>(size) * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(half) * half * 4 * static_cast<std::size_t>(layers));
    std::uint8_t* o = out.data();
    for (int l = 0; l < layers; ++l) {
        const std::uint8_t* src = level.data() + static_cast<std::size_t>(l) * row * static_cast<std::size_t>(size);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x) {
                const std::uint8_t* a = src + static_cast<std::size_t>(2 * y) * row + static_cast<std::size_t>(2 * x) * 4;
                const std::uint8_t* b = a + row;
                // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11, 11 gives 11, where
                // plain division would give 10.
                for (int c = 0; c < 4; ++c) *o++ = static_cast<std::uint8_t>((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
            }
    }
    return out;
}

// Destroying a joinable std::thread ends the program, and the worker still writes to this object.
// The texture itself is deleted by release(), not here.
SurfaceTextures::~SurfaceTextures() {
    if (worker_.joinable()) worker_.join();
}

void SurfaceTextures::start() {
    // Does nothing while a worker is unjoined or after the upload; release() makes a new start
    // possible.
    if (worker_.joinable() || uploaded_) return;
    worker_ = std::thread([this] {
        const int layers = static_cast<int>(TextureLayer::Count);
        std::vector<std::vector<std::uint8_t>> levels(1);
        for (int i = 0; i < layers; ++i) {
            std::vector<std::uint8_t> one = generateSurfaceLayer(static_cast<TextureLayer>(i));
            levels[0].insert(levels[0].end(), one.begin(), one.end());
        }
        // Sizes 256 down to 1 make nine levels. They are built in a local and moved to levels_ at
        // the end.
        for (int size = kSurfaceTextureSize; size > 1; size /= 2) levels.push_back(halveLayers(levels.back(), size, layers));
        levels_ = std::move(levels);
    });
}

GLuint SurfaceTextures::texture() {
    if (uploaded_) return texture_;
    if (!worker_.joinable()) start();
    worker_.join();
    // Set before the checks, so a failure is remembered too: later calls return 0 without trying
    // again until release().
    uploaded_ = true;
    const int n = kSurfaceTextureSize, layers = static_cast<int>(TextureLayer::Count);
    // glTexImage3D reads as many bytes as the dimensions imply, so level 0 must have exactly that
    // size.
    if (levels_.empty() || levels_[0].size() != static_cast<std::size_t>(n) * n * 4 * layers) return 0;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Width and height halve with each level, while the layer count stays the same.
    for (std::size_t i = 0, size = static_cast<std::size_t>(n); i < levels_.size(); ++i, size /= 2)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i), GL_RGBA8, static_cast<GLsizei>(size), static_cast<GLsizei>(size),
                     layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, levels_[i].data());
    // With nine levels the last index is 8; the texture counts as complete only if the levels up
    // to this one exist.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Bilinear within the nearest mip level: trilinear costs the software rasterizer twice as much.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // The pixels now live in the texture, so about 2.8 MB of CPU copies can go.
    levels_.clear();
    levels_.shrink_to_fit();
    checkGl("uploading the surface textures");
    if (!texture_) Log::warn("surface textures could not be made; surfaces are drawn in flat colour");
    return texture_;
}

void SurfaceTextures::release() {
    // The worker must be finished before levels_ is cleared, since it assigns to it.
    if (worker_.joinable()) worker_.join();
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    uploaded_ = false;
    levels_.clear();
}

}  // namespace engine
