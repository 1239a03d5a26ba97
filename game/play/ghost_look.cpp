// Ghost and replay vehicle looks and their motion (see ghost_look.h).
#include "game/play/ghost_look.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "kits/motorbike/bike_rider.h"
#include "kits/vehicle/car_controller.h"

namespace game {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {

// These names are the link between the two halves: buildGhostLook gives them to the parts and
// GhostMotion::attach finds the parts by them.
constexpr const char* kWheel = "Wheel";
constexpr const char* kSteerWheel = "SteerWheel";
constexpr const char* kRider = "Rider";
// More than this between two frames is a vehicle put down again, not a ride.
constexpr float kCutDistance = 5;

engine::MeshRenderer* addMesh(GameObject* g, const char* mesh, Vec3 center, Vec3 size, engine::Color c, Vec3 rotation = {}) {
    auto* m = g->addComponent<engine::MeshRenderer>();
    m->mesh = mesh;
    m->center = center;
    m->size = size;
    m->rotation = rotation;
    m->color = c;
    // Opacity decides the treatment: at 0.5 the part casts no shadow and is unlit, at 1 it casts
    // one and keeps the default surface.
    m->castShadow = c.a > 0.9f;
    // A ghost glows in its own colour whatever the light; a replay's vehicle is lit as any.
    if (c.a < 0.9f) m->surface = engine::Surface::Unlit;
    return m;
}

}  // namespace

// Builds the look under a new root from simple meshes. Without a model it falls back to the
// default measures and has no wheels.
GameObject* buildGhostLook(engine::Engine& e, const std::string& name, const GameObject* model, bool bike, engine::Color c) {
    GameObject* root = e.createObject(name);
    Vec3 center{0, bike ? 0.87f : 0.8f, 0};
    Vec3 size = bike ? Vec3{0.4f, 0.7f, 1.7f} : Vec3{1.8f, 0.8f, 4.0f};
    std::vector<std::pair<Vec3, std::pair<float, bool>>> wheels;
    Vec3 rider{};
    bool hasRider = false;
    if (model) {
        // Only direct children are examined; a collider, wheel or rider nested deeper leaves the
        // defaults in place.
        for (const auto& ch : model->children()) {
            if (ch->name == "colBody")
                if (const auto* b = ch->getComponent<engine::BoxCollider>()) {
                    // The collider's centre is relative to its own child object, so that child's
                    // position is added to bring it into the root's space.
                    center = ch->transform.localPosition + b->center;
                    size = b->size;
                }
            if (const auto* w = ch->getComponent<kits::CarWheel>())
                wheels.push_back({ch->transform.localPosition, {w->radius, w->steer}});
            if (ch->getComponent<kits::BikeRider>()) {
                rider = ch->transform.localPosition;
                hasRider = true;
            }
        }
    }
    GameObject* body = e.createObject("Body", root);
    // Heights are measured up from the underside of the box. With the default car that is 0.8 -
    // 0.4 = 0.4.
    const float bottom = center.y - size.y * 0.5f;
    if (bike) {
        addMesh(body, "Cube", {0, bottom + 0.5f, center.z}, {size.x * 0.8f, 0.35f, size.z * 0.8f}, c);
    } else {
        // The body fills 3 to 65 percent of the box height and the cabin starts at 64.5, so they
        // just overlap without a gap. For the default car the body spans 0.424 to 0.92 and the
        // cabin begins at 0.916.
        addMesh(body, "Cube", {center.x, bottom + size.y * 0.34f, center.z}, {size.x, size.y * 0.62f, size.z}, c);
        GameObject* cabin = e.createObject("Cabin", root);
        addMesh(cabin, "Cube", {center.x, bottom + size.y * 0.92f, center.z - size.z * 0.08f},
                {size.x * 0.82f, size.y * 0.55f, size.z * 0.45f}, c);
    }
    for (const auto& [at, w] : wheels) {
        // The name also carries the steering flag, the only place where attach can read it from.
        GameObject* wheel = e.createObject(w.second ? kSteerWheel : kWheel, root);
        wheel->transform.localPosition = at;
        const float d = w.first * 2;
        const float width = bike ? 0.07f : 0.15f;
        // The cylinder's first size is the diameter, which attach halves to get the radius back.
        // It goes in before the spokes, whose first size is a width.
        addMesh(wheel, "Cylinder", {}, {d, width, d}, c, {0, 0, 90});
        // Two crossed spokes, a little proud of the tyre: the translucent parts overlap there, so
        // the wheel is seen to turn.
        for (float a : {0.0f, 90.0f}) addMesh(wheel, "Cube", {}, {width + 0.04f, d * 0.8f, d * 0.14f}, c, {a, 0, 0});
    }
    if (bike) {
        GameObject* r = e.createObject(kRider, root);
        r->transform.localPosition = hasRider ? rider : Vec3{0, 1.32f, -0.1f};
        addMesh(r, "Capsule", {0, -0.05f, 0.1f}, {0.36f, 0.55f, 0.3f}, c, {20, 0, 0});
        addMesh(e.createObject("Helmet", r), "Sphere", {0, 0.46f, 0.3f}, {0.3f, 0.3f, 0.3f}, c);
    }
    return root;
}

void GhostMotion::attach(GameObject* look) {
    *this = GhostMotion();
    look_ = look;
    if (!look) return;
    for (const auto& ch : look->children()) {
        if (ch->name == kRider) rider_ = ch.get();
        if (ch->name != kWheel && ch->name != kSteerWheel) continue;
        Wheel w;
        w.part = ch.get();
        w.steer = ch->name == kSteerWheel;
        // A missing or tiny mesh leaves the default radius, so pose never divides by a radius near
        // zero.
        if (const auto* m = ch->getComponent<engine::MeshRenderer>(); m && m->size.x > 0.02f) w.radius = m->size.x * 0.5f;
        wheels_.push_back(w);
    }
}

void GhostMotion::pose(const GhostPose& p, float dt) {
    GameObject* g = look_.get();
    if (!g) return;
    g->transform.localPosition = p.position;
    g->transform.localRotation = p.rotation;
    // The ground covered along the heading since the last pose rolls the wheels.
    const Vec3 step = p.position - last_;
    // The first pose after attach only sets the starting point. A step of 0.3 m along the heading
    // adds 0.3, a sideways slide adds nothing, backwards subtracts, and a jump of 6 m is ignored
    // because 36 exceeds 25.
    if (started_ && step.sqrLength() < kCutDistance * kCutDistance) rolled_ += engine::dot(step, p.rotation * Vec3::forward());
    last_ = p.position;
    started_ = true;
    const Quat steer = Quat::angleAxis(std::clamp(p.inputs.steer, -1.0f, 1.0f) * kMaxSteer, Vec3::up());
    for (const Wheel& w : wheels_) {
        GameObject* part = w.part.get();
        if (!part) continue;
        // Whole turns are removed before the conversion so the angle stays small on long rides: 7
        // m on a radius of 0.35 is 20 radians, less three turns leaves 1.15, about 66 degrees.
        const double turns = std::fmod(static_cast<double>(rolled_) / w.radius, 2 * engine::Pi);
        const Quat spin = Quat::angleAxis(static_cast<float>(turns * 180 / engine::Pi), Vec3::right());
        // The spin is applied first, about the axle, and the steering then turns the spinning
        // wheel. Swapped, the wheel would roll about an axle that had not been steered.
        part->transform.localRotation = w.steer ? steer * spin : spin;
    }
    if (GameObject* r = rider_.get()) {
        // As the real rider: into the steering, over the tank on the throttle, back on the brake.
        const float side = std::clamp(p.inputs.steer, -1.0f, 1.0f);
        // Runs from -1 at full brake to 0.7 at full throttle, so the rider tilts between 10
        // degrees back and 7 degrees forward.
        const float forward = std::clamp(p.inputs.throttle, 0.0f, 1.0f) * 0.7f - std::clamp(p.inputs.brake, 0.0f, 1.0f);
        // The exponential makes the easing depend on elapsed time, not on the frame count. At 1/60
        // second about an eighth of the gap is closed; a zero step changes nothing, and long steps
        // count as 0.1 at most.
        const float k = 1.0f - std::exp(-std::clamp(dt, 0.0f, 0.1f) * 8.0f);
        side_ += (side - side_) * k;
        forward_ += (forward - forward_) * k;
        r->transform.localRotation = Quat::angleAxis(-side_ * kRiderSide, Vec3::forward()) *
                                     Quat::angleAxis(forward_ * kRiderForward, Vec3::right());
    }
}

}  // namespace game
