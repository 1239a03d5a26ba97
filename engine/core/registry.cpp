// Type registry storage and the codecs of every field kind scene files use.
#include "engine/core/registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "engine/core/color_text.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace engine {

// ---- storage -----------------------------------------------------------------------------------

namespace {

// Keeps the tables of component types, records and enums, and the codecs that move field values
// between scene data, live objects and the runner. Types and records are first queued with a build
// function; the first lookup links them, creating the entries and then letting the builds fill in
// fields and operations. A codec reads a Value into a field at a raw address and reports trouble
// to the LoadContext, while toValue and fromValue serve access without a load. References to
// objects are handed to the context together with a callback that stores the result.
struct PendingType {
    std::string name;
    std::type_index type;
    std::type_index base;
    std::function<void(TypeInfo&)> build;
};
// Records carry no base type, so their fields are looked up in the record alone.
struct PendingRecord {
    std::string name;
    std::type_index type;
    std::function<void(RecordInfo&)> build;
};
// The pairs keep their order of registration, which decides the name shown when two names share
// one number.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
};

// The maps by name own the entries; the maps by type_index hold plain pointers to the same
// entries. An entry must therefore stay in its name map as long as the type map points to it.
struct Store {
    std::vector<PendingType> pendingTypes;
    std::vector<PendingRecord> pendingRecords;
    std::unordered_map<std::type_index, EnumInfo> enums;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> typesByName;
    std::unordered_map<std::type_index, TypeInfo*> types;
    std::map<std::string, std::unique_ptr<RecordInfo>, std::less<>> recordsByName;
    std::unordered_map<std::type_index, RecordInfo*> records;
    // Cleared by addType and addRecord, so registrations made after a lookup are picked up by the
    // next one.
    bool linked = false;
    // Set while link runs. A build function that looks something up comes back into link, which
    // then returns at once instead of starting over.
    bool linking = false;
};

// A static inside the function is constructed on first use, so registrations made by static
// initialisers work whatever order the source files are initialised in.
Store& store() {
    static Store s;
    return s;
}

}  // namespace

// Queues the type without touching the tables, because its base may not be registered yet. The
// result is true in every case, duplicates included; those are reported later by link.
bool Registry::addType(std::string name, std::type_index type, std::type_index base, std::function<void(TypeInfo&)> build) {
    store().pendingTypes.push_back({std::move(name), type, base, std::move(build)});
    store().linked = false;
    return true;
}

bool Registry::addRecord(std::string name, std::type_index type, std::function<void(RecordInfo&)> build) {
    store().pendingRecords.push_back({std::move(name), type, std::move(build)});
    store().linked = false;
    return true;
}

// Enums need no linking and go straight into the table. Registering the same type again replaces
// the earlier values.
bool Registry::addEnum(std::string name, std::type_index type, std::vector<std::pair<std::string, int>> values) {
    store().enums[type] = EnumInfo{std::move(name), std::move(values)};
    return true;
}

// Runs in two rounds for records and again for types: first all entries are created, then the
// build functions run. That way a build can find an entry whose registration came later. Records
// are finished before types.
void Registry::link() {
    Store& s = store();
    if (s.linked || s.linking) return;
    s.linking = true;
    for (auto& p : s.pendingRecords) {
        auto info = std::make_unique<RecordInfo>();
        info->name = p.name;
        RecordInfo* raw = info.get();
        s.records[p.type] = raw;
        s.recordsByName[p.name] = std::move(info);
    }
    for (auto& p : s.pendingRecords) p.build(*s.records[p.type]);
    s.pendingRecords.clear();
    // The queue is moved to a local list so that the next link handles only what is registered
    // from now on.
    std::vector<PendingType> pend = std::move(s.pendingTypes);
    s.pendingTypes.clear();
    // Two types under one name: the first keeps the name; the second is left out, so no lookup
    // ever reaches a freed entry.
    std::vector<bool> kept(pend.size(), true);
    for (std::size_t i = 0; i < pend.size(); ++i) {
        auto& p = pend[i];
        // This also catches a clash with a type linked in an earlier round, by name or by C++
        // type.
        if (s.typesByName.count(p.name) || s.types.count(p.type)) {
            Log::error("type \"" + p.name + "\" is registered twice; the second registration is ignored");
            kept[i] = false;
            continue;
        }
        auto info = std::make_unique<TypeInfo>();
        info->name = p.name;
        info->type = p.type;
        // The plain pointer is stored before the unique_ptr is moved away; the move leaves the
        // TypeInfo at the same address.
        s.types[p.type] = info.get();
        s.typesByName[p.name] = std::move(info);
    }
    // Bases are resolved once every type has an entry, so a derived type may be registered ahead
    // of its base.
    for (std::size_t i = 0; i < pend.size(); ++i) {
        auto& p = pend[i];
        if (!kept[i]) continue;
        TypeInfo* t = s.types[p.type];
        // find is used here because operator[] would add an empty entry for an unknown base. A
        // base of void, as Component has, ends up as null and closes the chain.
        auto b = s.types.find(p.base);
        t->base = b == s.types.end() ? nullptr : b->second;
        p.build(*t);
    }
    s.linked = true;
    s.linking = false;
}

