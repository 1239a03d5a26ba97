// The world's surface textures, made here from noise at start-up (no picture files): asphalt grain,
// concrete, wood, grass, dirt, sand, snow and rock, each a tileable square picture. They are one
// mip-mapped texture array, so a frame binds one texture whatever it draws.
// generate() is plain CPU work (tested without a window); SurfaceTextures runs it on a worker
// thread as soon as the renderer starts and uploads the result when the world is first drawn.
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
    std::vector<std::uint8_t> pixels_;  // every layer, one after another
    GLuint texture_ = 0;
    bool uploaded_ = false;
};

}  // namespace engine
