// The codec of UnitFloat: read and written like a float, clamped to 0..1 on the way in.
#include "engine/ui/unit_float.h"

namespace engine {

const Codec& CodecFor<UnitFloat>::get() {
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::Float;
        k.typeName = "float (0 to 1)";
        k.read = [](void* field, const Value& j, LoadContext& ctx) {
            float v = *static_cast<UnitFloat*>(field);
            if (!codecOf<float>().read(&v, j, ctx)) return false;
            *static_cast<UnitFloat*>(field) = v;
            return true;
        };
        k.toValue = [](const void* field) -> Value { return static_cast<float>(*static_cast<const UnitFloat*>(field)); };
        k.fromValue = [](void* field, const Value& v) {
            float f = 0;
            if (!codecOf<float>().fromValue(&f, v)) return false;
            *static_cast<UnitFloat*>(field) = f;
            return true;
        };
        return k;
    }();
    return c;
}

}  // namespace engine
