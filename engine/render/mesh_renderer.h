// MeshRenderer: the visible shape of a scene object for the desktop renderer. One of the engine's
// primitive meshes (the names MeshCollider uses: "Cube", "Sphere", "Capsule", "Cylinder", "Plane",
// "Quad", plus "Star" for pickups), a colour and a surface style, placed by an offset and
// a size in the object's own space. Headless it is only data; scenes carry it so a level looks the
// same on every machine. Objects without one are drawn from their colliders by the front end's
// fallback look.
// Depends on engine/core.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// How a surface is shaded: lit by the sun and the sky, or one of the procedural patterns.
enum class Surface {
    Lit,      // plain colour, sun + sky light
    Unlit,    // the colour as it is (signs, lights)
    Road,     // asphalt with edge lines and a dashed centre line along local z
    Checker,  // two-tone squares (finish banners, stages)
    Stripes,  // diagonal warning stripes (barriers)
    Crate,    // planks with a dark frame
    Glass,    // dark, shiny (windows)
    Metal,    // bright highlight (rims, frames)
    Ground,   // grass, dirt, sand or snow by the level's mood, anchored to the world
    Concrete, // cast concrete (kerb sides, posts, ramp sides)
    Rock,     // rough stone (rocks, mountains)
    Foliage,  // leaves (tree crowns, bushes)
    Bark,     // tree trunks, fence wood
    Cloud,    // soft, nearly unlit white
};

class MeshRenderer : public Behaviour {
public:
    std::string mesh = "Cube";
    Color color = Color::white();
    Surface surface = Surface::Lit;
    Vec3 center{};             // offset of the mesh in the object's own space
    Vec3 size{1, 1, 1};        // scale of the mesh before the object's own scale
    Vec3 rotation{};           // Euler degrees of the mesh inside the object
    bool castShadow = true;    // a soft blob under it on the ground (vehicles, props)
};

}  // namespace engine
