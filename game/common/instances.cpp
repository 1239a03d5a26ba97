// Name-based single-instance lookup over the registry.
#include "game/common/instances.h"

namespace game {

// Finds a component by the name of its type, reading the static slot through the registry's codec,
// and lets callers run operations and queries on it by name. An unknown type, a missing or
// non-static field, or a value that is no component gives null, which the callers below turn into
// false or an empty value.
engine::Component* liveInstance(std::string_view typeName, std::string_view slot) {
    const engine::TypeInfo* t = engine::Registry::find(typeName);
    if (!t) return nullptr;
    const engine::FieldInfo* f = t->findField(slot);
    if (!f || !f->isStatic() || !f->codec->toValue) return nullptr;
    engine::Value v = f->codec->toValue(f->staticAddress);
    auto* o = std::get_if<engine::ObjectValue>(&v);
    return o ? dynamic_cast<engine::Component*>(o->object) : nullptr;
}

bool callLive(std::string_view typeName, const std::string& operation, const engine::OpArg& arg) {
    engine::Component* c = liveInstance(typeName);
    if (!c) return false;
    return c->callOperation(operation, arg);
}

engine::Value askLive(std::string_view typeName, std::string_view query) {
    engine::Component* c = liveInstance(typeName);
    if (!c || !c->typeInfo()) return {};
    const engine::QueryInfo* q = c->typeInfo()->findQuery(query);
    return q ? q->ask(c) : engine::Value{};
}

bool askLiveTrue(std::string_view typeName, std::string_view query) {
    const engine::Value v = askLive(typeName, query);
    // Only a real bool counts: a missing instance, an unknown query or an answer of another type
    // reads as false.
    const bool* b = std::get_if<bool>(&v);
    return b && *b;
}

}  // namespace game
