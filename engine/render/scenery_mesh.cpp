// The scenery mesh (see scenery_mesh.h).
#include "engine/render/scenery_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace engine {

namespace {

// Turns a list of scenery items into one coloured triangle mesh in world space, and a mood into
// sun, fog and ground settings. For each item buildSceneryMesh sets the patch and size class on a
// Builder, then addItem shapes the item from lathes and boxes; vertices go straight into the mesh,
// while indices gather in a map keyed by patch, size class and surface. Only after the last item
// are those lists joined into the index buffer, one part with its bounding sphere for each key.
// Shape variation comes from hashes, so the same input gives the same mesh.
struct Ring {
    float radius, height;  // in units of the item's half width and its height
};

// Mixes two numbers into 32 well-spread bits with wrapping unsigned arithmetic. It keeps no state,
// so a caller gets a new value only by changing a or b.
std::uint32_t mixHash(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca6bu;
    h ^= h >> 15;
    h *= 0xc2b2ae35u;
    h ^= h >> 13;
    return h;
}

// Maps the hash to -1 up to, but not including, 1. The shift keeps 24 bits, which a float holds
// exactly: 8388608 of 16777216 gives 0.5, and so 0.
float jitter(std::uint32_t a, std::uint32_t b) { return static_cast<float>(mixHash(a, b) >> 8) / 16777216.0f * 2.0f - 1.0f; }

// Collects the geometry of all items. It writes into the caller's mesh by reference, so that mesh
// must outlive it, and cell and small must be set before an item's shapes are added, because quad
// files triangles under them.
struct Builder {
    StaticMesh& mesh;
    Mat4 toWorld;
    Mat4 normalToWorld;  // rotation part only (items are scaled per axis in their own space)
    // By patch of land and surface: one draw each, and patches out of view are not drawn.
    // Small things (trees, rocks) go in patches of their own, which are left out in the distance.
    std::map<std::tuple<std::int64_t, bool, Surface>, std::vector<std::uint32_t>> triangles;
    bool small = false;
    Surface current = Surface::Lit;
    std::int64_t cell = 0;

    // Takes a point and normal in the scenery object's space. It also records the surface that the
    // next quad is filed under, so a shape's vertices must be added before its quads.
    void vertex(Vec3 p, Vec3 n, Color c, Surface s) {
        current = s;
        Vec3 w = toWorld.transformPoint(p);
        Vec3 wn = normalToWorld.transformDirection(n).normalized();
        mesh.vertices.push_back(TintedVertex::make(w, wn, c));
    }
    // Splits the quad along the diagonal a to c, so the corners must be given in order around its
    // edge.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        auto& t = triangles[{cell, small, current}];
        t.insert(t.end(), {a, b, c, a, c, d});
    }

