// Scene graph walk for the world renderer (see world_collector.h).
#include "engine/render/world_collector.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

namespace {

// Turns the live object tree into flat lists of draw items and shadow casters. The walk visits a
// parent before its children: a live MeshRenderer is drawn straight from its fields, and an object
// without one is handed to the look, whose answer decides whether the children are visited. Both
// paths append to the same WorldDrawList, and collectWorld() never clears it, so whoever reuses a
// list between frames has to clear it first. Collider shapes are rebuilt from one or more
// primitives, with the object's scale folded into their sizes beforehand.
Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float maxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

Quat axisRotation(int axis) {
    // Primitives are built along y; turn them onto x or z.
    if (axis == 0) return Quat::angleAxis(90, {0, 0, 1});
    if (axis == 2) return Quat::angleAxis(90, {1, 0, 0});
    return Quat::identity();
}

void walk(GameObject* g, WorldLook& look, WorldDrawList& out) {
    // Returning before the child loop hides the whole subtree of an inactive or dying object.
    if (!g->activeSelf() || g->isDestroying()) return;
    WorldPose pose{g->transform.position(), g->transform.rotation(), g->transform.lossyScale()};
    bool drawnByRenderer = false;
    for (const auto& c : g->components()) {
        auto* mr = dynamic_cast<MeshRenderer*>(c.get());
        if (!mr || !mr->enabled || mr->isDestroying()) continue;
        // Set before the mesh name is looked up: a renderer with an unknown mesh draws nothing but
        // still keeps the look from drawing the object.
        drawnByRenderer = true;
        Primitive p = Primitive::Cube;
        if (!primitiveFromName(mr->mesh, p)) continue;
        DrawItem it;
        it.mesh = p;
        // The renderer's own centre, rotation and size apply first, then the object's pose, so the
        // object's scale also stretches the renderer's offset.
        it.model = Mat4::trs(pose.position, pose.rotation, pose.scale) *
                   Mat4::trs(mr->center, Quat::euler(mr->rotation), mr->size);
        it.color = mr->color;
        it.surface = mr->surface;
        // Absolute, so a mirrored object keeps a positive pattern: size 2 under scale -3 gives 6.
        it.patternSize = absVec(mr->size.scaled(pose.scale));
        it.castShadow = mr->castShadow;
        out.items.push_back(it);
        // An alpha of 0.5 or less gets no blob caster, though the draw item keeps its castShadow
        // flag.
        if (mr->castShadow && mr->color.a > 0.5f) {
            ShadowCaster s;
            s.center = it.model.transformPoint({0, 0, 0});
            // A little more than half the width: 2 wide gives 1.2, while 0.1 wide would give 0.06
            // and is raised to 0.2.
            s.radiusX = std::max(0.2f, it.patternSize.x * 0.6f);
            s.radiusZ = std::max(0.2f, it.patternSize.z * 0.6f);
            s.yawDegrees = pose.rotation.eulerAngles().y;
            s.tree = g;
            out.casters.push_back(s);
        }
    }
    bool descend = true;
    if (!drawnByRenderer) descend = look.look(*g, pose, out);
    if (!descend) return;
    for (const auto& ch : g->children()) walk(ch.get(), look, out);
}

}  // namespace

void WorldDrawList::addShape(Primitive p, const WorldPose& pose, Vec3 center, Quat localRotation, Vec3 size, Color c,
                             Surface s) {
    DrawItem it;
    it.mesh = p;
    Vec3 offset = center.scaled(pose.scale);
    // The pose goes in with unit scale because size already includes the object's scale; only the
    // offset was scaled above.
    it.model = Mat4::trs(pose.position, pose.rotation, {1, 1, 1}) * Mat4::trs(offset, localRotation, size);
    it.color = c;
    it.surface = s;
    it.patternSize = absVec(size);
    // These meshes are 2 high, so size.y is half the real height: 1.5 here means a pattern height
    // of 3.
    if (p == Primitive::Cylinder || p == Primitive::Capsule) it.patternSize.y *= 2;
    // Taken from the list's current flag, so casting must be set before the shape is added.
    it.castShadow = casting;
    items.push_back(it);
}

