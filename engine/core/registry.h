// The one bind table of the engine: every component type, record type and enum registers its
// fields and operations by name, once. Scene files, templates, messages sent by name, delayed
// calls, tween callbacks and the scenario runner all go through it.
//
// Registration (in a .cpp, inside the type's namespace):
//   ZV_TYPE(GameManager, engine::Behaviour) {
//       t.field("isPageThere", &GameManager::isPageThere);
//       t.op("OnPauseBtn", &GameManager::OnPauseBtn);
//   }
//   ZV_RECORD(TweenComponentDetail) { r.field("delay", &TweenComponentDetail::delay); }
//   ZV_ENUM(TweenType, {{"Move", TweenType::Move}, {"Scale", TweenType::Scale}});
// Definitions are collected during static initialisation and linked on first use, so the order of
// translation units does not matter.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;
struct TypeInfo;
struct RecordInfo;

// A text naming a template file in assets/templates ("$template/name" in scene files).
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// A text asset: its name and its contents, read at load time.
struct TextAsset {
    std::string name;
    std::string text;
};

// A field value as the runner and generic code see it.
struct ObjectValue {
    Object* object = nullptr;  // a live GameObject or Component, or null
    bool operator==(const ObjectValue&) const = default;
};

// The one value type of the engine's data: what a field holds (read back by the runner), and what
// scene files and templates give the codecs. A data file's numbers arrive as int when whole and
// within 32 bits, else as float; its lists and objects as ValueList and ValueMap.
struct Value;
using ValueList = std::vector<Value>;
using ValueMap = std::vector<std::pair<std::string, Value>>;  // members in file order
using ValueBase =
    std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Quat, Color, ObjectValue, ValueList, ValueMap>;
struct Value : ValueBase {
    using ValueBase::ValueBase;
    Value() = default;
    // The member of that name of a map (the first one), else null.
    const Value* member(std::string_view name) const;
    bool isNumber() const { return std::holds_alternative<int>(*this) || std::holds_alternative<float>(*this); }
    // The number as a float (0 when it is not a number).
    float number() const;
};
std::string valueToText(const Value& v);
// "a text", "a list", "an integer", ... for messages about a value of the wrong kind.
const char* describeValue(const Value& v);
// A number or flag as the text it reads back as ("2", "0.25", "true"); texts as they are.
std::string scalarText(const Value& v);

// The argument of an operation called by name.
enum class ArgKind { None, Int, Float, Text, Bool };
struct OpArg {
    bool present = false;
    std::string text;  // as written
    static OpArg none() { return {}; }
    static OpArg of(std::string t) { return {true, std::move(t)}; }
    static OpArg of(int v) { return {true, std::to_string(v)}; }
    static OpArg of(float v);
    bool toInt(int& out) const;
    bool toFloat(float& out) const;
    bool toBool(bool& out) const;
};

// Services a loader offers to codecs while reading a scene or template file.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual void error(const std::string& message) = 0;  // the context adds file and object path
    // Resolve "@Path" / "@Path#Type" once every object of the file exists. `want` is null for a
    // GameObject reference, else the component type the field holds.
    virtual void resolveRef(const std::string& refText, const TypeInfo* want, std::function<void(Object*)> assign) = 0;
    // Runs `check` once every reference of the file is resolved; a message it answers is reported
    // at the place it was queued from (an operation a scene names on a type that lacks it).
    virtual void checkAfterRefs(std::function<std::string()> check) = 0;
    virtual bool readTextAsset(const std::string& name, std::string& text) = 0;
    virtual bool readFile(const std::string& relativePath, std::string& bytes) = 0;
    virtual void pushPath(const std::string& part) = 0;
    virtual void popPath() = 0;
};

// Maps an original object or component to its copy while cloning; returns the input when outside.
using RefRemapper = std::function<Object*(Object*)>;

enum class FieldKind { Bool, Int, Float, Text, Vec2, Vec3, Quat, Color, Enum, ObjectRef, ComponentRef, TemplateRef,
                       List, Record, TextAsset, Custom };

