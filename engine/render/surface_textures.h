// The world's surface textures, made here from noise at start-up (no picture files): asphalt grain,
// concrete, wood, grass, dirt, sand, snow and rock, each a tileable square picture. They are one
// mip-mapped texture array, so a frame binds one texture whatever it draws.
// Making the pictures and their smaller levels is plain CPU work (tested without a window);
// SurfaceTextures runs it on a worker thread as soon as the renderer starts and uploads the result
// when the world is first drawn, then lets the CPU copy go. The levels are made here rather than
// by the driver: a software driver builds and keeps shader programs of its own to shrink them.
// Depends on libepoxy (OpenGL 3.3 core) for the upload only.
#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace engine {

// Layer numbers of the texture array; the world shader names the same numbers.
enum class TextureLayer { Asphalt, Concrete, Wood, Grass, Dirt, Sand, Snow, Rock, Count };

constexpr int kSurfaceTextureSize = 256;

// RGBA8 pixels of one layer, rows top to bottom, tileable in both directions. Alpha carries a
// broad blotch mask (where the ground changes from one layer to another, asphalt patches).
std::vector<std::uint8_t> generateSurfaceLayer(TextureLayer layer, int size = kSurfaceTextureSize);

// The next smaller mip level of `layers` square RGBA8 pictures of `size` (laid one after another):
// each texel the rounded mean of the 2x2 it covers. `size` is even.
std::vector<std::uint8_t> halveLayers(const std::vector<std::uint8_t>& level, int size, int layers);

class SurfaceTextures {
public:
    SurfaceTextures() = default;
    ~SurfaceTextures();
    SurfaceTextures(const SurfaceTextures&) = delete;
    SurfaceTextures& operator=(const SurfaceTextures&) = delete;

    // Starts making the pictures on a worker thread.
    void start();
    // The texture array, uploaded on the first call (waiting for the worker if it is still busy);
    // 0 when it could not be made.
    GLuint texture();
    void release();

private:
    std::thread worker_;
    std::vector<std::vector<std::uint8_t>> levels_;  // mip levels, each every layer one after another
    GLuint texture_ = 0;
    bool uploaded_ = false;
};

}  // namespace engine
