// Particles and ground marks (see particle_renderer.h).
#include "engine/render/particle_renderer.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/gl_util.h"

namespace engine {

namespace {

// Turns ground marks and billboards into coloured triangles on the CPU and blends them over the
// finished world. draw() sets up the GL state, gathers one group of quads at a time in verts_ and
// passes it on to flush(), which uploads, draws and empties it; the shape number given there picks
// the falloff in the fragment shader. init() has to succeed before draw() shows anything, and the
// vertex layout it declares must match the floats that vertex() writes.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Shape 0: a soft round puff; 1: the same, glowing (premultiplied, added); 2: a strip with soft
// long edges (corner.x runs across it).
const char* kFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
uniform int uShape;
out vec4 fragColor;
void main() {
    float a;
    if (uShape == 2) {
        a = 1.0 - smoothstep(0.55, 1.0, abs(vCorner.x));
    } else {
        float r = length(vCorner);
        if (r > 1.0) discard;
        a = uShape == 1 ? pow(1.0 - r, 1.6) : smoothstep(1.0, 0.25, r);
    }
    a *= vColor.a;
    fragColor = uShape == 1 ? vec4(vColor.rgb * a, a) : vec4(vColor.rgb, a);
}
)";

constexpr int kFloats = 9;  // position 3, corner 2, colour 4

void vertex(std::vector<float>& v, Vec3 p, float cx, float cy, const Color& c) {
    v.insert(v.end(), {p.x, p.y, p.z, cx, cy, c.r, c.g, c.b, c.a});
}

// Two triangles written out as six vertices, as there is no index buffer. The corner values run
// from -1 to 1, so the fragment shader measures its falloff from the quad's middle.
void quad(std::vector<float>& v, Vec3 p00, Vec3 p10, Vec3 p11, Vec3 p01, const Color& c) {
    vertex(v, p00, -1, -1, c);
    vertex(v, p10, 1, -1, c);
    vertex(v, p11, 1, 1, c);
    vertex(v, p00, -1, -1, c);
    vertex(v, p11, 1, 1, c);
    vertex(v, p01, -1, 1, c);
}

}  // namespace

ParticleRenderer::~ParticleRenderer() { release(); }

bool ParticleRenderer::init() {
    program_ = buildProgram("particles", kVs, kFs);
    if (!program_) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uShape_ = glGetUniformLocation(program_, "uShape");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = kFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    // Byte offsets follow the order in vertex(): the corner starts after 3 floats, the colour
    // after 5.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    checkGl("setting up the particles");
    return true;
}

// Zeroed names make a second call harmless, and draw() then returns early. The GL context must
// still be current here, also when the destructor calls it.
void ParticleRenderer::release() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    vbo_ = vao_ = program_ = 0;
}

// Relies on draw() having bound the program, the vertex array and the buffer. An empty batch costs
// no draw call.
void ParticleRenderer::flush(int shape) {
    if (verts_.empty()) return;
    glUniform1i(uShape_, shape);
    // Orphan the buffer each batch so the driver never waits on the previous one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)), verts_.data());
    // Nine floats to a vertex: two quads are 108 floats, so 12 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size() / kFloats));
    ++drawCalls_;
    verts_.clear();
}

void ParticleRenderer::draw(const Mat4& viewProjection, Vec3 cameraPosition, Quat cameraRotation,
                            const std::vector<GroundQuad>& marks, const std::vector<Billboard>& particles) {
    drawCalls_ = 0;
    if (!program_ || (marks.empty() && particles.empty())) return;
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProjection.m);
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array's state, so flush() needs it bound
    // here as well.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!marks.empty()) {
        // Lifted off the road a hair and offset in depth, so they never flicker into it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.5f, -1.5f);
        const Vec3 lift{0, 0.015f, 0};
        // b1 goes before b0 to walk round the outline. The corner's x then runs from a0 to a1, the
        // direction in which shape 2 fades.
        for (const GroundQuad& q : marks) quad(verts_, q.a0 + lift, q.a1 + lift, q.b1 + lift, q.b0 + lift, q.color);
        flush(2);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    const Vec3 right = cameraRotation * Vec3::right(), up = cameraRotation * Vec3::up();
    // Pulled towards the eye by part of their size, so a puff on the road is not cut by it in a
    // hard line.
    const Vec3 toEye = cameraRotation * Vec3::forward() * -1.0f;
    auto batch = [&](bool additive) {
        for (const Billboard& b : particles) {
            if (b.additive != additive || b.color.a <= 0.003f) continue;
            // Capped at 35% of the distance to the eye: a 2 m puff 1 m away is drawn 0.35 m
            // across. One right at the eye shrinks to nothing and is skipped below.
            float size = std::min(b.size, (b.position - cameraPosition).length() * 0.35f);
            if (size < 0.02f) continue;
            // With that cap the pull is at most 0.9 x 0.35, about a third of the distance, so the
            // quad stays in front of the eye.
            Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f), c = b.position + toEye * (size * 0.9f);
            quad(verts_, c - r - u, c + r - u, c + r + u, c - r + u, b.color);
        }
    };
    batch(false);
    flush(0);
    // Shape 1 has already multiplied its colour by alpha, so it is simply added. Sums do not
    // depend on order, so the glowing ones need no sorting.
    glBlendFunc(GL_ONE, GL_ONE);
    batch(true);
    flush(1);

    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth writes must come back on: a later depth clear obeys this mask too.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    checkGl("drawing the particles");
}

}  // namespace engine