struct Codec {
    FieldKind kind = FieldKind::Custom;
    std::string typeName;
    const Codec* element = nullptr;                    // List
    std::type_index recordType = typeid(void);         // Record
    std::type_index refType = typeid(void);            // ComponentRef
    // From a data file's value; problems go to ctx.error. False when the value was refused.
    std::function<bool(void* field, const Value& v, LoadContext& ctx)> read;
    std::function<Value(const void* field)> toValue;
    // From a value of the field's own kind (the runner, generic code); false when it does not fit.
    std::function<bool(void* field, const Value& v)> fromValue;
    std::function<std::size_t(const void* field)> listSize;
    std::function<void*(void* field, std::size_t i)> listAt;
    std::function<void(void* field, const RefRemapper& map)> remap;  // null when nothing to remap
    const RecordInfo* record() const;
};

struct FieldInfo {
    std::string name;
    const Codec* codec = nullptr;
    std::function<void*(void* owner)> access;  // null for class-wide fields
    void* staticAddress = nullptr;             // class-wide fields
    bool isStatic() const { return staticAddress != nullptr; }
    void* address(void* owner) const { return staticAddress ? staticAddress : (owner ? access(owner) : nullptr); }
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* findField(std::string_view n) const;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool isStatic = false;
    std::function<void(Component* self, const OpArg& arg)> call;
};

// A question a component answers by name (a member function taking nothing, returning a value).
struct QueryInfo {
    std::string name;
    std::function<Value(Component* self)> ask;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<QueryInfo> queries;
    // Labels of click listeners the type adds at run time that are not operations of any type;
    // scripts may press a button by them (`click PanelTween`).
    std::vector<std::string> clickLabels;
    std::function<Component*()> create;                      // null for abstract types
    std::function<Component*(const Component&)> clone;

    const FieldInfo* findField(std::string_view n) const;  // own, then bases
    const OpInfo* findOp(std::string_view n) const;
    const QueryInfo* findQuery(std::string_view n) const;
    bool isA(const TypeInfo* other) const;
    template <class F>
    void forEachField(F&& f) const {
        if (base) base->forEachField(f);
        for (const FieldInfo& fi : fields) f(fi);
    }
};

class Registry {
public:
    static const TypeInfo* find(std::string_view name);
    static const TypeInfo* find(std::type_index type);
    template <class T>
    static const TypeInfo* of() { return find(std::type_index(typeid(T))); }
    static const RecordInfo* findRecord(std::type_index type);
    static const RecordInfo* findRecord(std::string_view name);
    static const std::vector<std::pair<std::string, int>>* findEnum(std::type_index type);
    static std::vector<const TypeInfo*> all();
    // What a button may run by this name: an operation of some type, or a click label one declares.
    static bool isClickable(std::string_view name);

    // Called by the definition macros during static initialisation.
    static bool addType(std::string name, std::type_index type, std::type_index base, std::function<void(TypeInfo&)> build);
    static bool addRecord(std::string name, std::type_index type, std::function<void(RecordInfo&)> build);
    static bool addEnum(std::string name, std::type_index type, std::vector<std::pair<std::string, int>> values);
    static const std::string& enumName(std::type_index type);

private:
    static void link();
};

// ---- codecs ---------------------------------------------------------------------------------

namespace detail {
Codec makeEnumCodec(std::type_index type, std::function<int(const void*)> get, std::function<void(void*, int)> set);
Codec makeRecordCodec(std::type_index type);
Codec makeComponentRefCodec(std::type_index type, std::function<Object*(const void*)> get,
                            std::function<void(void*, Object*)> set);
Codec makeListCodec(const Codec* element, std::function<std::size_t(const void*)> size,
                    std::function<void(void*, std::size_t)> resize, std::function<void*(void*, std::size_t)> at);
}  // namespace detail