// Links on demand and returns null for an unknown name. The pointer stays good across later
// registrations, since link does not replace a type that is already present.
const TypeInfo* Registry::find(std::string_view name) {
    link();
    auto& m = store().typesByName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

// The lookup for code that knows the C++ type, such as a component reference codec finding the
// type it wants.
const TypeInfo* Registry::find(std::type_index type) {
    link();
    auto& m = store().types;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

const RecordInfo* Registry::findRecord(std::type_index type) {
    link();
    auto& m = store().records;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

const RecordInfo* Registry::findRecord(std::string_view name) {
    link();
    auto& m = store().recordsByName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

// Does not call link, because addEnum fills this table directly. The pointer leads into the table
// entry, so it shows the values last registered.
const std::vector<std::pair<std::string, int>>* Registry::findEnum(std::type_index type) {
    auto& m = store().enums;
    auto it = m.find(type);
    return it == m.end() ? nullptr : &it->second.values;
}

// Returns a reference, so the fallback text is a static object that outlives the call.
const std::string& Registry::enumName(std::type_index type) {
    static const std::string unknown = "enum";
    auto& m = store().enums;
    auto it = m.find(type);
    return it == m.end() ? unknown : it->second.name;
}

// The types come out sorted by name, because typesByName is an ordered map.
std::vector<const TypeInfo*> Registry::all() {
    link();
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : store().typesByName) out.push_back(t.get());
    return out;
}

// Looks at each type's own operations and labels without following bases; a registered base is
// visited as an entry of its own. Every call builds the full list and scans it.
bool Registry::isClickable(std::string_view name) {
    for (const TypeInfo* t : all()) {
        for (const OpInfo& o : t->ops)
            if (o.name == name) return true;
        for (const std::string& l : t->clickLabels)
            if (l == name) return true;
    }
    return false;
}

const FieldInfo* RecordInfo::findField(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Starts at the most derived type, so a field declared there hides a field of the same name in a
// base.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Follows the same order as findField: an operation of the derived type is chosen before one of
// its bases.
const OpInfo* TypeInfo::findOp(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OpInfo& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

const QueryInfo* TypeInfo::findQuery(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const QueryInfo& q : t->queries)
            if (q.name == n) return &q;
    return nullptr;
}

// Comparing pointers is enough because each registered type has one TypeInfo. A type is also
// itself, and a null argument gives false because the loop stops before it could compare null.
bool TypeInfo::isA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

// Looks the record up when asked, since the codec may have been created before the record was
// linked.
const RecordInfo* Codec::record() const { return Registry::findRecord(recordType); }

// ---- values and arguments ----------------------------------------------------------------------

namespace {
// %g keeps six significant digits, which reads well but is not exact: 1234567 becomes 1.23457e+06.
// Use scalarText where the number must survive a round trip.
std::string num(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}
}  // namespace

// Answers null for a value that is not a map, so codecs can ask any value for a member without
// checking its kind. With duplicate keys the first one counts.
const Value* Value::member(std::string_view name) const {
    if (const auto* m = std::get_if<ValueMap>(this))
        for (const auto& [key, value] : *m)
            if (key == name) return &value;
    return nullptr;
}

// Anything that is not a number gives 0, so check isNumber first where 0 would be mistaken for
// data. Integers beyond 2^24 may be rounded in the conversion.
float Value::number() const {
    if (const auto* i = std::get_if<int>(this)) return static_cast<float>(*i);
    if (const auto* f = std::get_if<float>(this)) return *f;
    return 0;
}

const char* describeValue(const Value& v) {
    // The texts are picked by variant index, so they must follow the order of the alternatives in
    // ValueBase. The assertion below compares the number of entries, not their order.
    static const char* const names[] = {"null",  "a boolean", "an integer",   "a number", "a text",
                                        "a vector", "a vector", "a rotation", "a colour", "an object reference",
                                        "a list", "an object"};
    static_assert(std::size(names) == std::variant_size_v<ValueBase>);
    return names[v.index()];
}

// Texts come out without quotes, unlike in valueToText, and floats in full precision.
std::string scalarText(const Value& v) {
    if (const auto* f = std::get_if<float>(&v)) {
        char buf[32];
        // Without a precision argument to_chars writes the shortest text that reads back as the
        // same float, so 1234567 stays 1234567.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
        return ec == std::errc() ? std::string(buf, end) : num(*f);
    }
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return valueToText(v);
}

std::string valueToText(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return num(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(Vec2 a) const { return num(a.x) + " " + num(a.y); }
        std::string operator()(Vec3 a) const { return num(a.x) + " " + num(a.y) + " " + num(a.z); }
        std::string operator()(Quat q) const { return num(q.x) + " " + num(q.y) + " " + num(q.z) + " " + num(q.w); }
        std::string operator()(Color c) const { return num(c.r) + " " + num(c.g) + " " + num(c.b) + " " + num(c.a); }
        std::string operator()(ObjectValue o) const {
            // A null pointer is handled first; after that the dynamic type decides between an
            // object's path and a component's type with the path of its owner.
            if (!o.object) return "none";
            if (auto* g = dynamic_cast<GameObject*>(o.object)) return "object \"" + g->path() + "\"";
            if (auto* c = dynamic_cast<Component*>(o.object)) {
                const TypeInfo* t = c->typeInfo();
                return std::string(t ? t->name : "component") + " on \"" +
                       (c->gameObject() ? c->gameObject()->path() : std::string("?")) + "\"";
            }
            return "object";
        }
        std::string operator()(const ValueList& l) const {
            std::string s = "[";
            // s starts as the bracket alone, so a size above 1 means an element has been written
            // and a comma is due.
            for (const Value& e : l) s += (s.size() > 1 ? ", " : "") + valueToText(e);
            return s + "]";
        }
        std::string operator()(const ValueMap& m) const {
            std::string s = "{";
            // The separator also carries the opening quote of the key.
            for (const auto& [k, e] : m) s += (s.size() > 1 ? ", \"" : "\"") + k + "\": " + valueToText(e);
            return s + "}";
        }
    };
    return std::visit(V{}, v);
}

OpArg OpArg::of(float v) { return {true, num(v)}; }

// The whole text must be used up: "12" passes, while "12px" and "2.5" stop early and fail, as do
// empty text and numbers beyond the range of int. out may already hold the leading part when false
// is returned, so use it only after true.
bool OpArg::toInt(int& out) const {
    if (!present) return false;
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars accepts a minus sign but no plus, so the plus is stepped over here.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

bool OpArg::toFloat(float& out) const {
    if (!present) return false;
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // from_chars also accepts "inf" and "nan"; the last test turns them away.
    return ec == std::errc() && p == e && std::isfinite(out);
}

// Matches these four spellings exactly; "True" or "yes" is refused and leaves out unchanged.
bool OpArg::toBool(bool& out) const {
    if (!present) return false;
    if (text == "true" || text == "1") out = true;
    else if (text == "false" || text == "0") out = false;
    else return false;
    return true;
}

// Warns differently for a missing argument and an unfit one, since both make the conversions above
// return false.
void detail::reportBadArg(const std::string& op, const OpArg& arg, ArgKind want) {
    const char* kind = want == ArgKind::Int ? "a whole number" : want == ArgKind::Float ? "a number"
                       : want == ArgKind::Bool ? "true or false" : "a text";
    if (!arg.present) Log::warn("operation \"" + op + "\" needs an argument (" + kind + ")");
    else Log::warn("operation \"" + op + "\": argument \"" + arg.text + "\" is not " + kind);
}

// ---- codecs ------------------------------------------------------------------------------------

namespace {

// Gives null for any other kind, so one test covers both the kind check and the access.
const std::string* textOf(const Value& v) { return std::get_if<std::string>(&v); }

// Reads n numbers from a list of exactly n elements or from an object with the given member names.
// out must hold the current values beforehand, because the object form changes just the parts it
// names. After an error out may be partly overwritten, so callers pass a local array and copy it
// to the field on success.
bool readFloats(const Value& v, float* out, std::size_t n, const char* const* names, LoadContext& ctx, const char* what) {
    const auto* list = std::get_if<ValueList>(&v);
    if (list && list->size() == n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!(*list)[i].isNumber()) {
                ctx.error(std::string(what) + " needs numbers, found " + describeValue((*list)[i]));
                return false;
            }
            out[i] = (*list)[i].number();
        }
    } else if (std::holds_alternative<ValueMap>(v)) {
        for (std::size_t i = 0; i < n; ++i) {
            const Value* part = v.member(names[i]);
            if (!part) continue;  // missing parts keep their value
            if (!part->isNumber()) {
                ctx.error(std::string(what) + "." + names[i] + " needs a number, found " + describeValue(*part));
                return false;
            }
            out[i] = part->number();
        }
    } else {
        ctx.error(std::string(what) + " needs a list of " + std::to_string(n) + " numbers, found " + describeValue(v));
        return false;
    }
    // Runs over all of out, so a part that was kept from before must be finite as well.
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(out[i])) {
            ctx.error(std::string(what) + " holds a value that is not a finite number");
            return false;
        }
    return true;
}

// A codec of a value type held as such in Value: the data file's form is read by `read`, the
// runner's (the type itself) is taken as it is.
template <class T>
Codec scalar(FieldKind kind, std::string name, std::function<bool(T&, const Value&, LoadContext&)> read) {
    Codec c;
    c.kind = kind;
    c.typeName = std::move(name);
    // A value that already has the type T is copied as it stands; the read function passed in sees
    // the other forms. Checks made there, such as normalising a rotation, do not apply to the
    // direct copy.
    c.read = [read](void* f, const Value& v, LoadContext& ctx) {
        if (auto* p = std::get_if<T>(&v)) {
            *static_cast<T*>(f) = *p;
            return true;
        }
        return read(*static_cast<T*>(f), v, ctx);
    };
    c.toValue = [](const void* f) -> Value { return *static_cast<const T*>(f); };
    // Accepts the exact type alone and reports a mismatch through the result, since there is no
    // LoadContext here to take a message.
    c.fromValue = [](void* f, const Value& v) {
        if (auto* p = std::get_if<T>(&v)) {
            *static_cast<T*>(f) = *p;
            return true;
        }
        return false;
    };
    return c;
}

// Checks just the leading @; whether the path leads anywhere is left to resolveRef.
bool parseRef(const std::string& text, LoadContext& ctx) {
    if (text.empty() || text[0] != '@') {
        ctx.error("a reference must start with @, found \"" + text + "\"");
        return false;
    }
    return true;
}

}  // namespace

const Codec& CodecFor<bool>::get() {
    // This function runs when the value is not a boolean, so all it has to do is report that.
    // Numbers such as 0 and 1 are not converted. The static gives every field of this type the
    // same codec.
    static const Codec c = scalar<bool>(FieldKind::Bool, "bool", [](bool&, const Value& v, LoadContext& ctx) {
        ctx.error(std::string("needs true or false, found ") + describeValue(v));
        return false;
    });
    return c;
}

const Codec& CodecFor<int>::get() {
    static const Codec c = scalar<int>(FieldKind::Int, "int", [](int& out, const Value& v, LoadContext& ctx) {
        // Whole numbers written with a fraction or exponent count; beyond 32 bits they arrive as float.
        if (auto* f = std::get_if<float>(&v); f && std::isfinite(*f) && std::floor(*f) == *f) {
            // The upper bound is exclusive because float cannot hold 2147483647; the nearest value
            // is 2147483648, which no longer fits. The lower bound is exactly representable and
            // fits. 2e3 passes and is stored as 2000.
            if (*f >= -2147483648.0f && *f < 2147483648.0f) {
                out = static_cast<int>(*f);
                return true;
            }
            // The largest float has 39 digits before the point, so %.0f fits in the buffer.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(*f));
            ctx.error(std::string("integer ") + buf + " does not fit in 32 bits");
            return false;
        }
        // Fractions such as 2.5 and non-finite numbers end up here too.
        ctx.error(std::string("needs a whole number, found ") + describeValue(v));
        return false;
    });
    return c;
}

const Codec& CodecFor<float>::get() {
    static const Codec c = [] {
        Codec k = scalar<float>(FieldKind::Float, "float", [](float& out, const Value& v, LoadContext& ctx) {
            if (auto* i = std::get_if<int>(&v)) {
                out = static_cast<float>(*i);
                return true;
            }
            ctx.error(std::string("needs a number, found ") + describeValue(v));
            return false;
        });
        // A non-finite number from a file (beyond the range of float) is refused.
        k.read = [read = k.read](void* f, const Value& v, LoadContext& ctx) {
            // The test has to come before the wrapped read, which copies any float as it is.
            if (auto* p = std::get_if<float>(&v); p && !std::isfinite(*p)) {
                ctx.error("needs a number, found one beyond the range of float");
                return false;
            }
            return read(f, v, ctx);
        };
        // Whole numbers set float fields too (the runner's `expect field X.f 2`).
        k.fromValue = [](void* f, const Value& v) {
            if (auto* p = std::get_if<float>(&v)) *static_cast<float*>(f) = *p;
            else if (auto* i = std::get_if<int>(&v)) *static_cast<float*>(f) = static_cast<float>(*i);
            else return false;
            return true;
        };
        return k;
    }();
    return c;
}

const Codec& CodecFor<std::string>::get() {
    // Numbers and booleans are refused rather than turned into text.
    static const Codec c = scalar<std::string>(FieldKind::Text, "text", [](std::string&, const Value& v, LoadContext& ctx) {
        ctx.error(std::string("needs a text, found ") + describeValue(v));
        return false;
    });
    return c;
}

const Codec& CodecFor<Vec2>::get() {
    static const Codec c = scalar<Vec2>(FieldKind::Vec2, "Vec2", [](Vec2& out, const Value& v, LoadContext& ctx) {
        static const char* const names[] = {"x", "y"};
        // Starting from the current values lets the object form set single parts: {"y": 5} on (1,
        // 2) gives (1, 5).
        float f[2] = {out.x, out.y};
        if (!readFloats(v, f, 2, names, ctx, "vector")) return false;
        out = {f[0], f[1]};
        return true;
    });
    return c;
}

const Codec& CodecFor<Vec3>::get() {
    static const Codec c = scalar<Vec3>(FieldKind::Vec3, "Vec3", [](Vec3& out, const Value& v, LoadContext& ctx) {
        static const char* const names[] = {"x", "y", "z"};
        float f[3] = {out.x, out.y, out.z};
        // The field is written after all three numbers have been accepted, so a bad vector leaves
        // it unchanged.
        if (!readFloats(v, f, 3, names, ctx, "vector")) return false;
        out = {f[0], f[1], f[2]};
        return true;
    });
    return c;
}

const Codec& CodecFor<Quat>::get() {
    static const Codec c = scalar<Quat>(FieldKind::Quat, "Quat", [](Quat& out, const Value& v, LoadContext& ctx) {
        // [x, y, z, w], {"x":..,"w":..}, or {"euler": [x, y, z]} in degrees.
        if (const Value* euler = v.member("euler")) {
            static const char* const names[] = {"x", "y", "z"};
            // Angles left out count as 0, not as the field's current angles: {"euler": {"y": 90}}
            // means (0, 90, 0).
            float e[3] = {0, 0, 0};
            if (!readFloats(*euler, e, 3, names, ctx, "euler")) return false;
            out = Quat::euler(e[0], e[1], e[2]);
            return true;
        }
        static const char* const names[] = {"x", "y", "z", "w"};
        float f[4] = {out.x, out.y, out.z, out.w};
        if (!readFloats(v, f, 4, names, ctx, "rotation")) return false;
        Quat q{f[0], f[1], f[2], f[3]};
        // Tested before normalising, which would turn four zeros into the identity.
        if (f[0] == 0 && f[1] == 0 && f[2] == 0 && f[3] == 0) {
            out = q;  // an all-zero rotation is a legal stored value (unset), kept as written
            return true;
        }
        // Hand-written components need not have unit length: [0, 0, 0, 2] is stored as (0, 0, 0,
        // 1).
        out = q.normalized();
        return true;
    });
    return c;
}

const Codec& CodecFor<Color>::get() {
    static const Codec c = scalar<Color>(FieldKind::Color, "Color", [](Color& out, const Value& v, LoadContext& ctx) {
        if (const std::string* s = textOf(v)) {
            if (!parseColorText(*s, out)) {
                ctx.error("colour \"" + *s + "\" is not #RRGGBB or #RRGGBBAA");
                return false;
            }
            return true;
        }
        static const char* const names[] = {"r", "g", "b", "a"};
        // A list of three sets alpha to 1, whatever the field held. The object form without "a"
        // goes on below and keeps the present alpha.
        if (auto* list = std::get_if<ValueList>(&v); list && list->size() == 3) {
            float f3[3];
            if (!readFloats(v, f3, 3, names, ctx, "colour")) return false;
            out = {f3[0], f3[1], f3[2], 1};
            return true;
        }
        // Channels are checked for being finite but not limited to the range 0 to 1.
        float f[4] = {out.r, out.g, out.b, out.a};
        if (!readFloats(v, f, 4, names, ctx, "colour")) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    });
    return c;
}

const Codec& CodecFor<TemplateRef>::get() {
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::TemplateRef;
        k.typeName = "template";
        k.read = [](void* f, const Value& v, LoadContext& ctx) {
            auto& t = *static_cast<TemplateRef*>(f);
            // null in the data clears the reference and counts as success.
            if (std::holds_alternative<std::monostate>(v)) {
                t.name.clear();
                return true;
            }
            static const std::string prefix = "$template/";
            const std::string* s = textOf(v);
            // rfind with position 0 tests the start of the text without searching the rest.
            if (!s || s->rfind(prefix, 0) != 0) {
                ctx.error("a template reference is written \"$template/name\", found " +
                          (s ? "\"" + *s + "\"" : std::string(describeValue(v))));
                return false;
            }
            // Only the part after the prefix is stored: "$template/door" becomes "door".
            t.name = s->substr(prefix.size());
            return true;
        };
        k.toValue = [](const void* f) -> Value { return static_cast<const TemplateRef*>(f)->name; };
        // Takes the bare name, the form toValue returns, and not the prefixed form used in scene
        // data.
        k.fromValue = [](void* f, const Value& v) {
            if (auto* s = textOf(v)) {
                static_cast<TemplateRef*>(f)->name = *s;
                return true;
            }
            return false;
        };
        return k;
    }();
    return c;
}

// A text asset can be read and shown but has no fromValue, so that function is left empty and
// cannot be called on this codec.
const Codec& CodecFor<TextAsset>::get() {
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::TextAsset;
        k.typeName = "text asset";
        // "path/in/assets.txt", or {"text": "..."} written inline.
        k.read = [](void* f, const Value& v, LoadContext& ctx) {
            auto& t = *static_cast<TextAsset*>(f);
            // An object whose "text" member is not a text falls through to the error below.
            if (const Value* inline_ = v.member("text"); inline_ && textOf(*inline_)) {
                t.name = "inline";
                t.text = *textOf(*inline_);
                return true;
            }
            const std::string* s = textOf(v);
            if (!s) {
                ctx.error(std::string("a text asset is a file name or {\"text\": ...}, found ") + describeValue(v));
                return false;
            }
            t.name = *s;
            // The name is set before the read, so after a failure the field still tells which
            // asset was asked for.
            if (!ctx.readTextAsset(t.name, t.text)) {
                ctx.error("text asset \"" + t.name + "\" could not be read");
                return false;
            }
            return true;
        };
        // Yields the content and not the file name, so comparisons work on the text itself.
        k.toValue = [](const void* f) -> Value { return static_cast<const TextAsset*>(f)->text; };
        return k;
    }();
    return c;
}