bool WorldLook::look(GameObject& g, const WorldPose& pose, WorldDrawList& out) {
    for (const auto& c : g.components()) {
        auto* col = dynamic_cast<Collider*>(c.get());
        if (!col || !col->enabled || col->isTrigger || col->isDestroying()) continue;
        addColliderShape(*col, pose, {0.7f, 0.7f, 0.72f, 1}, Surface::Lit, out);
    }
    return true;
}

void addColliderShape(const Collider& col, const WorldPose& pose, Color c, Surface s, WorldDrawList& out) {
    ShapeDesc d = col.shapeDesc();
    Vec3 sc = absVec(pose.scale);
    switch (d.kind) {
        case ShapeKind::Box: out.addShape(Primitive::Cube, pose, col.center, {}, d.size.scaled(sc), c, s); break;
        case ShapeKind::Sphere: {
            // A sphere stays round under uneven scale by using the largest axis: radius 0.5 under
            // scale (1, 2, 3) gives a diameter of 3.
            float r = d.radius * maxOf(sc) * 2;
            out.addShape(Primitive::Sphere, pose, col.center, {}, {r, r, r}, c, s);
            break;
        }
        case ShapeKind::Capsule: {
            int a = d.axis;
            float axisScale = a == 0 ? sc.x : a == 2 ? sc.z : sc.y;
            float other = a == 0 ? std::max(sc.y, sc.z) : a == 2 ? std::max(sc.x, sc.y) : std::max(sc.x, sc.z);
            float r = d.radius * other;
            // Never shorter than its two caps, so the middle cannot go negative. Radius 0.5 and
            // height 2 along y under scale (1, 2, 1) give r 0.5, h 4 and a middle of 3, with the
            // cap spheres 1.5 either side of the centre.
            float h = std::max(2 * r, d.height * axisScale);
            // The capsule mesh is radius 0.5 with a 1-long middle: stretch only that middle.
            Quat rot = axisRotation(a);
            float mid = h - 2 * r;
            Vec3 axisDir = rot * Vec3{0, 1, 0};
            Vec3 off = col.center.scaled(sc);
            WorldPose p2 = pose;
            // The offset is already scaled; leaving the scale in would make addShape() apply it
            // twice.
            p2.scale = {1, 1, 1};
            out.addShape(Primitive::Cylinder, p2, off, rot, {2 * r, mid * 0.5f, 2 * r}, c, s);
            out.addShape(Primitive::Sphere, p2, off + axisDir * (mid * 0.5f), rot, {2 * r, 2 * r, 2 * r}, c, s);
            out.addShape(Primitive::Sphere, p2, off - axisDir * (mid * 0.5f), rot, {2 * r, 2 * r, 2 * r}, c, s);
            break;
        }
        case ShapeKind::Cylinder:
            {
            Vec3 sz = d.size.scaled(sc);
            // The mesh is 2 high: half the height along its axis.
            if (d.axis == 0) sz.x *= 0.5f;
            else if (d.axis == 2) sz.z *= 0.5f;
            else sz.y *= 0.5f;
            // The mesh's length runs along its y, so the halved axis length moves there before the
            // rotation turns it back. Size (6, 2, 2) on axis 0 becomes (3, 2, 2), then (2, 3, 2).
            Vec3 meshSize = d.axis == 0 ? Vec3{sz.y, sz.x, sz.z} : d.axis == 2 ? Vec3{sz.x, sz.z, sz.y} : sz;
            out.addShape(Primitive::Cylinder, pose, col.center, axisRotation(d.axis), meshSize, c, s);
        }
            break;
        case ShapeKind::ConvexHull:
        case ShapeKind::TriangleMesh: {
            Primitive p = Primitive::Cube;
            // Assigned again on failure, so the fallback does not depend on what the lookup left
            // in p.
            if (!primitiveFromName(d.mesh, p)) p = Primitive::Cube;
            out.addShape(p, pose, col.center, {}, sc, c, s);
            break;
        }
    }
}

void collectWorld(Engine& e, WorldLook* look, WorldDrawList& out) {
    static WorldLook plain;
    WorldLook& l = look ? *look : plain;
    l.beginFrame(e);
    for (const auto& root : e.roots()) walk(root.get(), l, out);
}

}  // namespace engine
