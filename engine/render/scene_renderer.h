// The 3D world renderer: the sky gradient of the scene's sky material, then the primitive meshes
// of a draw list and static meshes (a level's scenery, culled by patch) lit by one sun and the
// sky (hemisphere light), with MeshRenderer's Surface looks on the generated surface textures,
// the sun's shadow map of vehicles and props around where the camera looks (soft blob shadows
// beyond it, or everywhere when there is no shadow map), distance fog towards the horizon
// colour, and translucent items drawn last, back to front.
// Depends on libepoxy (OpenGL 3.3 core), engine/core/camera.h (SkyMaterial), meshes.h,
// mesh_renderer.h (Surface), render_math.h, surface_textures.h.
#pragma once
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/math.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/meshes.h"
#include "engine/render/render_math.h"
#include "engine/render/surface_textures.h"

namespace engine {

// A vertex of a static mesh made once in world space (a level's scenery): its own colour, so
// thousands of shapes are one draw per surface. Packed to 20 bytes (from 36): a level's scenery
// has hundreds of thousands of them, kept here and again in the driver.
struct TintedVertex {
    float px, py, pz;
    std::uint32_t normal;     // signed 10:10:10:2, x in the low bits
    std::uint8_t r, g, b, a;  // colour, 0 to 1 as 0 to 255

    static TintedVertex make(Vec3 p, Vec3 n, Color c) {
        auto snorm = [](float v, int shift) {
            const auto i = static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f));
            return (static_cast<std::uint32_t>(i) & 0x3ffu) << shift;
        };
        auto unorm = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return {p.x, p.y, p.z, snorm(n.x, 0) | snorm(n.y, 10) | snorm(n.z, 20), unorm(c.r), unorm(c.g), unorm(c.b), 255};
    }
};

struct StaticMesh {
    std::vector<TintedVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, grouped by surface
    struct Part {
        Surface surface = Surface::Lit;
        std::uint32_t first = 0, count = 0;  // a range of `indices`
        Vec3 center{};                       // a sphere around it (world space), for culling
        float radius = 1e30f;
        float farthest = 1e30f;              // not drawn from further away (small things)
    };
    std::vector<Part> parts;
};

struct DrawItem {
    Primitive mesh = Primitive::Cube;
    std::shared_ptr<const StaticMesh> staticMesh;  // drawn instead of `mesh` when set (uploaded once)
    Mat4 model;                 // the mesh's world matrix
    Color color = Color::white();
    Surface surface = Surface::Lit;
    Vec3 patternSize{1, 1, 1};  // the mesh's extent in metres along its own axes (for patterns)
    bool background = false;    // drawn after every other opaque mesh (distant ground)
    bool castShadow = false;    // drawn into the sun's shadow map
};

// A dark soft disc lying on the ground under something.
struct BlobShadow {
    Vec3 position{};  // on the ground
    Vec3 normal{0, 1, 0};
    float radiusX = 1, radiusZ = 1;
    float yawDegrees = 0;
    float strength = 0.45f;
};

// The light and ground of a place (a level's mood); the sky colours come from the sky material.
struct WorldMood {
    TextureLayer groundA = TextureLayer::Grass, groundB = TextureLayer::Dirt;  // blotched together
    Color sunColor{0.95f, 0.92f, 0.85f, 1};
    float fogNear = 90, fogFar = 700;  // metres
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
    WorldMood mood;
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
    // Whether the last frame's vehicles and props had real shadows (else blob shadows).
    bool lastShadowsMapped() const { return shadowsDrawn_; }

private:
    struct MeshRange {
        GLint first = 0;     // first index
        GLsizei count = 0;   // index count
    };
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<StaticMesh::Part> parts;
        std::weak_ptr<const StaticMesh> source;
        int lastUsed = 0;
    };
    struct Uniforms {
        GLint model = -1, viewProj = -1, normalMat = -1, color = -1, pattern = -1, sunDir = -1, skyTop = -1,
              skyHorizon = -1, skyGround = -1, camPos = -1, fogColor = -1, fog = -1, sunColor = -1, tex = -1,
              groundLayers = -1, lightViewProj = -1, shadowMap = -1, look = -1, lookUv = -1;
    };
    struct WorldProgram {
        GLuint id = 0;
        bool tried = false;
        int frameSet = -1;  // the frame whose shared values it holds
        int lookFor = -1;   // the surface whose numbers it holds (programs shared by surfaces)
        Uniforms u;
    };
    // What every world program is given once a frame.
    struct FrameValues {
        Mat4 viewProj, lightViewProj;
        Vec3 sunDir, skyTop, skyHorizon, skyGround, camPos, fogColor, sunColor;
        float fogNear = 0, fogFar = 1;
        float groundA = 0, groundB = 0;
    };
    static constexpr int kBlob = 100;
    WorldProgram* useProgram(int surface);
    // Whether a sphere (world space) reaches into the camera's view.
    bool inView(Vec3 center, float radius) const;
    void drawMesh(Primitive p);
    void drawItem(const DrawItem& item);
    void setItemUniforms(const DrawItem& item, const Uniforms& u);
    GpuMesh* upload(const std::shared_ptr<const StaticMesh>& mesh);
    void forgetStaleMeshes();
    void freeMesh(GpuMesh& m);
    // The sun's depth map of the shadow casters around `focus`; false when there is none.
    bool drawShadowMap(const std::vector<DrawItem>& items, Vec3 sun, Vec3 focus);

    GLuint skyProgram_ = 0, shadowProgram_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    bool shadowTried_ = false;
    GLint shadowModel_ = -1, shadowLightViewProj_ = -1;
    std::array<MeshRange, static_cast<int>(Primitive::Count)> ranges_{};
    std::array<WorldProgram, static_cast<int>(Surface::Cloud) + 2> programs_{};  // the last: blob shadows
    FrameValues frame_;
    struct SkyUniforms {
        GLint invViewProj = -1, top = -1, horizon = -1, ground = -1, sunDir = -1, corners = -1;
    } su_;
    SurfaceTextures textures_;
    std::unordered_map<const StaticMesh*, GpuMesh> staticMeshes_;
    int frameNo_ = 0;
    bool shadowsDrawn_ = false;
    std::array<std::array<float, 4>, 6> frustum_{};  // planes of the camera's view (inside: >= 0)
    Mat4 viewProj_;
    int drawCalls_ = 0;
    bool ready_ = false;
};

}  // namespace engine
