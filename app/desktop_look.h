// How this game looks on the desktop where its scenes say nothing visual: the generated art.
//   World: vehicles built from their body box and wheels (cars with cabin, lights and rally
//   stripes, retro cars with chrome, bikes with a rider), roads with markings, ramps, crates,
//   tyres, barriers, spinning coins and stars, the finish gate, parking bays, the showroom stage,
//   distant ground under the levels and blob shadows under vehicles; an object with a
//   MeshRenderer is drawn from that instead. Triggers are invisible unless they are pickups.
//   UI: images without a picture drawn as rounded panels and buttons, round coins and knobs,
//   stars, padlocks and arrows; the animators' looks (fades, the sliding how-to panel, the menu
//   camera's two poses).
//   What an object becomes is read from its components and tag (pickups, finish, bays, movers,
//   obstacles, save points) or from its RenderHint (roads, ramps, walls, turntables, retro cars,
//   paint numbers, UI shapes), never from its name.
// Depends on engine/render (world_collector.h, ui_renderer.h, render_hint.h), engine/anim,
// engine/physics, kits/vehicle and kits/motorbike (vehicle parts), game type names (by the
// registry, no headers).
#pragma once
#include <unordered_map>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/render/scenery.h"
#include "engine/render/ui_renderer.h"
#include "engine/render/world_collector.h"

namespace kits {
class BikeController;
}

namespace engine {

class DesktopLook : public WorldLook, public UiLook {
public:
    // World.
    void beginFrame(Engine& e) override;
    bool look(GameObject& g, const WorldPose& pose, WorldDrawList& out) override;
    // Ground the collected shadow casters and add the level's distant ground.
    void finishWorld(WorldDrawList& out, Vec3 cameraPosition);
    // The light and ground of the level shown (its scenery's mood), or the default ones.
    WorldMood mood() const;

    // UI.
    float alphaOf(const GameObject& g) override;
    UiShape shapeOf(const GameObject& g, const Image& img, bool isButton) override;

    // Animators whose look moves things (the how-to panel, the menu camera): applied to the
    // transforms once a frame, after the engine's frame, so what is drawn is also what is hit.
    void driveAnimators(Engine& e, double dt);

    double clock() const { return time_; }

private:
    void drawCar(GameObject& g, const WorldPose& pose, WorldDrawList& out, bool retro);
    void drawBike(GameObject& g, const WorldPose& pose, WorldDrawList& out);
    void drawWheel(GameObject& g, const WorldPose& pose, WorldDrawList& out, float radius, bool bike);
    void drawRider(GameObject& g, const WorldPose& pose, WorldDrawList& out, Color helmet, const kits::BikeController* bike);
    void drawScenery(GameObject& g, const Scenery& sc, const WorldPose& pose, WorldDrawList& out);

    double time_ = 0;
    double dt_ = 0;
    float lowestGround_ = 1e9f;   // bottom of the level's fall zone, for the distant ground
    bool levelActive_ = false;
    bool hasScenery_ = false;
    SceneryMood mood_ = SceneryMood::Day;
    float sceneryGround_ = 0;
    struct SceneryCache {
        std::shared_ptr<const StaticMesh> mesh;
        std::size_t count = 0;
        Mat4 toWorld;
    };
    std::unordered_map<std::uint64_t, SceneryCache> scenery_;
    struct Lean {
        float side = 0, forward = 0, stand = 0;  // -1 .. 1 each, eased
    };
    std::unordered_map<std::uint64_t, Lean> leans_;
    Color groundTint_{1, 1, 1, 1};  // on the mood's ground texture
    struct Fade {
        float value = 0;
        bool seen = false;
    };
    std::unordered_map<std::uint64_t, Fade> fades_;
    struct Slide {
        Vec3 rest{};
        float t = 0;  // 0 at rest, 1 shown
    };
    std::unordered_map<std::uint64_t, Slide> slides_;
    struct CameraPoses {
        Vec3 restPosition{};
        Quat restRotation{};
        float t = 0;
        int index = 0;
    };
    std::unordered_map<std::uint64_t, CameraPoses> cameras_;
    std::uint64_t frames_ = 0;
};

}  // namespace engine