const Codec& CodecFor<Ref<GameObject>>::get() {
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::ObjectRef;
        k.typeName = "GameObject";
        k.read = [](void* f, const Value& v, LoadContext& ctx) {
            auto* r = static_cast<Ref<GameObject>*>(f);
            if (std::holds_alternative<std::monostate>(v)) {
                r->reset();
                return true;
            }
            const std::string* text = textOf(v);
            if (!text) {
                ctx.error(std::string("an object reference is \"@Path\", found ") + describeValue(v));
                return false;
            }
            if (!parseRef(*text, ctx)) return false;
            // The callback stores into the field through its address, so the field must not move
            // until the reference has been resolved.
            ctx.resolveRef(*text, nullptr, [r](Object* o) {
                auto* g = dynamic_cast<GameObject*>(o);
                if (!g)
                    if (auto* comp = dynamic_cast<Component*>(o)) g = comp->gameObject();
                *r = Ref<GameObject>(g);
            });
            return true;
        };
        // get turns a reference to a destroyed object into null, so no stale address leaves the
        // field.
        k.toValue = [](const void* f) -> Value { return ObjectValue{static_cast<const Ref<GameObject>*>(f)->get()}; };
        k.fromValue = [](void* f, const Value& v) {
            // An object of another kind fails the cast and clears the field, yet the call still
            // reports success.
            if (auto* o = std::get_if<ObjectValue>(&v)) {
                *static_cast<Ref<GameObject>*>(f) = Ref<GameObject>(dynamic_cast<GameObject*>(o->object));
                return true;
            }
            return false;
        };
        k.remap = [](void* f, const RefRemapper& map) {
            auto* r = static_cast<Ref<GameObject>*>(f);
            // Only a live reference is passed to the map. If the result is not a GameObject, the
            // field is cleared.
            if (GameObject* g = r->get()) *r = Ref<GameObject>(dynamic_cast<GameObject*>(map(g)));
        };
        return k;
    }();
    return c;
}

