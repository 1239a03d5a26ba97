// Cameras and the scene's render settings (sky). Pure data headless; the desktop renderer draws
// from the main camera with the sky of RenderSettings.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera : public Behaviour {
public:
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool orthographic = false;

    // The enabled camera tagged "MainCamera" (else the first enabled camera), or null.
    static Camera* main();
};

// A sky: a vertical gradient and the sun's direction.
struct SkyMaterial {
    std::string name;
    Color topColor{0.25f, 0.45f, 0.85f, 1};
    Color horizonColor{0.75f, 0.85f, 0.95f, 1};
    Color groundColor{0.35f, 0.33f, 0.30f, 1};
    Vec3 sunDirection{-0.4f, -1.0f, 0.3f};
    float rotation = 0;  // degrees about the vertical axis; menus turn the sky slowly
    bool operator==(const SkyMaterial&) const = default;
};

class RenderSettings : public Behaviour {
public:
    static inline SkyMaterial skybox{};
};

}  // namespace engine