// Enums (ZV_ENUM) and records (ZV_RECORD) by default; specialised for every other field type.
template <class T, class Enable = void>
struct CodecFor {
    static const Codec& get() {
        if constexpr (std::is_enum_v<T>) {
            static const Codec c = detail::makeEnumCodec(
                typeid(T), [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); },
                [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); });
            return c;
        } else {
            static const Codec c = detail::makeRecordCodec(typeid(T));
            return c;
        }
    }
};

template <class T>
const Codec& codecOf() {
    return CodecFor<T>::get();
}

template <>
struct CodecFor<bool> { static const Codec& get(); };
template <>
struct CodecFor<int> { static const Codec& get(); };
template <>
struct CodecFor<float> { static const Codec& get(); };
template <>
struct CodecFor<std::string> { static const Codec& get(); };
template <>
struct CodecFor<Vec2> { static const Codec& get(); };
template <>
struct CodecFor<Vec3> { static const Codec& get(); };
template <>
struct CodecFor<Quat> { static const Codec& get(); };
template <>
struct CodecFor<Color> { static const Codec& get(); };
template <>
struct CodecFor<TemplateRef> { static const Codec& get(); };
template <>
struct CodecFor<TextAsset> { static const Codec& get(); };
template <>
struct CodecFor<Ref<GameObject>> { static const Codec& get(); };

template <class T>
struct CodecFor<Ref<T>> {
    static const Codec& get() {
        static const Codec c = detail::makeComponentRefCodec(
            typeid(T), [](const void* p) -> Object* { return static_cast<const Ref<T>*>(p)->get(); },
            [](void* p, Object* o) { *static_cast<Ref<T>*>(p) = Ref<T>(dynamic_cast<T*>(o)); });
        return c;
    }
};

template <class T>
struct CodecFor<std::vector<T>> {
    static const Codec& get() {
        static const Codec c = detail::makeListCodec(
            &codecOf<T>(), [](const void* p) { return static_cast<const std::vector<T>*>(p)->size(); },
            [](void* p, std::size_t n) { static_cast<std::vector<T>*>(p)->resize(n); },
            [](void* p, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(p))[i]; });
        return c;
    }
};

// ---- builders ---------------------------------------------------------------------------------

namespace detail {
template <class F>
struct ArgOf;
template <>
struct ArgOf<void> { static constexpr ArgKind kind = ArgKind::None; };
template <>
struct ArgOf<int> { static constexpr ArgKind kind = ArgKind::Int; };
template <>
struct ArgOf<float> { static constexpr ArgKind kind = ArgKind::Float; };
template <>
struct ArgOf<bool> { static constexpr ArgKind kind = ArgKind::Bool; };
template <>
struct ArgOf<std::string> { static constexpr ArgKind kind = ArgKind::Text; };

void reportBadArg(const std::string& op, const OpArg& arg, ArgKind want);

template <class A>
bool convertArg(const std::string& op, const OpArg& arg, A& out) {
    bool ok = true;
    if constexpr (std::is_same_v<A, int>) ok = arg.toInt(out);
    else if constexpr (std::is_same_v<A, float>) ok = arg.toFloat(out);
    else if constexpr (std::is_same_v<A, bool>) ok = arg.toBool(out);
    else out = arg.text;
    if (!ok) reportBadArg(op, arg, ArgOf<A>::kind);
    return ok;
}
}  // namespace detail

template <class Owner>
class FieldAdder {
public:
    explicit FieldAdder(std::vector<FieldInfo>& out) : out_(out) {}
    template <class V>
    FieldAdder& field(std::string name, V Owner::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.codec = &codecOf<V>();
        f.access = [member](void* o) -> void* { return &(static_cast<Owner*>(o)->*member); };
        out_.push_back(std::move(f));
        return *this;
    }
    template <class V>
    FieldAdder& staticField(std::string name, V* address) {
        FieldInfo f;
        f.name = std::move(name);
        f.codec = &codecOf<V>();
        f.staticAddress = address;
        out_.push_back(std::move(f));
        return *this;
    }

private:
    std::vector<FieldInfo>& out_;
};

template <class T>
class TypeBuilder : public FieldAdder<T> {
public:
    explicit TypeBuilder(TypeInfo& info) : FieldAdder<T>(info.fields), info_(info) {}