// The get and set functions convert between the enum at a raw address and an int, so this code can
// serve every enum without knowing its type.
Codec detail::makeEnumCodec(std::type_index type, std::function<int(const void*)> get,
                            std::function<void(void*, int)> set) {
    Codec k;
    k.kind = FieldKind::Enum;
    // The display name is taken once, when the codec is made, whereas the values are looked up at
    // each use.
    k.typeName = Registry::enumName(type);
    k.read = [type, set](void* f, const Value& v, LoadContext& ctx) {
        const auto* values = Registry::findEnum(type);
        // A number is stored without comparing it with the registered values.
        if (auto* i = std::get_if<int>(&v)) {
            set(f, *i);
            return true;
        }
        const std::string* s = textOf(v);
        // An enum without registered values cannot match a name and gets the general message at
        // the end.
        if (s && values) {
            for (auto& [n, e] : *values)
                if (n == *s) {
                    set(f, e);
                    return true;
                }
            // The message lists every valid name, so a misspelt one can be corrected from the log
            // alone.
            std::string names;
            for (auto& [n, e] : *values) names += (names.empty() ? "" : ", ") + n;
            ctx.error("\"" + *s + "\" is not one of " + names);
            return false;
        }
        ctx.error("needs a name of " + Registry::enumName(type) + ", found " + describeValue(v));
        return false;
    };
    // The runner compares enums by name when it can, else by number.
    k.toValue = [type, get](const void* f) -> Value {
        // The first registered name with this number is returned. A number without a name is
        // returned as an int, and fromValue accepts both forms.
        int v = get(f);
        if (const auto* values = Registry::findEnum(type))
            for (auto& [n, e] : *values)
                if (e == v) return n;
        return v;
    };
    k.fromValue = [type, set](void* f, const Value& v) {
        if (auto* i = std::get_if<int>(&v)) {
            set(f, *i);
            return true;
        }
        if (auto* s = textOf(v))
            if (const auto* values = Registry::findEnum(type))
                for (auto& [n, e] : *values)
                    if (n == *s) {
                        set(f, e);
                        return true;
                    }
        return false;
    };
    return k;
}

