// The 3D world renderer: the sky gradient of the scene's sky material, then the primitive meshes
// of a draw list lit by one sun and the sky (hemisphere light), with the procedural surface
// patterns of MeshRenderer's Surface, distance fog towards the horizon colour, soft blob shadows,
// and translucent items drawn last, back to front.
// Depends on libepoxy (OpenGL 3.3 core), engine/core/camera.h (SkyMaterial), meshes.h,
// mesh_renderer.h (Surface), render_math.h.
#pragma once
#include <epoxy/gl.h>

#include <array>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/math.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/meshes.h"
#include "engine/render/render_math.h"

namespace engine {

struct DrawItem {
    Primitive mesh = Primitive::Cube;
    Mat4 model;                 // the mesh's world matrix
    Color color = Color::white();
    Surface surface = Surface::Lit;
    Vec3 patternSize{1, 1, 1};  // the mesh's extent in metres along its own axes (for patterns)
    bool background = false;    // drawn after every other opaque mesh (distant ground)
};

// A dark soft disc lying on the ground under something.
struct BlobShadow {
    Vec3 position{};  // on the ground
    Vec3 normal{0, 1, 0};
    float radiusX = 1, radiusZ = 1;
    float yawDegrees = 0;
    float strength = 0.45f;
};

struct WorldView {
    Vec3 cameraPosition{};
    Quat cameraRotation{};
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    bool orthographic = false;
    float orthographicSize = 5;
    SkyMaterial sky;
    int x = 0, y = 0;           // the viewport's lower-left corner in window pixels
    int width = 1, height = 1;  // pixels of the viewport
    bool drawSky = true;
    Color clearColor{0.19f, 0.30f, 0.47f, 1};  // when there is no sky to draw
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds the programs and meshes in the current OpenGL context; false (logged) when the shaders
    // do not build, in which case draw() only clears.
    bool init();
    void release();

    void draw(const WorldView& view, const std::vector<DrawItem>& items, const std::vector<BlobShadow>& shadows);

    // The camera's matrices as last drawn (the UI layer uses them to place world-anchored marks).
    const Mat4& viewProjection() const { return viewProj_; }
    int lastDrawCalls() const { return drawCalls_; }

private:
    struct MeshRange {
        GLint first = 0;     // first index
        GLsizei count = 0;   // index count
    };
    void drawMesh(Primitive p);
    void setItemUniforms(const DrawItem& item);

    GLuint program_ = 0, skyProgram_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, skyVao_ = 0;
    std::array<MeshRange, static_cast<int>(Primitive::Count)> ranges_{};
    struct Uniforms {
        GLint model = -1, viewProj = -1, normalMat = -1, color = -1, surface = -1, pattern = -1, sunDir = -1,
              skyTop = -1, skyHorizon = -1, skyGround = -1, camPos = -1, fogColor = -1, fog = -1;
    } u_;
    struct SkyUniforms {
        GLint invViewProj = -1, top = -1, horizon = -1, ground = -1, sunDir = -1;
    } su_;
    Mat4 viewProj_;
    int drawCalls_ = 0;
    bool ready_ = false;
};

}  // namespace engine