    template <class R>
    TypeBuilder& op(std::string name, R (T::*fn)()) {
        add(std::move(name), ArgKind::None, false, [fn](Component* c, const OpArg&) { (static_cast<T*>(c)->*fn)(); });
        return *this;
    }
    template <class R, class A>
    TypeBuilder& op(std::string name, R (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        std::string n = name;
        add(std::move(name), detail::ArgOf<Arg>::kind, false, [fn, n](Component* c, const OpArg& a) {
            Arg v{};
            if (detail::convertArg(n, a, v)) (static_cast<T*>(c)->*fn)(v);
        });
        return *this;
    }
    template <class R>
    TypeBuilder& staticOp(std::string name, R (*fn)()) {
        add(std::move(name), ArgKind::None, true, [fn](Component*, const OpArg&) { fn(); });
        return *this;
    }
    template <class R, class A>
    TypeBuilder& staticOp(std::string name, R (*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        std::string n = name;
        add(std::move(name), detail::ArgOf<Arg>::kind, true, [fn, n](Component*, const OpArg& a) {
            Arg v{};
            if (detail::convertArg(n, a, v)) fn(v);
        });
        return *this;
    }
    // A query: `bool IsConnected()` and the like, answered as a Value.
    template <class R>
    TypeBuilder& query(std::string name, R (T::*fn)()) {
        info_.queries.push_back(QueryInfo{std::move(name), [fn](Component* c) -> Value {
            if constexpr (std::is_same_v<R, double>) return static_cast<float>((static_cast<T*>(c)->*fn)());
            else return Value((static_cast<T*>(c)->*fn)());
        }});
        return *this;
    }
    template <class R>
    TypeBuilder& query(std::string name, R (T::*fn)() const) {
        info_.queries.push_back(QueryInfo{std::move(name), [fn](Component* c) -> Value {
            return Value((static_cast<const T*>(c)->*fn)());
        }});
        return *this;
    }
    // A click listener label the type adds that names no operation (see TypeInfo::clickLabels).
    TypeBuilder& clickLabel(std::string label) {
        info_.clickLabels.push_back(std::move(label));
        return *this;
    }
    // An operation with its own argument handling (several arguments packed in one text, etc.).
    TypeBuilder& rawOp(std::string name, ArgKind kind, bool isStatic, std::function<void(T*, const OpArg&)> fn) {
        add(std::move(name), kind, isStatic, [fn](Component* c, const OpArg& a) { fn(static_cast<T*>(c), a); });
        return *this;
    }

private:
    void add(std::string name, ArgKind kind, bool isStatic, std::function<void(Component*, const OpArg&)> call) {
        info_.ops.push_back(OpInfo{std::move(name), kind, isStatic, std::move(call)});
    }
    TypeInfo& info_;
};

template <class R>
class RecordBuilder : public FieldAdder<R> {
public:
    explicit RecordBuilder(RecordInfo& info) : FieldAdder<R>(info.fields) {}
};


}  // namespace engine

#define ZV_CONCAT_INNER(a, b) a##b
#define ZV_CONCAT(a, b) ZV_CONCAT_INNER(a, b)

// Registration. Each macro defines one function of C linkage (zvType_T, zvRecord_R, zvEnum_E,
// zvModule_NAME, zvOnRegister_NAME) that its layer's registerTypes() calls, listed in the layer's
// register_types.cpp: nothing registers from a static initialiser, so the libraries link like any
// other and a name registered twice is a link error. Sources of a program itself (tests,
// benchmarks: compiled with ZV_PROGRAM_SOURCES) also call theirs when the program starts.
#ifdef ZV_PROGRAM_SOURCES
#define ZV_AT_PROGRAM_START(FN)                                                                             \
    extern "C" void FN();                                                                                   \
    [[maybe_unused]] static const bool ZV_CONCAT(FN, _atStart) = (FN(), true);
#else
#define ZV_AT_PROGRAM_START(FN)
#endif

// Component type T (named as written) with base type Base; the body fills `t`.
#define ZV_TYPE(T, Base)                                                                                    \
    static void ZV_CONCAT(zvReflect_, T)(::engine::TypeBuilder<T> & t);                                     \
    ZV_AT_PROGRAM_START(ZV_CONCAT(zvType_, T))                                                              \
    extern "C" void ZV_CONCAT(zvType_, T)() {                                                               \
        ::engine::Registry::addType(#T, typeid(T), typeid(Base), [](::engine::TypeInfo& info) {             \
            ::engine::detail::fillFactory<T>(info);                                                         \
            ::engine::TypeBuilder<T> builder(info);                                                         \
            ZV_CONCAT(zvReflect_, T)(builder);                                                              \
        });                                                                                                 \
    }                                                                                                       \
    static void ZV_CONCAT(zvReflect_, T)([[maybe_unused]] ::engine::TypeBuilder<T> & t)