// Keeps the type_index instead of a RecordInfo pointer and looks the record up at each use, so the
// codec may be made before the record is linked.
Codec detail::makeRecordCodec(std::type_index type) {
    Codec k;
    k.kind = FieldKind::Record;
    k.recordType = type;
    k.typeName = "record";
    k.read = [type](void* f, const Value& v, LoadContext& ctx) {
        const RecordInfo* rec = Registry::findRecord(type);
        if (!rec) {
            ctx.error(std::string("record type ") + type.name() + " is not registered");
            return false;
        }
        const auto* members = std::get_if<ValueMap>(&v);
        if (!members) {
            ctx.error("record " + rec->name + " needs an object, found " + describeValue(v));
            return false;
        }
        // A bad member is noted and the loop goes on, so one load reports every mistake in the
        // record. Members accepted before or after it stay stored, and fields the data leaves out
        // keep their values.
        bool ok = true;
        for (const auto& [name, value] : *members) {
            const FieldInfo* fi = rec->findField(name);
            if (!fi) {
                ctx.error("record " + rec->name + " has no field \"" + name + "\"");
                ok = false;
                continue;
            }
            // The path names the member in messages from nested codecs. Each push needs its pop,
            // also when the read fails, or later messages would name the wrong place.
            ctx.pushPath(name);
            if (!fi->codec->read(fi->address(f), value, ctx)) ok = false;
            ctx.popPath();
        }
        return ok;
    };
    // A record has no single Value to stand for it and reads as null.
    k.toValue = [](const void*) -> Value { return std::monostate{}; };
    // Passes the map down to the fields that can hold references, so nested records and lists are
    // covered as well.
    k.remap = [type](void* f, const RefRemapper& map) {
        const RecordInfo* rec = Registry::findRecord(type);
        if (!rec) return;
        for (const FieldInfo& fi : rec->fields)
            if (fi.codec->remap) fi.codec->remap(fi.address(f), map);
    };
    return k;
}

