// The engine's primitive meshes as triangle lists for the renderer, in the sizes the physics
// primitives use: Cube 1 x 1 x 1, Sphere diameter 1, Capsule radius 0.5 and height 2 along y,
// Cylinder radius 0.5 and height 2 along y, Plane 10 x 10 facing up, Quad 1 x 1 facing -z, and
// Star (a five-pointed star 1 across and 0.25 thick, facing -z) for pickups.
// Depends on engine/core/math.h only.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class Primitive { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Star, Count };

// "Cube", "Sphere", ... ; false for an unknown name.
bool primitiveFromName(std::string_view name, Primitive& out);

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
};

MeshData buildPrimitive(Primitive p);

}  // namespace engine