// Runs `body` (with `engine::Engine& e`) for every Engine created.
#define ZV_ENGINE_MODULE(NAME)                                                                              \
    static void ZV_CONCAT(zvModuleBody_, NAME)(::engine::Engine & e);                                       \
    extern "C" void ZV_CONCAT(zvModule_, NAME)() {                                                          \
        ::engine::Engine::registerModule(#NAME, [](::engine::Engine& e) { ZV_CONCAT(zvModuleBody_, NAME)(e); }); \
    }                                                                                                       \
    static void ZV_CONCAT(zvModuleBody_, NAME)([[maybe_unused]] ::engine::Engine & e)

// Defines FUNCTION (a layer's registerTypes(), declared in its register_types.h): calls every
// registration function LIST names (LIST(X) expands to X(zvType_A) X(zvEnum_B) ...) once, then the
// statements after LIST (the layer below's registration).
#define ZV_DECLARE_REGISTRATION(FN) extern "C" void FN();
#define ZV_CALL_REGISTRATION(FN) FN();
#define ZV_LAYER_REGISTRATION(FUNCTION, LIST, ...)                                                          \
    LIST(ZV_DECLARE_REGISTRATION)                                                                           \
    void FUNCTION() {                                                                                       \
        static bool registered = false;                                                                     \
        if (registered) return;                                                                             \
        registered = true;                                                                                  \
        LIST(ZV_CALL_REGISTRATION)                                                                          \
        __VA_ARGS__                                                                                         \
    }

// Runs `body` once, when the layer registers (settings a module declares, hooks between kits,
// scenario commands).
#define ZV_ON_REGISTER(NAME) extern "C" void ZV_CONCAT(zvOnRegister_, NAME)()

#define ZV_RECORD(R)                                                                                        \
    static void ZV_CONCAT(zvRecordFields_, R)(::engine::RecordBuilder<R> & r);                              \
    ZV_AT_PROGRAM_START(ZV_CONCAT(zvRecord_, R))                                                            \
    extern "C" void ZV_CONCAT(zvRecord_, R)() {                                                             \
        ::engine::Registry::addRecord(#R, typeid(R), [](::engine::RecordInfo& info) {                       \
            ::engine::RecordBuilder<R> builder(info);                                                       \
            ZV_CONCAT(zvRecordFields_, R)(builder);                                                         \
        });                                                                                                 \
    }                                                                                                       \
    static void ZV_CONCAT(zvRecordFields_, R)([[maybe_unused]] ::engine::RecordBuilder<R> & r)

#define ZV_ENUM(E, ...)                                                                                     \
    ZV_AT_PROGRAM_START(ZV_CONCAT(zvEnum_, E))                                                              \
    extern "C" void ZV_CONCAT(zvEnum_, E)() {                                                               \
        std::vector<std::pair<std::string, int>> v;                                                         \
        for (auto& [n, e] : std::initializer_list<std::pair<const char*, E>> __VA_ARGS__)                  \
            v.emplace_back(n, static_cast<int>(e));                                                         \
        ::engine::Registry::addEnum(#E, typeid(E), std::move(v));                                           \
    }                                                                                                       \
    static_assert(true)