    // A surface of revolution about the item's y axis: `rings` from the foot up; each band gets
    // its own vertices, so the low-poly facets read as facets. `rough` pushes vertices in and out.
    void lathe(Vec3 foot, Vec3 size, Quat rot, const std::vector<Ring>& rings, int sides, Color c, Surface s,
               std::uint32_t seed, float rough = 0) {
        const float rx = size.x * 0.5f, rz = size.z * 0.5f;
        auto point = [&](std::size_t ring, int side) {
            float a = static_cast<float>(side % sides) / static_cast<float>(sides) * 2.0f * Pi;
            float r = rings[ring].radius;
            // Roughness scales the radius, so 0.12 gives 0.88 to 1.12 times the ring's own. The
            // last ring is left alone, which keeps tips and trunk tops true. Taking side modulo
            // sides gives the closing column the same jitter as column 0, so the seam has no gap.
            // At rough 0 the seed has no effect.
            if (rough > 0 && r > 0 && ring + 1 < rings.size()) r *= 1.0f + rough * jitter(seed, static_cast<std::uint32_t>(ring * 97 + side % sides));
            return Vec3{std::cos(a) * r * rx, rings[ring].height * size.y, std::sin(a) * r * rz};
        };
        // Each band adds two vertices for each of sides + 1 columns. A hill with 5 rings and 12
        // sides has 4 bands of 26 vertices, 104 in all, and 4 * 12 * 6 = 288 indices.
        for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
            auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            for (int k = 0; k <= sides; ++k) {
                Vec3 p0 = point(i, k), p1 = point(i + 1, k);
                // Either ring may be a point (a tip or a flat bottom): take the way round from both.
                Vec3 side = (point(i, k + 1) - p0) + (point(i + 1, k + 1) - p1);
                // Adds the band's edges at both columns, so the normal is that of the facet from k
                // to k + 1 and not of a single edge.
                Vec3 up = (p1 - p0) + (point(i + 1, k + 1) - point(i, k + 1));
                Vec3 n = cross(up, side).normalized();
                Vec3 outward{p0.x, 0, p0.z};
                // Makes the normal face away from the axis. A flat top gives a dot product of 0
                // and keeps its sign.
                if (dot(n, outward) < 0 && outward.sqrLength() > 1e-8f) n = -n;
                // On the axis there is no outward direction to compare with, so there the normal
                // is turned to point up.
                if (outward.sqrLength() <= 1e-8f && n.y < 0) n = -n;
                vertex(foot + rot * p0, rot * n, c, s);
                vertex(foot + rot * p1, rot * n, c, s);
            }
            for (int k = 0; k < sides; ++k) {
                // Vertices alternate lower, upper, column by column. With 12 sides the last quad
                // starts at base + 22 and ends at base + 25, the closing column, so no index has
                // to wrap. Where a ring is a point, one of the quad's two triangles has no area.
                std::uint32_t a = base + static_cast<std::uint32_t>(k) * 2;
                quad(a, a + 2, a + 3, a + 1);
            }
        }
    }

    // Gives each face its own four vertices, 24 a box, so that the normals stay flat and the edges
    // sharp. The centre is in the object's space, while the size is measured before rot is
    // applied.
    void box(Vec3 center, Vec3 size, Quat rot, Color c, Surface s) {
        static const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vec3& n : normals) {
            // Picks an axis that is never parallel to the normal, so the cross product below
            // cannot be zero.
            Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
            Vec3 v = cross(n, u);
            auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            for (int k = 0; k < 4; ++k) {
                // Walks around the face: (-,-), (+,-), (+,+), (-,+), the order quad needs.
                float su = (k == 1 || k == 2) ? 0.5f : -0.5f, sv = k >= 2 ? 0.5f : -0.5f;
                Vec3 p = (n * 0.5f + u * su + v * sv).scaled(size);
                vertex(center + rot * p, rot * n, c, s);
            }
            quad(base, base + 1, base + 2, base + 3);
        }
    }
};