// Works like the enum codec: get and set hide the concrete Ref type behind Object pointers.
Codec detail::makeComponentRefCodec(std::type_index type, std::function<Object*(const void*)> get,
                                    std::function<void(void*, Object*)> set) {
    Codec k;
    k.kind = FieldKind::ComponentRef;
    k.refType = type;
    k.typeName = "component";
    k.read = [type, set](void* f, const Value& v, LoadContext& ctx) {
        if (std::holds_alternative<std::monostate>(v)) {
            set(f, nullptr);
            return true;
        }
        const std::string* text = textOf(v);
        if (!text) {
            ctx.error(std::string("a component reference is \"@Path\" or \"@Path#Type\", found ") + describeValue(v));
            return false;
        }
        if (!parseRef(*text, ctx)) return false;
        // Looked up during the read and not when the codec is made, because the component type may
        // be linked later than the type that refers to it.
        const TypeInfo* want = Registry::find(type);
        if (!want) {
            ctx.error(std::string("the field's component type ") + type.name() + " is not registered");
            return false;
        }
        // The wanted type goes along so that a path to an object can be resolved to a component on
        // it. f is captured by address and must stay valid until the callback has run.
        ctx.resolveRef(*text, want, [f, set](Object* o) { set(f, o); });
        return true;
    };
    k.toValue = [get](const void* f) -> Value { return ObjectValue{get(f)}; };
    k.fromValue = [set](void* f, const Value& v) {
        if (auto* o = std::get_if<ObjectValue>(&v)) {
            set(f, o->object);
            return true;
        }
        return false;
    };
    k.remap = [get, set](void* f, const RefRemapper& map) {
        // An empty or dead reference gives null here and is left as it is.
        if (Object* o = get(f)) set(f, map(o));
    };
    return k;
}

