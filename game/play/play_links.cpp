// Level controller lookup, calls and field reads by name; resources placed at the main camera.
#include "game/play/play_links.h"

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "game/common/instances.h"

namespace game {

engine::Component* PlayLinks::levelController() {
    if (engine::Component* c = liveInstance(controllerType)) return c;
    engine::Engine* e = engine::Engine::current();
    const engine::TypeInfo* t = engine::Registry::find(controllerType);
    if (!e || !t) return nullptr;
    engine::Component* found = nullptr;
    e->forEachComponent([&](engine::Component* c) {
        if (!found && !c->isDestroying() && c->typeInfo() && c->typeInfo()->isA(t)) found = c;
    });
    return found;
}

bool PlayLinks::callOn(engine::Component* controller, std::string_view who, const std::string& operation,
                       const engine::OpArg& arg) {
    if (!controller || !controller->alive()) {
        engine::Log::warn(std::string(who) + ": no level controller in the scene for " + operation);
        return false;
    }
    if (!controller->callOperation(operation, arg)) {
        engine::Log::warn(std::string(who) + ": the level controller has no operation " + operation);
        return false;
    }
    return true;
}

bool PlayLinks::callController(std::string_view who, const std::string& operation, const engine::OpArg& arg) {
    return callOn(levelController(), who, operation, arg);
}

engine::Object* PlayLinks::controllerRef(engine::Component* controller, std::string_view field) {
    if (!controller || !controller->typeInfo()) return nullptr;
    const engine::FieldInfo* f = controller->typeInfo()->findField(field);
    if (!f || !f->codec || !f->codec->toValue) return nullptr;
    if (f->codec->kind != engine::FieldKind::ObjectRef && f->codec->kind != engine::FieldKind::ComponentRef)
        return nullptr;
    void* at = f->address(controller);
    if (!at) return nullptr;
    engine::Value v = f->codec->toValue(at);
    auto* o = std::get_if<engine::ObjectValue>(&v);
    return o ? o->object : nullptr;
}

engine::GameObject* PlayLinks::spawnAtCamera(const std::string& resource) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    engine::GameObject* g = e->instantiate(engine::TemplateRef{resource});
    if (!g) return nullptr;
    if (engine::Camera* cam = engine::Camera::main(); cam && cam->gameObject())
        g->transform.setPosition(cam->gameObject()->transform.position());
    return g;
}

}  // namespace game
