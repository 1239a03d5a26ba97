// Camera lookup and registration of the render settings.
#include "engine/core/camera.h"

#include "engine/core/engine.h"

namespace engine {

Camera* Camera::main() {
    // Without a current engine there is nothing to search. Otherwise one walk in hierarchy order
    // remembers both candidates, so the fallback needs no second walk.
    Engine* e = Engine::current();
    if (!e) return nullptr;
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    e->forEachComponent([&](Component* c) {
        auto* cam = dynamic_cast<Camera*>(c);
        // Tests whether the camera is really running, not just its `enabled` flag, so one that has
        // not been woken yet is not found.
        if (!cam || !cam->isActiveAndEnabled()) return;
        if (!first) first = cam;
        if (!tagged && cam->compareTag("MainCamera")) tagged = cam;
    }, false);
    return tagged ? tagged : first;
}

ZV_TYPE(Camera, Behaviour) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("depth", &Camera::depth);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("orthographic", &Camera::orthographic);
}

ZV_RECORD(SkyMaterial) {
    r.field("name", &SkyMaterial::name);
    r.field("topColor", &SkyMaterial::topColor);
    r.field("horizonColor", &SkyMaterial::horizonColor);
    r.field("groundColor", &SkyMaterial::groundColor);
    r.field("sunDirection", &SkyMaterial::sunDirection);
    r.field("rotation", &SkyMaterial::rotation);
}

// The sky is a static member, so it is registered as a static field and shared by the whole
// program rather than held by each RenderSettings component.
ZV_TYPE(RenderSettings, Behaviour) { t.staticField("skybox", &RenderSettings::skybox); }

}  // namespace engine
