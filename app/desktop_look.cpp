// The desktop look of the game (see desktop_look.h). Sizes come from the colliders the scenes
// already carry, so what is drawn is where the physics is.
#include "app/desktop_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_hint.h"
#include "engine/render/scenery_mesh.h"
#include "engine/ui/graphic.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/motorbike/bike_rider.h"
#include "kits/vehicle/car_controller.h"

namespace engine {

namespace {

// Matches on the name in the type info, so game scripts can be recognised here without including
// their headers. A component already being destroyed does not count, so an object stops being
// drawn as that thing as soon as the script is on its way out.
bool hasType(const GameObject& g, const char* typeName) {
    for (const auto& c : g.components())
        if (const TypeInfo* t = c->typeInfo(); t && t->name == typeName && !c->isDestroying()) return true;
    return false;
}

// Gives null both for an object without a hint and for one whose hint is being destroyed. lookOf
// and paintOf turn that null into RenderLook::None and paint 0, so callers need no check of their
// own.
const RenderHint* hintOf(const GameObject& g) {
    const RenderHint* h = g.getComponent<RenderHint>();
    return h && !h->isDestroying() ? h : nullptr;
}

RenderLook lookOf(const GameObject& g) {
    const RenderHint* h = hintOf(g);
    return h ? h->look : RenderLook::None;
}

// A vehicle's paint number, from its hint.
int paintOf(const GameObject& g) {
    const RenderHint* h = hintOf(g);
    return h ? h->paint : 0;
}

// Index in the high 32 bits, generation in the low ones: index 3 with generation 2 gives
// 0x0000000300000002. The per-object maps use this key, so an object that takes over an index with
// a new generation starts with fresh state instead of inheriting the old one's.
std::uint64_t keyOf(const Object& o) {
    return (static_cast<std::uint64_t>(o.handle().index) << 32) | o.handle().generation;
}

// Paint numbers wrap round the table: 12 picks entry 2 in both palettes (12 % 10 and 12 % 5). The
// cast to an unsigned type keeps a negative number in range as well. The two moduli must follow
// the table lengths if colours are added or removed.
Color paint(int n, bool retro) {
    static const Color rally[] = {{0.86f, 0.13f, 0.12f, 1}, {0.10f, 0.36f, 0.85f, 1}, {0.98f, 0.78f, 0.10f, 1},
                                  {0.12f, 0.62f, 0.28f, 1}, {0.98f, 0.45f, 0.08f, 1}, {0.93f, 0.93f, 0.95f, 1},
                                  {0.16f, 0.16f, 0.19f, 1}, {0.52f, 0.20f, 0.75f, 1}, {0.05f, 0.70f, 0.80f, 1},
                                  {0.80f, 0.10f, 0.45f, 1}};
    static const Color retroPaint[] = {{0.62f, 0.85f, 0.80f, 1}, {0.95f, 0.62f, 0.55f, 1}, {0.96f, 0.88f, 0.62f, 1},
                                       {0.55f, 0.70f, 0.92f, 1}, {0.70f, 0.16f, 0.18f, 1}};
    if (retro) return retroPaint[static_cast<std::size_t>(n) % 5];
    return rally[static_cast<std::size_t>(n) % 10];
}

// Alpha is left alone, so darkening a colour does not make it see-through.
Color scaleRgb(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A vehicle held in place (the showroom's) stands on its own origin, which is where its wheels
// touch the ground.
void restOnOrigin(const GameObject& g, const WorldPose& pose, ShadowCaster& s) {
    // The resting ground is a fallback: finishWorld uses its height when the ray down from the
    // caster hits nothing, as on a stage without a collider.
    if (const Rigidbody* rb = g.getComponent<Rigidbody>(); rb && rb->isKinematic) {
        s.hasRestingGround = true;
        s.restingGround = pose.position;
    }
}

// Searches direct children for one named "colBody" that has a box; a child of that name without a
// box is passed over. The centre is written only on success, so callers put their default in it
// first. It is the child's local position plus the box's own centre; the child's rotation and
// scale are not applied.
const BoxCollider* bodyBox(const GameObject& root, Vec3& center) {
    for (const auto& ch : root.children()) {
        if (ch->name != "colBody") continue;
        if (const auto* b = ch->getComponent<BoxCollider>()) {
            center = ch->transform.localPosition + b->center;
            return b;
        }
    }
    return nullptr;
}

}  // namespace

// ---- per frame -------------------------------------------------------------------------------

void DesktopLook::beginFrame(Engine& e) {
    (void)e;
    // These values are gathered again by look() during the frame and read by finishWorld() and
    // mood(), so this has to run before the first object is visited. Without the reset, a level
    // that was left would keep its ground and mood.
    levelActive_ = false;
    lowestGround_ = 1e9f;
    hasScenery_ = false;
}

// Meaningful once look() has visited the frame's objects. The flag is what counts: mood_ itself
// keeps its last value after the scenery has gone.
WorldMood DesktopLook::mood() const { return hasScenery_ ? moodOf(mood_) : WorldMood{}; }

void DesktopLook::drawScenery(GameObject& g, const Scenery& sc, const WorldPose& pose, WorldDrawList& out) {
    // Set before the mesh is looked at, so scenery that yields no triangles still decides the mood
    // and the height of the distant ground.
    hasScenery_ = true;
    mood_ = sc.mood;
    // The ground offset is scaled with the object: at height 2 with ground -30 and a vertical
    // scale of 1.5 the land lies at 2 - 45 = -43.
    sceneryGround_ = pose.position.y + sc.ground * pose.scale.y;
    // Built once per level shown (and again only if the level moves or its items change).
    Mat4 toWorld = Mat4::trs(pose.position, pose.rotation, pose.scale);
    SceneryCache& c = scenery_[keyOf(g)];
    // A rebuild is triggered by a missing mesh, a different number of items, or a matrix that
    // differs in even one bit. The comparison is exact, so a level that drifts slightly rebuilds
    // its mesh on each such frame.
    if (!c.mesh || c.count != sc.items.size() || std::memcmp(c.toWorld.m, toWorld.m, sizeof toWorld.m) != 0) {
        // The lookup above has already inserted this level, so a sixth entry empties the cache.
        // That also destroys the entry c refers to, which is why the function starts over and
        // returns at once. The second pass finds an empty map, inserts one entry and builds, so it
        // cannot recurse again.
        if (scenery_.size() > 4) {  // levels long gone
            scenery_.clear();
            return drawScenery(g, sc, pose, out);
        }
        c.mesh = buildSceneryMesh(sc, toWorld);
        c.count = sc.items.size();
        c.toWorld = toWorld;
    }
    // An empty mesh stays in the cache, which avoids rebuilding it each frame just to find nothing
    // to draw.
    if (c.mesh->indices.empty()) return;
    DrawItem it;
    // No model matrix is set on the item: toWorld was handed to the mesh builder, which is also
    // why moving the level needs a rebuild.
    it.staticMesh = c.mesh;
    it.background = true;
    out.items.push_back(it);
}

void DesktopLook::driveAnimators(Engine& e, double dt) {
    // The raw step is kept for alphaOf and drawRider, which limit it themselves; time_ drives the
    // spinning and bobbing in look(). Call this once per frame, or those movements run too fast.
    dt_ = dt;
    time_ += dt;
    ++frames_;

    // After a long stall the movements below advance by at most a tenth of a second, so they
    // continue visibly instead of jumping to their end.
    const float step = static_cast<float>(std::min(dt, 0.1));
    for (Animator* a : e.findObjectsOfType<Animator>()) {
        GameObject* g = a->gameObject();
        if (!g) continue;
        if (a->controller == "PanelSwitch") {
            // The how-to panel waits off screen and slides to the middle while "in" is set.
            auto [it, fresh] = slides_.try_emplace(keyOf(*g));
            Slide& s = it->second;
            // The resting place is read the first time the panel is seen, before this code has
            // moved it. Reading it later would take a half-slid position as the rest.
            if (fresh) s.rest = g->transform.localPosition;
            float target = a->GetBool("in") ? 1.0f : 0.0f;
            float before = s.t;
            // Moves t at 3 per second, so a full slide takes a third of a second, and the min and
            // max stop it exactly on the target. If "in" flips halfway, the panel turns back from
            // where it is.
            s.t = target > s.t ? std::min(target, s.t + step * 3.0f) : std::max(target, s.t - step * 3.0f);
            // Once the panel has settled its transform is no longer written, so other code may
            // move it without being overruled each frame.
            if (s.t != before || fresh) {
                // Eases in and out: t of 0.25 gives 0.156, 0.5 gives 0.5, and both ends have zero
                // speed.
                float e2 = s.t * s.t * (3 - 2 * s.t);
                // The shown position is the parent's origin in x and y; z keeps its resting value
                // so the panel's depth does not change.
                g->transform.localPosition = lerp(s.rest, Vec3{0, 0, s.rest.z}, e2);
            }
        } else if (a->controller == "MenuCamera") {
            // Two poses: the menu's view of the showroom, and a closer three-quarter view of the
            // vehicle for the vehicle page.
            auto [it, fresh] = cameras_.try_emplace(keyOf(*g));
            CameraPoses& c = it->second;
            if (fresh) {
                c.restPosition = g->transform.localPosition;
                c.restRotation = g->transform.localRotation;
            }
            // Index 1 asks for the close view; other values lead back to the resting pose.
            float target = a->GetInteger("Index") == 1 ? 1.0f : 0.0f;
            float before = c.t;
            // At 1.6 per second the whole move takes 0.625 s.
            c.t = target > c.t ? std::min(target, c.t + step * 1.6f) : std::max(target, c.t - step * 1.6f);
            // Unlike the panel, a camera seen for the first time is not written unless t moves, so
            // the scene's own pose stands until the vehicle page is opened.
            if (c.t != before) {
                float k = c.t * c.t * (3 - 2 * c.t);
                // The same distance from the stage's centre, swung round to the vehicle's side
                // and a little lower.
                Vec3 flat{c.restPosition.x, 0, c.restPosition.z};
                // The resting offset is turned 45 degrees about the vertical and stretched by 1.2:
                // a camera 5 units out ends up 6 units out. Its height drops by 0.15 but not below
                // 0.9, so 1.5 becomes 1.35 and 1.0 becomes 0.9.
                Vec3 closePos = Quat::angleAxis(45, {0, 1, 0}) * flat * 1.2f + Vec3{0, std::max(0.9f, c.restPosition.y - 0.15f), 0};
                // Aims at a point 0.95 above the origin of the camera's parent space, which this
                // treats as the middle of the stage.
                Quat closeRot = Quat::lookRotation(Vec3{0, 0.95f, 0} - closePos);
                g->transform.localPosition = lerp(c.restPosition, closePos, k);
                g->transform.localRotation = Quat::slerp(c.restRotation, closeRot, k);
            }
        }
    }
    // Fades of objects long gone are forgotten now and then; a live one restarts at its target.
    if (fades_.size() > 512) fades_.clear();
}

// ---- world -----------------------------------------------------------------------------------

bool DesktopLook::look(GameObject& g, const WorldPose& pose, WorldDrawList& out) {
    // Vehicles and props cast real shadows; the road, the land and the scenery do not.
    out.casting = false;
    // Vehicles and their parts.
    const bool vehicle = g.getComponentInParent<kits::CarController>() || g.getComponentInParent<kits::BikeController>();
    // The order of the tests below matters. Wheels, rider and the vehicle's root are picked out
    // first, then whatever else belongs to a vehicle returns early.
    out.casting = vehicle;
    if (g.getComponent<kits::CarWheel>()) {
        auto* w = g.getComponent<kits::CarWheel>();
        bool bike = g.getComponentInParent<kits::BikeController>() != nullptr;
        drawWheel(g, pose, out, w->radius, bike);
        return true;
    }
    if (auto* rider = g.getComponent<kits::BikeRider>()) {
        // A rider without a bike counts as paint 1. The helmet is taken three places on and
        // drawBike takes the body one place on, so the two differ: paint 0 gives a blue bike and a
        // green helmet.
        int n = rider->bike ? paintOf(*rider->bike.get()) : 1;
        // Null when there is no bike or the rider has crashed; drawRider then eases the figure
        // back to its neutral pose instead of following the controls.
        const kits::BikeController* bc = rider->bike && !rider->crashed ? rider->bike->getComponent<kits::BikeController>() : nullptr;
        // Set again because a rider that is not below its bike in the hierarchy would have left
        // this false.
        out.casting = true;
        drawRider(g, pose, out, paint(n + 3, false), bc);
        return false;
    }
    if (g.getComponent<kits::CarController>()) {
        drawCar(g, pose, out, lookOf(g) == RenderLook::RetroCar);
        return true;
    }
    if (g.getComponent<kits::BikeController>()) {
        drawBike(g, pose, out);
        return true;
    }
    // Remaining parts, such as the body collider's object, stop here. Further down they would be
    // drawn as grey solids over the vehicle.
    if (vehicle) return true;
    out.casting = true;  // pickups, the finish gate

    // The level: remember that one is up, and how deep its void goes.
    if (hasType(g, "LevelRoute")) levelActive_ = true;
    // There is no return here, so the object that carries the scenery can still be drawn by the
    // branches below.
    if (const Scenery* sc = g.getComponent<Scenery>(); sc && !sc->isDestroying()) drawScenery(g, *sc, pose, out);
    // Keeps the lowest underside of the fall zones met: a box centred on its object at height -20,
    // 10 tall and scaled by 2, reaches down to -30. The zone itself is not drawn.
    if (hasType(g, "fallHandler")) {
        if (auto* b = g.getComponent<BoxCollider>())
            lowestGround_ = std::min(lowestGround_, pose.position.y + b->center.y - b->size.y * std::fabs(pose.scale.y) * 0.5f);
        return true;
    }
    // Pickups spin where their trigger is.
    if (hasType(g, "DollarHandler") || hasType(g, "CoinHandler")) {
        // CoinHandler objects become stars and DollarHandler objects become round coins; an object
        // with both is a star.
        bool star = hasType(g, "CoinHandler");
        float r = 0.6f;
        Vec3 c{};
        if (auto* s = g.getComponent<SphereCollider>()) {
            // Takes the largest axis, so the pickup stays round and as wide as the trigger's
            // longest extent under an uneven scale.
            r = s->radius * std::max({std::fabs(pose.scale.x), std::fabs(pose.scale.y), std::fabs(pose.scale.z)});
            c = s->center;
        }
        // The position along z shifts the phase, so pickups in a row rise and fall one after
        // another. One cycle takes about 2.5 s and moves 0.08 either way.
        float bob = static_cast<float>(std::sin(time_ * 2.5 + pose.position.z) * 0.08);
        WorldPose p = pose;
        // Replaces the object's rotation instead of adding to it, so a tilted pickup still spins
        // upright. The angle is wrapped in double precision before the cast, which keeps the spin
        // smooth after hours of running.
        p.rotation = Quat::angleAxis(static_cast<float>(std::fmod(time_ * 140.0, 360.0)), {0, 1, 0});
        // The radius and the offset below already include the scale; leaving it in the pose would
        // apply it twice.
        p.scale = {1, 1, 1};
        Vec3 at = c.scaled(pose.scale) + Vec3{0, bob, 0};
        if (star) {
            out.addShape(Primitive::Star, p, at, {}, {r * 1.7f, r * 1.7f, r * 1.4f}, {1.0f, 0.84f, 0.15f, 1}, Surface::Metal);
        } else {
            // Stands the cylinder on its edge so the spin shows its faces.
            Quat face = Quat::angleAxis(90, {1, 0, 0});
            out.addShape(Primitive::Cylinder, p, at, face, {r * 1.3f, r * 0.07f, r * 1.3f}, {0.98f, 0.74f, 0.12f, 1},
                         Surface::Metal);
            // The inner disc is narrower but slightly thicker, so it shows on both faces: with r
            // at 0.6 the y sizes are 0.042 and 0.054.
            out.addShape(Primitive::Cylinder, p, at, face, {r * 0.85f, r * 0.09f, r * 0.85f}, {1.0f, 0.86f, 0.35f, 1},
                         Surface::Metal);
        }
        return true;
    }
    if (hasType(g, "OnFinished")) {
        // Posts either side of the road and a chequered banner over it.
        Vec3 size{10, 3, 3}, c{0, 1.5f, 0};
        if (auto* b = g.getComponent<BoxCollider>()) {
            size = b->size.scaled(pose.scale);
            c = b->center;
        }
        // Posts stand at the trigger's edges and rise at least 3.5: a trigger 3 tall gives 4.2,
        // one 2 tall gives 3.5.
        float hw = std::fabs(size.x) * 0.5f, h = std::max(3.5f, std::fabs(size.y) + 1.2f);
        // The foot of the gate is the underside of the trigger box: a centre at 1.5 and a height
        // of 3 give 0. The later offsets count up from there.
        Vec3 base{c.x, c.y * pose.scale.y - std::fabs(size.y) * 0.5f, c.z};
        WorldPose p = pose;
        p.scale = {1, 1, 1};
        Color post{0.92f, 0.92f, 0.95f, 1};
        out.addShape(Primitive::Cube, p, base + Vec3{-hw, h * 0.5f, 0}, {}, {0.35f, h, 0.35f}, post, Surface::Concrete);
        out.addShape(Primitive::Cube, p, base + Vec3{hw, h * 0.5f, 0}, {}, {0.35f, h, 0.35f}, post, Surface::Concrete);
        // Centred 0.45 below the post tops and 0.9 tall, so the upper edges line up; the extra
        // 0.35 of width reaches the posts' outer faces.
        out.addShape(Primitive::Cube, p, base + Vec3{0, h - 0.45f, 0}, {}, {hw * 2 + 0.35f, 0.9f, 0.12f},
                     {0.95f, 0.95f, 0.95f, 1}, Surface::Checker);
        // The finish line spans 0.01 to 0.05 above the foot, clear of the road surface so the two
        // do not flicker through each other.
        out.addShape(Primitive::Cube, p, base + Vec3{0, 0.03f, 0}, {}, {hw * 2, 0.04f, 1.0f}, {0.95f, 0.95f, 0.95f, 1},
                     Surface::Checker);
        return true;
    }
    // Markings from here on are flat and cast nothing; the loop over solid shapes turns casting on
    // for single props.
    out.casting = false;
    if (hasType(g, "ParkingController")) {
        // The bay's three volumes painted on the ground: the middle one bright.
        if (auto* b = g.getComponent<BoxCollider>()) {
            Vec3 size = b->size.scaled(pose.scale);
            bool middle = lookOf(g) == RenderLook::BayTarget;
            Vec3 at{b->center.x, b->center.y - std::fabs(size.y) * 0.5f + 0.02f, b->center.z};
            out.addShape(Primitive::Cube, pose, at, {}, {std::fabs(size.x), 0.03f, std::fabs(size.z)},
                         middle ? Color{0.2f, 0.9f, 0.35f, 0.75f} : Color{0.95f, 0.95f, 0.95f, 0.35f}, Surface::Unlit);
        }
        return true;
    }
    if (g.compareTag("SavePoint")) {
        if (auto* b = g.getComponent<BoxCollider>()) {
            Vec3 size = b->size.scaled(pose.scale);
            Vec3 at{b->center.x, b->center.y - std::fabs(size.y) * 0.5f + 0.02f, b->center.z};
            // As wide as the trigger, but with a fixed depth of 0.6 however long the trigger is
            // along the road.
            out.addShape(Primitive::Cube, pose, at, {}, {std::fabs(size.x), 0.03f, 0.6f}, {0.2f, 0.75f, 1.0f, 0.7f},
                         Surface::Unlit);
        }
        return true;
    }

    // Solid shapes.
    bool any = false;
    for (const auto& comp : g.components()) {
        auto* col = dynamic_cast<Collider*>(comp.get());
        // Triggers and disabled colliders are skipped without setting the flag, so a turntable or
        // stage that has nothing but those still gets its discs below.
        if (!col || !col->enabled || col->isDestroying() || col->isTrigger) continue;
        any = true;
        const RenderLook look = lookOf(g);
        Color c{0.62f, 0.62f, 0.64f, 1};
        Surface s = Surface::Concrete;
        // The first match wins: a Road or Jump hint comes before the SimpleAI script, which comes
        // before a Barrier hint, and the Obstacle tag comes last. A mover hinted as a barrier is
        // therefore orange, and a box with none of these stays grey concrete.
        if (dynamic_cast<BoxCollider*>(col)) {
            if (look == RenderLook::Road) {
                c = {0.25f, 0.26f, 0.28f, 1};
                s = Surface::Road;
            } else if (look == RenderLook::Jump) {
                c = {0.98f, 0.80f, 0.12f, 1};
                s = Surface::Stripes;
            } else if (hasType(g, "SimpleAI")) {
                c = {0.95f, 0.35f, 0.10f, 1};
                s = Surface::Stripes;
            } else if (look == RenderLook::Barrier) {
                c = {0.85f, 0.15f, 0.12f, 1};
                s = Surface::Stripes;
            } else if (g.compareTag("Obstacle")) {
                c = {0.74f, 0.48f, 0.24f, 1};
                s = Surface::Crate;
            }
        } else if (dynamic_cast<CapsuleCollider*>(col)) {
            c = {0.22f, 0.22f, 0.25f, 1};  // rollers and tyres lying on the road
            s = Surface::Metal;
        }
        out.casting = s != Surface::Road && s != Surface::Concrete;  // props, not the road and its kerbs
        addColliderShape(*col, pose, c, s, out);
        // The flag lives in the shared draw list, so it is cleared straight after the shape and
        // does not carry over to what is added next.
        out.casting = false;
        // Crates and movers also get a blob shadow, of a fixed radius whatever their size. It is
        // added per solid collider, so a crate made of two boxes has two.
        if (s == Surface::Crate || hasType(g, "SimpleAI")) {
            ShadowCaster sc;
            sc.center = pose.position;
            sc.radiusX = 1.1f;
            sc.radiusZ = 1.1f;
            sc.tree = &g;
            out.casters.push_back(sc);
        }
    }
    if (!any && lookOf(g) == RenderLook::Turntable) {
        // The showroom's turntable under the vehicle on show (a scene may give one of its own).
        WorldPose p = pose;
        p.scale = {1, 1, 1};
        // Turns at 6 degrees a second, one round a minute, and ignores the object's own rotation.
        // The disc sizes are fixed, since the scale is dropped.
        p.rotation = Quat::angleAxis(static_cast<float>(std::fmod(time_ * 6.0, 360.0)), {0, 1, 0});
        out.addShape(Primitive::Cylinder, p, {0, -0.06f, 0}, {}, {7.0f, 0.06f, 7.0f}, {0.36f, 0.38f, 0.46f, 1}, Surface::Metal);
        // Each further disc is narrower and sits a little higher, so the one beneath remains
        // visible as a ring: 7.0, 5.6, then 5.3 across.
        out.addShape(Primitive::Cylinder, p, {0, 0.002f, 0}, {}, {5.6f, 0.004f, 5.6f}, {0.62f, 0.65f, 0.76f, 1}, Surface::Metal);
        out.addShape(Primitive::Cylinder, p, {0, 0.006f, 0}, {}, {5.3f, 0.004f, 5.3f}, {0.44f, 0.46f, 0.56f, 1}, Surface::Metal);
    }
    if (!any && lookOf(g) == RenderLook::Stage) {
        // The showroom's turntable, as big as the stage object is scaled.
        WorldPose p = pose;
        p.scale = {1, 1, 1};
        // The scale serves as the size in world units: a stage scaled (8, 0.2, 8) has a base 8
        // across and a first inlay 6.4 across at height 0.105. The 0.02 floor keeps a stage with
        // no vertical scale from vanishing.
        Vec3 s = pose.scale;
        out.addShape(Primitive::Cylinder, p, {}, {}, {std::fabs(s.x), std::max(0.02f, std::fabs(s.y) * 0.5f), std::fabs(s.z)},
                     {0.16f, 0.17f, 0.22f, 1}, Surface::Metal);
        out.addShape(Primitive::Cylinder, p, {0, std::fabs(s.y) * 0.5f + 0.005f, 0}, {},
                     {std::fabs(s.x) * 0.8f, 0.006f, std::fabs(s.z) * 0.8f}, {0.30f, 0.32f, 0.40f, 1}, Surface::Metal);
        out.addShape(Primitive::Cylinder, p, {0, std::fabs(s.y) * 0.5f + 0.01f, 0}, {},
                     {std::fabs(s.x) * 0.74f, 0.006f, std::fabs(s.z) * 0.74f}, {0.20f, 0.21f, 0.27f, 1}, Surface::Metal);
    }
    return true;
}

void DesktopLook::drawWheel(GameObject& g, const WorldPose& pose, WorldDrawList& out, float radius, bool bike) {
    (void)g;
    float width = bike ? 0.14f : 0.3f;
    float d = radius * 2;
    WorldPose p = pose;
    p.scale = {1, 1, 1};
    // Lays the cylinder along the wheel's x axis, its axle. The pose's rotation stays in p, so the
    // wheel steers and spins with its object.
    Quat sideways = Quat::angleAxis(90, {0, 0, 1});
    // Tyre with its tread, a darker sidewall, the rim, spokes that show it turning, the hub.
    out.addShape(Primitive::Cylinder, p, {}, sideways, {d, width * 0.5f, d}, {0.07f, 0.07f, 0.08f, 1});
    // Each layer is smaller across but reaches further out sideways, so it shows as a ring on both
    // sides. For a car the y sizes run 0.15, 0.156, 0.16, 0.163 and 0.18 for the hub; putting two
    // on the same value would make them flicker.
    out.addShape(Primitive::Cylinder, p, {}, sideways, {d * 0.84f, width * 0.5f + 0.006f, d * 0.84f}, {0.12f, 0.12f, 0.13f, 1});
    Color rim = bike ? Color{0.55f, 0.57f, 0.62f, 1} : Color{0.74f, 0.76f, 0.80f, 1};
    float rimD = bike ? d * 0.74f : d * 0.62f;
    out.addShape(Primitive::Cylinder, p, {}, sideways, {rimD, width * 0.5f + 0.01f, rimD}, rim, Surface::Metal);
    out.addShape(Primitive::Cylinder, p, {}, sideways, {rimD * 0.82f, width * 0.5f + 0.013f, rimD * 0.82f},
                 {0.16f, 0.16f, 0.18f, 1});
    const int spokes = bike ? 6 : 5;
    for (int i = 0; i < spokes; ++i) {
        // Spreads the spokes evenly about the axle, 72 degrees apart for a car and 60 for a bike.
        // Each runs from 0.01 to 0.43 of the rim's diameter, past the dark inner disc's edge at
        // 0.41 and into the rim.
        Quat turn = Quat::angleAxis(360.0f * static_cast<float>(i) / static_cast<float>(spokes), {1, 0, 0});
        out.addShape(Primitive::Cube, p, turn * Vec3{0, rimD * 0.22f, 0}, turn,
                     {width + 0.03f, rimD * 0.42f, bike ? d * 0.025f : d * 0.07f}, rim, Surface::Metal);
    }
    out.addShape(Primitive::Cylinder, p, {}, sideways, {d * 0.16f, width * 0.5f + 0.03f, d * 0.16f}, {0.3f, 0.31f, 0.34f, 1},
                 Surface::Metal);
}

void DesktopLook::drawCar(GameObject& g, const WorldPose& pose, WorldDrawList& out, bool retro) {
    Vec3 c{0, 0.8f, 0};
    Vec3 size{1.8f, 0.8f, 4.0f};
    // Without a body box the default centre and size stand, because bodyBox leaves c untouched
    // when it finds none.
    if (const BoxCollider* b = bodyBox(g, c)) size = b->size;
    WorldPose p = pose;
    Vec3 sc{std::fabs(pose.scale.x), std::fabs(pose.scale.y), std::fabs(pose.scale.z)};
    size = size.scaled(sc);
    c = c.scaled(sc);
    // Size and centre have just been scaled, so the pose must carry no scale of its own.
    p.scale = {1, 1, 1};
    Color body = paint(paintOf(g), retro);
    float W = size.x, H = size.y, L = size.z;
    float bottom = c.y - H * 0.5f;
    Color glass{0.10f, 0.14f, 0.22f, 1};
    // Lower body and bonnet.
    out.addShape(Primitive::Cube, p, {c.x, bottom + H * 0.34f, c.z}, {}, {W, H * 0.62f, L}, body);
    // Cabin in the body colour with its windows set in: glass boxes a little wider (side windows)
    // and a little longer (windscreen and rear window) than the cabin.
    float cabinH = H * 0.55f;
    // The cabin starts where the lower body ends, at 0.65 of the height. With the default box the
    // bottom is 0.4, the lower body ends at 0.92 and the cabin runs from there to 1.36, above the
    // collider's top at 1.2.
    float cabinY = bottom + H * 0.65f + cabinH * 0.5f;
    float cabinZ = c.z - L * 0.08f;
    out.addShape(Primitive::Cube, p, {c.x, cabinY, cabinZ}, {}, {W * 0.82f, cabinH, L * 0.45f}, body);
    out.addShape(Primitive::Cube, p, {c.x, cabinY + cabinH * 0.08f, cabinZ}, {}, {W * 0.835f, cabinH * 0.62f, L * 0.37f}, glass,
                 Surface::Glass);
    out.addShape(Primitive::Cube, p, {c.x, cabinY + cabinH * 0.08f, cabinZ}, {}, {W * 0.72f, cabinH * 0.62f, L * 0.455f}, glass,
                 Surface::Glass);
    // Lights.
    float lightY = bottom + H * 0.45f;
    for (float sx : {-1.0f, 1.0f}) {
        out.addShape(Primitive::Cube, p, {c.x + sx * W * 0.33f, lightY, c.z + L * 0.5f + 0.01f}, {}, {W * 0.2f, H * 0.14f, 0.04f},
                     {1.0f, 0.96f, 0.75f, 1}, Surface::Unlit);
        out.addShape(Primitive::Cube, p, {c.x + sx * W * 0.35f, lightY, c.z - L * 0.5f - 0.01f}, {}, {W * 0.18f, H * 0.12f, 0.04f},
                     {0.9f, 0.08f, 0.06f, 1}, Surface::Unlit);
    }
    // Headlamp glass over the lamps, a grille between them, mirrors at the windscreen's foot, an
    // exhaust under the back.
    for (float sx : {-1.0f, 1.0f}) {
        // The glass reaches 0.035 beyond the nose and the lamp 0.03, so the pane covers the lamp
        // by a hair. The front of the car is towards +z.
        out.addShape(Primitive::Cube, p, {c.x + sx * W * 0.33f, lightY, c.z + L * 0.5f + 0.025f}, {}, {W * 0.22f, H * 0.16f, 0.02f},
                     {0.55f, 0.58f, 0.62f, 1}, Surface::Glass);
        out.addShape(Primitive::Cube, p, {c.x + sx * W * 0.45f, cabinY - cabinH * 0.15f, cabinZ + L * 0.2f}, {},
                     {0.09f, 0.1f, 0.16f}, body);
    }
    out.addShape(Primitive::Cube, p, {c.x, lightY - H * 0.02f, c.z + L * 0.5f + 0.012f}, {}, {W * 0.36f, H * 0.12f, 0.03f},
                 {0.06f, 0.06f, 0.07f, 1}, Surface::Metal);
    Quat along = Quat::angleAxis(90, {1, 0, 0});
    out.addShape(Primitive::Cylinder, p, {c.x - W * 0.3f, bottom + H * 0.1f, c.z - L * 0.5f - 0.02f}, along, {0.09f, 0.08f, 0.09f},
                 {0.6f, 0.6f, 0.62f, 1}, Surface::Metal);
    if (retro) {
        Color chrome{0.85f, 0.86f, 0.9f, 1};
        out.addShape(Primitive::Cube, p, {c.x, bottom + H * 0.1f, c.z + L * 0.5f + 0.06f}, {}, {W * 1.02f, H * 0.12f, 0.12f},
                     chrome, Surface::Metal);
        out.addShape(Primitive::Cube, p, {c.x, bottom + H * 0.1f, c.z - L * 0.5f - 0.06f}, {}, {W * 1.02f, H * 0.12f, 0.12f},
                     chrome, Surface::Metal);
        out.addShape(Primitive::Cube, p, {c.x, bottom + H * 0.4f, c.z}, {}, {W * 1.01f, H * 0.05f, L * 0.9f}, chrome,
                     Surface::Metal);
    } else {
        // Rally stripes over the bonnet and roof, race numbers on the doors, a rear wing.
        Color stripe = body.r + body.g + body.b > 2.2f ? Color{0.12f, 0.2f, 0.6f, 1} : Color{0.96f, 0.96f, 0.96f, 1};
        // Centred just above the lower body's top edge at 0.65 of the height, so the stripe stands
        // proud of the bonnet.
        out.addShape(Primitive::Cube, p, {c.x, bottom + H * 0.655f, c.z + L * 0.3f}, {}, {W * 0.22f, 0.02f, L * 0.42f}, stripe);
        out.addShape(Primitive::Cube, p, {c.x, cabinY + cabinH * 0.5f + 0.01f, cabinZ}, {}, {W * 0.22f, 0.02f, L * 0.4f}, stripe);
        Quat side = Quat::angleAxis(90, {0, 0, 1});
        for (float sx : {-1.0f, 1.0f})
            out.addShape(Primitive::Cylinder, p, {c.x + sx * W * 0.5f, bottom + H * 0.36f, c.z}, side, {H * 0.42f, 0.012f, H * 0.42f},
                         {0.97f, 0.97f, 0.97f, 1}, Surface::Unlit);
        out.addShape(Primitive::Cube, p, {c.x, bottom + H * 1.05f, c.z - L * 0.46f}, {}, {W * 0.95f, 0.05f, L * 0.1f},
                     scaleRgb(body, 0.6f));
        for (float sx : {-1.0f, 1.0f})
            out.addShape(Primitive::Cube, p, {c.x + sx * W * 0.35f, bottom + H * 0.85f, c.z - L * 0.46f}, {},
                         {0.05f, H * 0.35f, 0.05f}, {0.1f, 0.1f, 0.1f, 1});
    }
    ShadowCaster s;
    // The body's sideways and lengthwise offset turns with the car, while the height stays that of
    // the car's origin. finishWorld starts its ray and measures the height above ground from this
    // point.
    s.center = pose.position + pose.rotation * Vec3{c.x, 0, c.z};
    // Wider than the body, whose half width is 0.5 W: a car 1.8 by 4 gets radii of 1.35 and 2.4.
    s.radiusX = W * 0.75f;
    s.radiusZ = L * 0.6f;
    s.yawDegrees = pose.rotation.eulerAngles().y;
    s.tree = &g;
    restOnOrigin(g, pose, s);
    out.casters.push_back(s);
}

void DesktopLook::drawBike(GameObject& g, const WorldPose& pose, WorldDrawList& out) {
    Vec3 c{0, 0.87f, 0};
    Vec3 size{0.4f, 0.7f, 1.7f};
    if (const BoxCollider* b = bodyBox(g, c)) size = b->size;
    WorldPose p = pose;
    p.scale = {1, 1, 1};
    Color body = paint(paintOf(g) + 1, false);
    // The collider supplies the length, the underside and the lengthwise centre; widths and part
    // heights are fixed numbers. With the defaults the underside is at 0.52 and the tank's centre
    // at 1.07.
    float L = size.z, bottom = c.y - size.y * 0.5f;
    Color dark{0.1f, 0.1f, 0.12f, 1}, metal{0.7f, 0.72f, 0.76f, 1};
    out.addShape(Primitive::Cube, p, {0, bottom + 0.55f, c.z + L * 0.12f}, {}, {0.34f, 0.26f, L * 0.32f}, body);       // tank
    out.addShape(Primitive::Cube, p, {0, bottom + 0.58f, c.z - L * 0.2f}, {}, {0.28f, 0.1f, L * 0.34f}, dark);        // seat
    out.addShape(Primitive::Cube, p, {0, bottom + 0.22f, c.z}, {}, {0.3f, 0.3f, L * 0.26f}, metal, Surface::Metal);  // engine
    out.addShape(Primitive::Cube, p, {0, bottom + 0.45f, c.z - L * 0.36f}, {}, {0.2f, 0.16f, L * 0.24f}, body);        // tail
    Quat rake = Quat::angleAxis(-22, {1, 0, 0});
    out.addShape(Primitive::Cube, p, {0, bottom + 0.35f, c.z + L * 0.38f}, rake, {0.12f, 0.8f, 0.08f}, metal, Surface::Metal);
    out.addShape(Primitive::Cube, p, {0, bottom + 0.78f, c.z + L * 0.32f}, {}, {0.7f, 0.05f, 0.05f}, dark);            // bars
    out.addShape(Primitive::Cube, p, {0, bottom + 0.62f, c.z + L * 0.42f}, {}, {0.3f, 0.3f, 0.12f}, body);             // fairing
    out.addShape(Primitive::Cube, p, {0, bottom + 0.62f, c.z + L * 0.49f}, {}, {0.14f, 0.1f, 0.03f}, {1.0f, 0.96f, 0.75f, 1},
                 Surface::Unlit);
    ShadowCaster s;
    s.center = pose.position;
    // The width is fixed because a bike's shadow hardly depends on its box; the length follows it.
    s.radiusX = 0.5f;
    s.radiusZ = L * 0.65f;
    s.yawDegrees = pose.rotation.eulerAngles().y;
    s.tree = &g;
    restOnOrigin(g, pose, s);
    out.casters.push_back(s);
}

void DesktopLook::drawRider(GameObject& g, const WorldPose& pose, WorldDrawList& out, Color helmet,
                            const kits::BikeController* bike) {
    // The rider leans into the steering, tucks in under throttle, sits back on the brakes and
    // stands on the pegs in the air, easing from one pose to the next.
    Lean& lean = leans_[keyOf(g)];
    // These are the targets to ease towards. With no bike, or a crashed one, they stay zero and
    // the rider settles into the neutral seated pose.
    float side = 0, forward = 0, stand = 0;
    if (bike && !bike->crashed) {
        side = std::clamp(bike->steerInput, -1.0f, 1.0f);
        // Ranges from -1 at full brake to 0.7 at full throttle; both together give -0.3, so
        // braking wins.
        forward = std::clamp(bike->throttleInput, 0.0f, 1.0f) * 0.7f - std::clamp(bike->brakeInput, 0.0f, 1.0f);
        stand = bike->grounded ? 0.0f : 1.0f;
    }
    // Closes a share of the remaining gap that depends on elapsed time, so the easing looks the
    // same at different frame rates. At 60 frames a second k is about 0.12; the 0.1 s cap holds it
    // to about 0.55 after a stall.
    float k = 1.0f - std::exp(-static_cast<float>(std::min(dt_, 0.1)) * 8.0f);
    lean.side += (side - lean.side) * k;
    lean.forward += (forward - lean.forward) * k;
    lean.stand += (stand - lean.stand) * k;
    if (leans_.size() > 64) leans_.clear();

    WorldPose p = pose;
    p.scale = {1, 1, 1};
    Color suit{0.15f, 0.17f, 0.22f, 1}, boots{0.08f, 0.08f, 0.09f, 1};
    // A box from one joint to the next.
    auto limb = [&](Vec3 from, Vec3 to, float thickness, Color c) {
        Vec3 d = to - from;
        // Joints that coincide give no direction to turn towards, so nothing is drawn.
        if (d.length() < 1e-4f) return;
        out.addShape(Primitive::Cube, p, (from + to) * 0.5f, Quat::lookRotation(d), {thickness, thickness, d.length()}, c);
    };
    // Seated, leaning over the tank, hands on the bars, feet on the pegs.
    Vec3 hip{lean.side * 0.05f, -0.2f + lean.stand * 0.16f, -0.02f + lean.stand * 0.06f};
    Vec3 neck{lean.side * 0.16f, 0.33f - lean.forward * 0.07f + lean.stand * 0.08f, 0.24f + lean.forward * 0.08f};
    limb(hip, neck, 0.34f, suit);
    Vec3 head = neck + Vec3{lean.side * 0.03f, 0.13f, 0.08f};
    out.addShape(Primitive::Sphere, p, head, {}, {0.3f, 0.3f, 0.3f}, helmet, Surface::Metal);
    out.addShape(Primitive::Cube, p, head + Vec3{0, -0.01f, 0.13f}, {}, {0.2f, 0.08f, 0.05f}, {0.1f, 0.1f, 0.14f, 1}, Surface::Glass);
    for (float sx : {-1.0f, 1.0f}) {
        // Hands, and the feet below, do not depend on the lean. They stay on the bars and pegs
        // while the body moves, and the elbows and knees take up the difference.
        Vec3 shoulder = neck + Vec3{sx * 0.19f, -0.05f, -0.02f}, hand{sx * 0.3f, -0.02f, 0.62f};
        // The midpoint is pushed outwards and down a little, so the arm has a bend instead of
        // being one straight bar.
        Vec3 elbow = (shoulder + hand) * 0.5f + Vec3{sx * 0.06f, -0.04f, 0};
        limb(shoulder, elbow, 0.09f, suit);
        limb(elbow, hand, 0.08f, suit);
        Vec3 hipSide = hip + Vec3{sx * 0.12f, 0, 0.02f}, foot{sx * 0.17f, -0.72f, 0.22f};
        // The knee pushes out on the side the rider leans to.
        float out_ = sx * lean.side > 0 ? sx * lean.side * 0.12f : 0.0f;
        // With a full lean to +x the knee on that side moves out from 0.17 to 0.29, while the
        // other stays at -0.17.
        Vec3 knee = Vec3{sx * (0.17f + out_), -0.22f + lean.stand * 0.06f, 0.36f - lean.stand * 0.06f};
        limb(hipSide, knee, 0.13f, suit);
        limb(knee, foot, 0.11f, suit);
        out.addShape(Primitive::Cube, p, foot + Vec3{0, -0.02f, 0.05f}, {}, {0.11f, 0.08f, 0.2f}, boots);
    }
}

// Run after look() has visited the objects: it uses the casters, the fall zone and the scenery
// height gathered there.
void DesktopLook::finishWorld(WorldDrawList& out, Vec3 cameraPosition) {
    for (const ShadowCaster& c : out.casters) {
        RaycastHit hit;
        BlobShadow s;
        // The ray starts 1.5 above the caster, so an origin level with the ground or slightly
        // under it still finds the surface. With a length of 12 it reaches 10.5 below the caster.
        if (Physics::raycast(c.center + Vec3{0, 1.5f, 0}, {0, -1, 0}, hit, 12.0f, false, nullptr, c.tree)) {
            s.position = hit.point;
            s.normal = hit.normal;
        } else if (c.hasRestingGround) {
            s.position = {c.center.x, c.restingGround.y, c.center.z};
        } else {
            // Nothing beneath and no resting ground, as over a gap in the road, means no shadow.
            continue;
        }
        s.radiusX = c.radiusX;
        s.radiusZ = c.radiusZ;
        s.yawDegrees = c.yawDegrees;
        float height = std::max(0.0f, c.center.y - hit.point.y);
        // Fades with the height above the point hit: 0.5 on the ground, 0.25 at 4 units, nothing
        // from 8. Shadows too faint to see are dropped on the next line.
        s.strength = 0.5f * std::clamp(1.0f - height / 8.0f, 0.0f, 1.0f);
        if (s.strength > 0.02f) out.shadows.push_back(s);
    }
    // Needs both a LevelRoute and a fall zone; the limit of 1e8 rejects the starting value of 1e9
    // left when no zone was met. In the menus no land is drawn.
    if (levelActive_ && lowestGround_ < 1e8f) {
        // Far below the roads, the land the level floats over.
        DrawItem it;
        it.mesh = Primitive::Plane;
        // It follows the camera, so it always reaches the horizon.
        Vec3 at{cameraPosition.x, hasScenery_ ? sceneryGround_ : lowestGround_ - 4, cameraPosition.z};
        it.model = Mat4::trs(at, {}, {400, 1, 400});
        it.color = groundTint_;
        it.surface = Surface::Ground;
        it.patternSize = {4000, 1, 4000};
        it.background = true;
        out.items.push_back(it);
    }
}

// ---- UI ---------------------------------------------------------------------------------------

float DesktopLook::alphaOf(const GameObject& g) {
    const Animator* a = g.getComponent<Animator>();
    // Objects without an enabled Fade animator are fully opaque.
    if (!a || a->controller != "Fade" || !a->enabled) return 1;
    Fade& f = fades_[keyOf(g)];
    float target = a->GetBool("In") ? 1.0f : 0.0f;
    // The first sight of an object takes its target directly, so a panel that is already open does
    // not fade in. The same happens after driveAnimators has emptied the map.
    if (!f.seen) {
        f.seen = true;
        f.value = target;
    }
    // A full fade takes 0.35 s. The value advances on every call, using the step stored by
    // driveAnimators, so this expects one call per object per frame.
    float step = static_cast<float>(std::min(dt_, 0.1)) / 0.35f;
    f.value = target > f.value ? std::min(target, f.value + step) : std::max(target, f.value - step);
    return f.value;
}

UiShape DesktopLook::shapeOf(const GameObject& g, const Image& img, bool isButton) {
    // Tested before the hint: a filled image, such as a progress bar, keeps its straight edges
    // whatever look it carries.
    if (img.type == ImageType::Filled) return UiShape::Box;
    // A button keeps its rounded face whatever it shows; only a star is drawn as one on it too.
    switch (lookOf(g)) {
        case RenderLook::Star: return UiShape::Star;
        case RenderLook::Padlock: return isButton ? UiShape::Rounded : UiShape::Padlock;
        case RenderLook::Round: return isButton ? UiShape::Rounded : UiShape::Circle;
        case RenderLook::ArrowLeft: return isButton ? UiShape::Rounded : UiShape::ArrowLeft;
        case RenderLook::ArrowRight: return isButton ? UiShape::Rounded : UiShape::ArrowRight;
        default: break;
    }
    if (isButton) return UiShape::Rounded;
    // Full-screen backdrops stay square; panels get rounded corners.
    if (const RectTransform* rt = g.getComponent<RectTransform>()) {
        Rect r = rt->worldRectOnCanvas();
        // Either side is enough, so a strip 1920 wide and 100 tall is square-cornered too. Of the
        // rest, 300 by 60 is rounded, while 300 by 20 is too thin for corners and falls through to
        // a plain box.
        if (r.width >= 1900 || r.height >= 1060) return UiShape::Box;
        if (r.width >= 80 && r.height >= 40) return UiShape::Rounded;
    }
    return UiShape::Box;
}

}  // namespace engine
