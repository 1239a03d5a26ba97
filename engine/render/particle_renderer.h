// The particle renderer: after the world, in three batched draws, the marks lying on the ground
// (skid marks, soft-edged strips), the soft particles that cover (dust, smoke) and the ones that
// glow, added to what is behind them (fire, sparks, sparkles). Camera-facing quads built on the
// CPU into one streamed buffer; depth-tested against the world, never writing depth.
// Depends on libepoxy (OpenGL 3.3 core), render_math.h, gl_util.h.
#pragma once
#include <epoxy/gl.h>

#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_math.h"

namespace engine {

struct Billboard {
    Vec3 position{};
    float size = 0.3f;  // metres across
    Color color = Color::white();  // alpha is the particle's opacity now
    bool additive = false;
};

// A quad on the ground from the edge a0-a1 to the edge b0-b1.
struct GroundQuad {
    Vec3 a0{}, a1{}, b0{}, b1{};
    Color color{0.04f, 0.04f, 0.04f, 0.6f};
};

class ParticleRenderer {
public:
    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // False (logged) when the shaders do not build; draw() then does nothing.
    bool init();
    void release();
    // Into the frame the world was drawn into, with the world's depth still there. A puff is drawn
    // at most about a third of the view across, however close: the software renderers pay for
    // every pixel it covers.
    void draw(const Mat4& viewProjection, Vec3 cameraPosition, Quat cameraRotation, const std::vector<GroundQuad>& marks,
              const std::vector<Billboard>& particles);
    int lastDrawCalls() const { return drawCalls_; }

private:
    void flush(int shape);
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint uViewProj_ = -1, uShape_ = -1;
    std::vector<float> verts_;
    int drawCalls_ = 0;
};

}  // namespace engine
