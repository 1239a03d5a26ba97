// Primitive mesh generation (see meshes.h). Faces carry their own normals (flat for boxes and
// caps, smooth round the sides of round shapes) so simple lighting reads well.
#include "engine/render/meshes.h"

#include <cmath>

namespace engine {

namespace {

// Builds each primitive as a triangle list in the mesh's own space, around the origin. The shape
// functions append to one Builder, which buildPrimitive() creates, has filled and hands back as
// MeshData. Shapes can follow one another in the same Builder because each works with indices
// taken from the current vertex count, so a capsule is two sphere bands and a tube in one mesh.
// Vertices are repeated wherever faces with different normals meet, since a vertex carries a
// single normal.
struct Builder {
    MeshData d;
    std::uint32_t add(Vec3 p, Vec3 n, float u, float v) {
        d.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
        return static_cast<std::uint32_t>(d.vertices.size() - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { d.indices.insert(d.indices.end(), {a, b, c}); }
    // The corners must go round the edge in order: the two triangles share the diagonal a-c, and
    // swapping two neighbours would fold the quad over itself. The texture coordinates span 0 to 1
    // once across it.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 e, Vec3 n) {
        auto i0 = add(a, n, 0, 0), i1 = add(b, n, 1, 0), i2 = add(c, n, 1, 1), i3 = add(e, n, 0, 1);
        tri(i0, i1, i2);
        tri(i0, i2, i3);
    }
};

// Six separate quads give 24 vertices and 36 indices instead of 8 shared corners, so each face
// keeps its flat normal.
void cube(Builder& b) {
    const float h = 0.5f;
    // +x, -x, +y, -y, +z, -z
    b.quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
    b.quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
    b.quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    b.quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
    b.quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    b.quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
}

// A sphere band from latitude a0 to a1 (radians, -pi/2 .. pi/2), centred at `c`.
void sphereBand(Builder& b, float r, Vec3 c, float a0, float a1, int rings, int segments) {
    std::uint32_t base = static_cast<std::uint32_t>(b.d.vertices.size());
    for (int i = 0; i <= rings; ++i) {
        float lat = a0 + (a1 - a0) * static_cast<float>(i) / rings;
        // One column more than there are segments: the last lies where the first does but has u =
        // 1, so the texture does not run backwards across the seam. 12 rings and 20 segments make
        // 13 x 21 = 273 vertices.
        for (int j = 0; j <= segments; ++j) {
            float lon = 2 * Pi * static_cast<float>(j) / segments;
            Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            b.add(c + n * r, n, static_cast<float>(j) / segments, static_cast<float>(i) / rings);
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // a is the cell's corner on the lower ring; adding row moves to the same column one
            // ring up.
            std::uint32_t a = base + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
            b.tri(a, a + row, a + 1);
            b.tri(a + 1, a + row, a + row + 1);
        }
}

void tube(Builder& b, float r, float y0, float y1, int segments) {
    std::uint32_t base = static_cast<std::uint32_t>(b.d.vertices.size());
    for (int j = 0; j <= segments; ++j) {
        float lon = 2 * Pi * static_cast<float>(j) / segments;
        Vec3 n{std::cos(lon), 0, std::sin(lon)};
        b.add({n.x * r, y0, n.z * r}, n, static_cast<float>(j) / segments, 0);
        b.add({n.x * r, y1, n.z * r}, n, static_cast<float>(j) / segments, 1);
    }
    for (int j = 0; j < segments; ++j) {
        // Vertices come in pairs, bottom then top, so a and a + 1 are this column and a + 2 and a
        // + 3 the next.
        std::uint32_t a = base + static_cast<std::uint32_t>(j) * 2;
        b.tri(a, a + 1, a + 2);
        b.tri(a + 2, a + 1, a + 3);
    }
}

// A fan round a centre vertex. The rim is built anew instead of sharing the tube's vertices, whose
// normals point sideways.
void cap(Builder& b, float r, float y, bool up, int segments) {
    Vec3 n{0, up ? 1.0f : -1.0f, 0};
    std::uint32_t c = b.add({0, y, 0}, n, 0.5f, 0.5f);
    std::uint32_t first = static_cast<std::uint32_t>(b.d.vertices.size());
    for (int j = 0; j <= segments; ++j) {
        float lon = 2 * Pi * static_cast<float>(j) / segments;
        b.add({std::cos(lon) * r, y, std::sin(lon) * r}, n, 0.5f + 0.5f * std::cos(lon), 0.5f + 0.5f * std::sin(lon));
    }
    for (int j = 0; j < segments; ++j) {
        std::uint32_t a = first + static_cast<std::uint32_t>(j);
        if (up) b.tri(c, a + 1, a);
        else b.tri(c, a, a + 1);
    }
}

void star(Builder& b) {
    const int points = 5;
    const float outer = 0.5f, inner = 0.21f, half = 0.125f;
    Vec3 ring[points * 2];
    for (int i = 0; i < points * 2; ++i) {
        // Starts at the top tip and steps 36 degrees: i = 0 gives (0, 0.5) on the outer radius, i
        // = 1 a notch at 126 degrees on the inner one.
        float a = Pi / 2 + Pi * static_cast<float>(i) / points;
        float r = i % 2 == 0 ? outer : inner;
        ring[i] = {std::cos(a) * r, std::sin(a) * r, 0};
    }
    for (int side = 0; side < 2; ++side) {
        float z = side == 0 ? -half : half;
        Vec3 n{0, 0, side == 0 ? -1.0f : 1.0f};
        std::uint32_t c = b.add({0, 0, z}, n, 0.5f, 0.5f);
        std::uint32_t first = static_cast<std::uint32_t>(b.d.vertices.size());
        for (int i = 0; i < points * 2; ++i) b.add({ring[i].x, ring[i].y, z}, n, ring[i].x + 0.5f, ring[i].y + 0.5f);
        for (int i = 0; i < points * 2; ++i) {
            std::uint32_t a = first + static_cast<std::uint32_t>(i);
            // The ring has no repeated closing vertex, so the index after the last wraps to the
            // first.
            std::uint32_t e = first + static_cast<std::uint32_t>((i + 1) % (points * 2));
            if (side == 0) b.tri(c, a, e);
            else b.tri(c, e, a);
        }
    }
    for (int i = 0; i < points * 2; ++i) {
        Vec3 p0 = ring[i], p1 = ring[(i + 1) % (points * 2)];
        Vec3 edge = p1 - p0;
        Vec3 n = Vec3{edge.y, -edge.x, 0}.normalized();
        // The perpendicular of an edge can point either way; p0 + p1 points from the centre to the
        // edge's middle, so a negative dot product means the normal faces inwards.
        if (dot(n, p0 + p1) < 0) n = -n;
        b.quad({p0.x, p0.y, -half}, {p1.x, p1.y, -half}, {p1.x, p1.y, half}, {p0.x, p0.y, half}, n);
    }
}

}  // namespace

// Matches the exact spelling, case included; out is left untouched when nothing matches.
bool primitiveFromName(std::string_view name, Primitive& out) {
    static const std::pair<std::string_view, Primitive> names[] = {
        {"Cube", Primitive::Cube},         {"Sphere", Primitive::Sphere}, {"Capsule", Primitive::Capsule},
        {"Cylinder", Primitive::Cylinder}, {"Plane", Primitive::Plane},   {"Quad", Primitive::Quad},
        {"Star", Primitive::Star}};
    for (auto& [n, p] : names)
        if (n == name) {
            out = p;
            return true;
        }
    return false;
}

MeshData buildPrimitive(Primitive p) {
    Builder b;
    switch (p) {
        case Primitive::Cube: cube(b); break;
        case Primitive::Sphere: sphereBand(b, 0.5f, {}, -Pi / 2, Pi / 2, 12, 20); break;
        case Primitive::Capsule:
            // Half spheres centred at y = 0.5 and -0.5 with a tube between them reach from -1 to
            // 1. The three parts share 20 segments and the same sideways normals where they meet,
            // so no crack or shading edge shows.
            sphereBand(b, 0.5f, {0, 0.5f, 0}, 0, Pi / 2, 6, 20);
            tube(b, 0.5f, -0.5f, 0.5f, 20);
            sphereBand(b, 0.5f, {0, -0.5f, 0}, -Pi / 2, 0, 6, 20);
            break;
        case Primitive::Cylinder:
            tube(b, 0.5f, -1, 1, 24);
            cap(b, 0.5f, 1, true, 24);
            cap(b, 0.5f, -1, false, 24);
            break;
        case Primitive::Plane: b.quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0}); break;
        case Primitive::Quad: b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1}); break;
        case Primitive::Star: star(b); break;
        // Not a shape: the result is an empty mesh.
        case Primitive::Count: break;
    }
    return b.d;
}

}  // namespace engine