// Handles any list through three functions for its size, its resizing and the address of an
// element. The element codec is kept by pointer and must outlive this one, which holds for the
// static codecs returned by get.
Codec detail::makeListCodec(const Codec* element, std::function<std::size_t(const void*)> size,
                            std::function<void(void*, std::size_t)> resize, std::function<void*(void*, std::size_t)> at) {
    Codec k;
    k.kind = FieldKind::List;
    k.element = element;
    k.typeName = "list of " + element->typeName;
    // Exposed so that code outside can step through the elements, since toValue gives no access to
    // them.
    k.listSize = size;
    k.listAt = at;
    k.read = [element, resize, at](void* f, const Value& v, LoadContext& ctx) {
        const auto* items = std::get_if<ValueList>(&v);
        if (!items) {
            ctx.error(std::string("needs a list, found ") + describeValue(v));
            return false;
        }
        resize(f, items->size());  // sized first: element addresses stay put while references resolve
        bool ok = true;
        for (std::size_t i = 0; i < items->size(); ++i) {
            // Adds an index such as "[2]" to the error path. Like the record codec, the loop
            // continues after a bad element to report the rest.
            ctx.pushPath("[" + std::to_string(i) + "]");
            if (!element->read(at(f, i), (*items)[i], ctx)) ok = false;
            ctx.popPath();
        }
        return ok;
    };
    // Gives the number of elements rather than their contents, which lets the runner compare the
    // length of a list.
    k.toValue = [size](const void* f) -> Value { return static_cast<int>(size(f)); };
    // Left unset for elements that cannot hold references, so a list of numbers is skipped without
    // visiting its elements.
    if (element->remap) {
        k.remap = [element, size, at](void* f, const RefRemapper& map) {
            std::size_t n = size(f);
            for (std::size_t i = 0; i < n; ++i) element->remap(at(f, i), map);
        };
    }
    return k;
}

// The base types every component shares.
ZV_TYPE(Component, void) { t.field("enabled", &Component::enabled); }
// Adds no fields of its own but must be registered, since link would otherwise give types based on
// it a null base and cut them off from Component.
ZV_TYPE(Behaviour, Component) {}

}  // namespace engine
