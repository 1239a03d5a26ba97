// RenderHint: what the desktop front end's generated look should make of an object that carries no
// MeshRenderer: its world look (asphalt, a kicker ramp, a barrier, the showroom's turntable or
// stage, a retro car body, the bright middle of a parking bay) or its UI shape (a star, a padlock,
// a round icon, an arrow), and a vehicle's paint number. Headless it is only data; the scene files
// and templates say it, so the look never depends on what an object is called.
// Depends on engine/core.
#pragma once
#include "engine/core/component.h"

namespace engine {

enum class RenderLook {
    None,
    // World.
    Road,       // asphalt with its markings (roads, ramps)
    Jump,       // yellow warning stripes (kicker ramps)
    Barrier,    // red warning stripes (walls)
    BayTarget,  // the bright volume of a parking bay
    Turntable,  // the showroom's turning floor under the vehicle on show
    Stage,      // a stage as big as the object is scaled
    RetroCar,   // chrome bumpers and trim instead of rally stripes
    // UI (images without a picture).
    Star,
    Padlock,
    Round,
    ArrowLeft,
    ArrowRight,
};

class RenderHint : public Component {
public:
    RenderLook look = RenderLook::None;
    int paint = 0;  // a vehicle's colour in its class's palette (its number)
};

}  // namespace engine