Color tone(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

// A rounded blob that stands on its foot: heights run from 0 to 1 and are not centred on 0, so a
// caller that wants it centred must lower it by half its height.
const std::vector<Ring>& sphereRings() {
    static const std::vector<Ring> r = {{0, 0}, {0.8f, 0.16f}, {1.0f, 0.45f}, {0.74f, 0.8f}, {0, 1}};
    return r;
}

// Adds one item's shapes in the scenery object's space; the Builder takes them to the world. The
// seed drives the shade and every irregularity, with small offsets to it where a second shape
// should differ from the first.
void addItem(Builder& b, const SceneryItem& it, std::uint32_t seed, SceneryMood mood) {
    const Quat rot = Quat::angleAxis(it.yaw, {0, 1, 0});
    const Vec3 foot = it.position, sz = it.size;
    // Between 0.76 and 1, so neighbours of one kind differ in brightness; a jitter of 0.5 gives
    // 0.94.
    const float shade = 0.88f + 0.12f * jitter(seed, 1);
    const bool snow = mood == SceneryMood::Snow, desert = mood == SceneryMood::Desert, dusk = mood == SceneryMood::Dusk;
    const Color leaf = dusk ? Color{0.26f, 0.36f, 0.14f, 1} : Color{0.24f, 0.44f, 0.15f, 1};
    const Color bark{0.42f, 0.30f, 0.20f, 1};
    const Color white{0.95f, 0.97f, 1.0f, 1};
    switch (it.kind) {
        case SceneryKind::Hill: {
            // A broad mound of the level's own ground.
            static const std::vector<Ring> r = {{1, 0}, {0.86f, 0.28f}, {0.6f, 0.62f}, {0.3f, 0.9f}, {0, 1}};
            b.lathe(foot, sz, rot, r, 12, tone(Color::white(), shade), Surface::Ground, seed, 0.12f);
            break;
        }
        case SceneryKind::Mountain: {
            static const std::vector<Ring> r = {{1, 0}, {0.7f, 0.3f}, {0.42f, 0.62f}, {0.16f, 0.9f}, {0, 1}};
            Color rock = desert ? Color{0.66f, 0.46f, 0.32f, 1} : Color{0.52f, 0.52f, 0.55f, 1};
            b.lathe(foot, sz, rot, r, 9, tone(rock, shade), Surface::Rock, seed, 0.22f);
            if (!desert) {
                // A snow cap over the top third (the whole upper half in the snow levels).
                float from = snow ? 0.5f : 0.68f;
                std::vector<Ring> cap = {{(1 - from) * 0.55f + 0.02f, from}, {0.1f, 0.92f}, {0, 1.005f}};
                b.lathe(foot, sz, rot, cap, 9, white, Surface::Lit, seed + 7, 0.15f);
            }
            break;
        }
        case SceneryKind::Mesa: {
            // The last two rings share height 1, which closes the mesa with a flat top.
            static const std::vector<Ring> r = {{1, 0}, {0.92f, 0.55f}, {0.86f, 0.97f}, {0.8f, 1}, {0, 1}};
            b.lathe(foot, sz, rot, r, 10, tone(Color{0.74f, 0.44f, 0.28f, 1}, shade), Surface::Rock, seed, 0.1f);
            break;
        }
        case SceneryKind::Tree: {
            static const std::vector<Ring> trunk = {{0.14f, 0}, {0.1f, 0.45f}};
            b.lathe(foot, sz, rot, trunk, 5, bark, Surface::Bark, seed);
            // The crown fills the height from 0.32 to 1, while the trunk reaches 0.45, so the
            // trunk's open end is hidden inside the leaves. For a 10 m tree that is 3.2 m and 4.5
            // m.
            Vec3 crown{sz.x, sz.y * 0.68f, sz.z};
            b.lathe(foot + Vec3{0, sz.y * 0.32f, 0}, crown, rot, sphereRings(), 6, tone(leaf, shade), Surface::Foliage, seed, 0.14f);
            break;
        }
        case SceneryKind::Pine: {
            static const std::vector<Ring> trunk = {{0.1f, 0}, {0.08f, 0.3f}};
            b.lathe(foot, sz, rot, trunk, 6, bark, Surface::Bark, seed);
            Color needles = tone(Color{0.12f, 0.30f, 0.17f, 1}, shade);
            static const std::vector<Ring> lower = {{1, 0.18f}, {0.55f, 0.62f}, {0, 0.66f}};
            static const std::vector<Ring> upper = {{0.7f, 0.5f}, {0, 1}};
            b.lathe(foot, sz, rot, lower, 7, needles, Surface::Foliage, seed, 0.1f);
            b.lathe(foot, sz, rot, upper, 7, needles, Surface::Foliage, seed + 3, 0.1f);
            if (snow) {
                // At height 0.8 the upper cone has radius 0.7 * 0.4 = 0.28 before roughness, so
                // 0.3 lays the snow just outside the needles.
                static const std::vector<Ring> tip = {{0.3f, 0.8f}, {0, 1.01f}};
                b.lathe(foot, sz, rot, tip, 8, white, Surface::Lit, seed + 5);
            }
            break;
        }
        case SceneryKind::Cactus: {
            Color green = tone(Color{0.28f, 0.48f, 0.24f, 1}, shade);
            static const std::vector<Ring> stem = {{0.3f, 0}, {0.3f, 0.9f}, {0.2f, 0.97f}, {0, 1}};
            b.lathe(foot, sz, rot, stem, 7, green, Surface::Foliage, seed);
            // Two arms, up-turned, at different heights.
            for (int side = -1; side <= 1; side += 2) {
                // The left arm sits near 0.4 of the height and the right near 0.55, each moved by
                // up to 0.05: about 1.6 m and 2.2 m on a 4 m cactus.
                float h = sz.y * (0.4f + 0.15f * static_cast<float>(side + 1) * 0.5f + 0.05f * jitter(seed, 9 + side));
                Vec3 out = rot * Vec3{static_cast<float>(side) * sz.x * 0.32f, h, 0};
                // Reaches from 0.14 to 0.5 of the width from the axis: from about the stem's side,
                // at 0.15, to the middle of the upright arm.
                b.box(foot + out, {sz.x * 0.36f, sz.x * 0.16f, sz.x * 0.16f}, rot, green, Surface::Foliage);
                Vec3 armSize{sz.x * 0.3f, sz.y * 0.32f, sz.z * 0.3f};
                b.lathe(foot + rot * Vec3{static_cast<float>(side) * sz.x * 0.5f, h, 0}, armSize, rot, stem, 6, green,
                        Surface::Foliage, seed + 11);
            }
            break;
        }
        case SceneryKind::Bush:
            b.lathe(foot, sz, rot, sphereRings(), 7, tone(desert ? Color{0.45f, 0.42f, 0.22f, 1} : leaf, shade * 0.9f),
                    Surface::Foliage, seed, 0.2f);
            break;
        case SceneryKind::Rock: {
            Color c = desert ? Color{0.64f, 0.48f, 0.34f, 1} : Color{0.50f, 0.49f, 0.47f, 1};
            static const std::vector<Ring> r = {{0.9f, 0}, {1, 0.3f}, {0.75f, 0.75f}, {0.3f, 0.95f}, {0, 1}};
            // Sinks the rock by 15% of its height, so its base is not left standing on the
            // surface: a 2 m rock starts 0.3 m down.
            b.lathe(foot + Vec3{0, -sz.y * 0.15f, 0}, sz, rot, r, 7, tone(c, shade), Surface::Rock, seed, 0.28f);
            if (snow) {
                static const std::vector<Ring> cap = {{0.55f, 0.82f}, {0, 1.02f}};
                b.lathe(foot + Vec3{0, -sz.y * 0.15f, 0}, sz, rot, cap, 7, white, Surface::Lit, seed, 0.2f);
            }
            break;
        }
        case SceneryKind::Fence: {
            // Posts every 2.5 m along the item's depth, two rails between them.
            Color wood = tone(Color{0.56f, 0.43f, 0.30f, 1}, shade);
            // Rounds down and then spreads the posts evenly, so 10 m gets 5 posts 2.5 m apart and
            // 9 m gets 4 posts 3 m apart. The minimum of two also keeps posts - 1 below from being
            // zero.
            int posts = std::max(2, static_cast<int>(sz.z / 2.5f) + 1);
            for (int i = 0; i < posts; ++i) {
                float z = -sz.z * 0.5f + sz.z * static_cast<float>(i) / static_cast<float>(posts - 1);
                b.box(foot + rot * Vec3{0, sz.y * 0.5f, z}, {0.14f, sz.y, 0.14f}, rot, wood, Surface::Bark);
            }
            for (float h : {0.45f, 0.85f})
                b.box(foot + rot * Vec3{0, sz.y * h, 0}, {0.06f, 0.12f, sz.z}, rot, wood, Surface::Bark);
            break;
        }
        case SceneryKind::Cloud: {
            // Puffs along the cloud's width, the middle ones biggest.
            Color c = dusk ? Color{1.0f, 0.86f, 0.78f, 1} : Color{0.97f, 0.98f, 1.0f, 1};
            const int puffs = 3;
            for (int i = 0; i < puffs; ++i) {
                // Gives -1/3, 0 and 1/3, so before jitter k is 0.7, 1 and 0.7.
                float t = (static_cast<float>(i) + 0.5f) / puffs - 0.5f;
                float k = 1.0f - std::fabs(t) * 0.9f + 0.15f * jitter(seed, 20 + i);
                // Lowers each puff by half its own height, since sphereRings starts at the foot
                // and a cloud's position is its middle.
                Vec3 p = rot * Vec3{t * sz.x * 0.8f, -sz.y * 0.5f * k + jitter(seed, 30 + i) * sz.y * 0.1f, jitter(seed, 40 + i) * sz.z * 0.2f};
                b.lathe(foot + p, Vec3{sz.x * 0.5f * k, sz.y * k, sz.z * 0.7f * k}, rot, sphereRings(), 7, c, Surface::Cloud, seed + i);
            }
            break;
        }
    }
}

}  // namespace

// Returns a mesh even for empty scenery, then without parts. The reserved sizes are only
// estimates.
std::shared_ptr<StaticMesh> buildSceneryMesh(const Scenery& s, const Mat4& toWorld) {
    auto mesh = std::make_shared<StaticMesh>();
    mesh->vertices.reserve(s.items.size() * 60);
    mesh->indices.reserve(s.items.size() * 120);
    Mat4 rotOnly = toWorld;
    // Strips scale and translation, leaving directions only. A column of almost no length is left
    // as it is to avoid dividing by zero.
    for (int c = 0; c < 3; ++c) {
        Vec3 col{rotOnly.at(0, c), rotOnly.at(1, c), rotOnly.at(2, c)};
        float len = col.length();
        if (len > 1e-6f)
            for (int r = 0; r < 3; ++r) rotOnly.at(r, c) /= len;
        rotOnly.at(c, 3) = 0;
    }
    Builder b{*mesh, toWorld, rotOnly};
    std::uint32_t i = 0;
    constexpr float kCell = 120;           // metres of a patch
    constexpr float kSmallSeenUpTo = 300;  // metres: beyond, a tree is a few pixels in the haze
    for (const SceneryItem& it : s.items) {
        // Floor, not truncation, keeps patches equal across zero: x = 250, z = -30 gives cx 2, cz
        // -1 and cell 200005. An item belongs whole to the patch of its position, even where it
        // spills over the border.
        auto cx = static_cast<std::int64_t>(std::floor(it.position.x / kCell));
        auto cz = static_cast<std::int64_t>(std::floor(it.position.z / kCell));
        b.cell = cx * 100003 + cz;
        b.small = it.kind != SceneryKind::Hill && it.kind != SceneryKind::Mountain && it.kind != SceneryKind::Mesa &&
                  it.kind != SceneryKind::Cloud;
        // The seed depends on the item's place in the list, so inserting or removing one reshapes
        // those after it.
        addItem(b, it, mixHash(++i, static_cast<std::uint32_t>(it.kind)), s.mood);
    }
    for (auto& [key, tris] : b.triangles) {
        // Takes the index count as the part's start, so it must run before this list is appended
        // below.
        StaticMesh::Part part{std::get<2>(key), static_cast<std::uint32_t>(mesh->indices.size()), static_cast<std::uint32_t>(tris.size())};
        if (std::get<1>(key)) part.farthest = kSmallSeenUpTo;
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (std::uint32_t ix : tris) {
            const TintedVertex& v = mesh->vertices[ix];
            lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
            hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
        }
        part.center = (lo + hi) * 0.5f;
        // Half the diagonal of the bounding box, so the sphere holds every vertex: 120 by 10 by
        // 120 m gives 170 / 2 = 85 m.
        part.radius = (hi - lo).length() * 0.5f;
        mesh->parts.push_back(part);
        mesh->indices.insert(mesh->indices.end(), tris.begin(), tris.end());
    }
    return mesh;
}

// Changes only what differs from WorldMood's defaults: Day and Dusk keep grass and dirt, and Day
// also keeps the default fog.
WorldMood moodOf(SceneryMood m) {
    WorldMood w;
    switch (m) {
        case SceneryMood::Day: w.sunColor = {1.0f, 0.96f, 0.88f, 1}; break;
        case SceneryMood::Dusk:
            w.sunColor = {1.0f, 0.70f, 0.46f, 1};
            w.fogNear = 70;
            w.fogFar = 620;
            break;
        case SceneryMood::Desert:
            w.groundA = TextureLayer::Sand;
            w.groundB = TextureLayer::Dirt;
            w.sunColor = {1.0f, 0.93f, 0.78f, 1};
            w.fogNear = 110;
            w.fogFar = 800;
            break;
        case SceneryMood::Snow:
            w.groundA = TextureLayer::Snow;
            w.groundB = TextureLayer::Rock;
            w.sunColor = {0.92f, 0.95f, 1.0f, 1};
            w.fogNear = 60;
            w.fogFar = 560;
            break;
    }
    return w;
}

}  // namespace engine
