// Loading scene and template files: object entries become GameObjects, component entries are
// created through the registry and their fields filled by the codecs; references are queued and
// resolved against the file's own objects once the whole file is built, before anything wakes.
// Depends on engine/core, engine/platform/log.h and json_reader.h (the file read with simdjson,
// field values handed to the codecs as engine::Value). Nothing here throws.
#include "engine/scene_io/scene_io.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/platform/log.h"
#include "engine/scene_io/json_reader.h"

namespace engine {

namespace {

struct TemplateFile {
    std::string label;
    std::size_t bytes = 0;  // of its text
    bool ok = false;
    std::string problem;  // why it is unusable, when !ok
    JsonDoc doc;
    std::optional<JsonValue> root;  // the root object entry
};

struct State {
    std::string assetRoot = "assets";
    std::vector<std::string> report;
    int depth = 0;  // nested loads (templates inside a scene) share the outer report
    std::unordered_map<std::string, std::shared_ptr<const TemplateFile>> templates;  // by file path
    std::vector<std::string> building;  // templates being built inside one another, outermost first
    int objectDepth = 0;                // object entries being built inside one another, templates included
};

// Each nested template or object costs stack: a hostile chain must end in an error, not a crash.
constexpr std::size_t kMaxTemplateDepth = 32;
constexpr int kMaxObjectDepth = 128;
// A parsed file holds about ten times its text. Small templates (vehicles, sounds, effects) are
// built again and again and stay parsed; big ones (levels, panels) are built once per scene load,
// so they are let go when the outermost load ends instead of holding megabytes for the whole run.
constexpr std::size_t kKeptTemplateBytes = 8 * 1024;


State& state() {
    static State s;
    return s;
}

// "A -> B -> C": the templates being built, then `next`.
std::string chainWith(const std::string& next) {
    std::string s;
    for (const std::string& b : state().building) s += b + " -> ";
    return s + next;
}

void report(std::string line) {
    Log::error(line);
    state().report.push_back(std::move(line));
}

// The outermost load clears the report; loads nested in it add to it.
struct ReportScope {
    ReportScope() {
        if (state().depth++ == 0) state().report.clear();
    }
    ~ReportScope() {
        State& s = state();
        if (--s.depth > 0) return;
        std::erase_if(s.templates, [](const auto& t) { return t.second->bytes > kKeptTemplateBytes; });
    }
    ReportScope(const ReportScope&) = delete;
};

const char* kindOf(JsonValue n) { return JsonDoc::kindName(n); }

// Paths come from data files: they stay inside the asset folder.
bool safeRelativePath(std::string_view p, std::string& why) {
    if (p.empty()) {
        why = "the path is empty";
        return false;
    }
    if (p.find('\0') != std::string_view::npos) {
        why = "the path holds a NUL character";
        return false;
    }
    if (p[0] == '/' || p[0] == '\\' || (p.size() >= 2 && p[1] == ':')) {
        why = "absolute paths are not allowed";
        return false;
    }
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = p.size();
        if (p.substr(start, end - start) == "..") {
            why = "\"..\" is not allowed";
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Whole regular files only, and none larger than a data file can sensibly be.
bool readWhole(const std::string& path, std::string& out) {
    constexpr std::uintmax_t kMaxBytes = 256u << 20;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxBytes) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    out.reserve(static_cast<std::size_t>(size));
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() <= kMaxBytes) out.append(buf, n);
    bool ok = !std::ferror(f) && out.size() <= kMaxBytes;
    std::fclose(f);
    return ok;
}

// A reference waiting for the whole file; where it was written is kept in parts and only put
// into words when it fails.
struct PendingRef {
    std::string text;
    const TypeInfo* want;
    std::function<void(Object*)> assign;
    GameObject* obj;
    std::string_view type;
    std::string field;
};

struct PendingCheck {
    std::function<std::string()> check;
    GameObject* obj;
    std::string_view type;
    std::string field;
};

std::unique_ptr<GameObject> buildTemplateTree(Engine& e, const std::string& name, std::string& why);

// One file being built: the codecs' LoadContext, the error location, the queued references.
class FileLoader : public LoadContext {
public:
    FileLoader(Engine& e, std::string label) : engine_(e), label_(std::move(label)) {}

    std::vector<GameObject*> roots;

    // ---- LoadContext ----
    void error(const std::string& message) override {
        ++errors_;
        report(where() + ": " + message);
    }
    void resolveRef(const std::string& refText, const TypeInfo* want, std::function<void(Object*)> assign) override {
        pending_.push_back({refText, want, std::move(assign), obj_, type_, fieldPath()});
    }
    void checkAfterRefs(std::function<std::string()> check) override {
        checks_.push_back({std::move(check), obj_, type_, fieldPath()});
    }
    bool readTextAsset(const std::string& name, std::string& text) override { return readAsset(name, text, "text asset"); }
    bool readFile(const std::string& relativePath, std::string& bytes) override {
        return readAsset(relativePath, bytes, "file");
    }
    void pushPath(const std::string& part) override { parts_.push_back(part); }
    void popPath() override {
        if (!parts_.empty()) parts_.pop_back();
    }

    // Builds one object entry with its components and children. With a parent it becomes that
    // parent's child; without one it becomes a root of the engine, or, when `detached` is given,
    // a detached tree handed back there. Null when the entry is not an object.
    GameObject* buildEntry(JsonValue entry, GameObject* parent, std::unique_ptr<GameObject>* detached,
                           std::size_t position) {
        if (!JsonDoc::isObject(entry)) {
            Location at(*this, parent, parent ? "GameObject" : "", parent ? "children" : "objects");
            pushPath("[" + std::to_string(position) + "]");
            problem(std::string("an object entry is a JSON object, found ") + kindOf(entry));
            return nullptr;
        }
        const auto nameNode = JsonDoc::member(entry, "name");
        std::string name = nameNode && JsonDoc::isString(*nameNode) ? std::string(JsonDoc::text(*nameNode)) : "GameObject";
        DepthScope depth(detached == nullptr);  // a template's root is counted by the entry naming it
        if (depth.tooDeep()) {
            Location at(*this, parent, parent ? "GameObject" : "", parent ? "children" : "objects");
            pushPath("[" + std::to_string(position) + "]");
            problem("objects are nested more than " + std::to_string(kMaxObjectDepth) +
                    " deep (templates included); \"" + name + "\" and what it holds are left out");
            return nullptr;
        }

        std::unique_ptr<GameObject> tree;
        bool fromTemplate = false;
        if (const auto t = JsonDoc::member(entry, "template")) {
            Location loc(*this, parent, "GameObject", "template");
            objPath_ = (parent ? parent->path() + "/" : std::string()) + name;  // not made yet
            tree = templateTree(*t);
            objPath_.clear();
            fromTemplate = tree != nullptr;
        }
        if (!tree) tree = std::make_unique<GameObject>(name);
        else if (nameNode) tree->name = name;

        GameObject* g = tree.get();
        if (parent) engine_.adopt(std::move(tree), &parent->transform, false);
        else if (detached) *detached = std::move(tree);
        else engine_.adopt(std::move(tree), nullptr, false);
        apply(g, entry, fromTemplate);
        return g;
    }

    // Resolves every queued reference against the file's objects.
    void resolveAll() {
        if (!pending_.empty()) {
            std::unordered_map<std::string, GameObject*> byPath;
            byPath.reserve(pending_.size() + 64);
            std::string prefix;
            for (GameObject* r : roots) index(r, prefix, byPath);
            for (PendingRef& p : pending_) resolveOne(p, byPath);
            pending_.clear();
        }
        for (PendingCheck& c : checks_)
            if (std::string message = c.check(); !message.empty()) report(where(c.obj, c.type, c.field) + ": " + message);
        checks_.clear();
    }

private:
    struct DepthScope {
        explicit DepthScope(bool counts) : counts_(counts) { state().objectDepth += counts_; }
        ~DepthScope() { state().objectDepth -= counts_; }
        DepthScope(const DepthScope&) = delete;
        bool tooDeep() const { return state().objectDepth > kMaxObjectDepth; }
        int counts_;
    };

    // Sets the error location (object, type, field) for a scope and puts the previous one back.
    // `type` must outlive the load (a literal, a registry name or text of the document).
    struct Location {
        Location(FileLoader& l, GameObject* obj, std::string_view type, std::string_view field = {})
            : l_(l), obj_(l.obj_), type_(l.type_), base_(l.partsBase_), size_(l.parts_.size()) {
            l.obj_ = obj;
            l.type_ = type;
            l.partsBase_ = l.parts_.size();
            if (!field.empty()) l.parts_.emplace_back(field);
        }
        ~Location() {
            l_.parts_.resize(size_);
            l_.obj_ = obj_;
            l_.type_ = type_;
            l_.partsBase_ = base_;
        }
        Location(const Location&) = delete;
        FileLoader& l_;
        GameObject* obj_;
        std::string_view type_;
        std::size_t base_, size_;
    };

    // "steps[1].target": the field parts of the current location.
    std::string fieldPath() const {
        std::string s;
        for (std::size_t i = partsBase_; i < parts_.size(); ++i) {
            if (i > partsBase_ && (parts_[i].empty() || parts_[i][0] != '[')) s += '.';
            s += parts_[i];
        }
        return s;
    }

    std::string where(GameObject* obj, std::string_view type, const std::string& field) const {
        std::string s = label_;
        std::string path = !objPath_.empty() ? objPath_ : obj ? obj->path() : std::string();
        if (!path.empty()) s += ": " + path;
        if (!type.empty() || !field.empty()) {
            s += ": ";
            s += type;
            if (!type.empty() && !field.empty() && field[0] != '[') s += '.';
            s += field;
        }
        return s;
    }
    std::string where() const { return where(obj_, type_, fieldPath()); }

    void problem(const std::string& message) { error(message); }

    // Calls f(name, value) for each member of an object, skipping (and reporting) repeated names:
    // applying a field twice could leave queued references pointing at replaced list elements.
    template <class F>
    void members(JsonValue object, F&& f) {
        std::vector<std::string_view>& seen = seenKeys_;
        const std::size_t mark = seen.size();  // nested calls stack their names above ours
        for (simdjson::dom::key_value_pair m : JsonDoc::members(object)) {
            if (std::find(seen.begin() + static_cast<std::ptrdiff_t>(mark), seen.end(), m.key) != seen.end()) {
                problem("\"" + std::string(m.key) + "\" is written twice; the first is used");
                continue;
            }
            seen.push_back(m.key);
            f(m.key, m.value);
        }
        seen.resize(mark);
    }

    bool readAsset(const std::string& name, std::string& out, const char* what) {
        std::string why;
        if (!safeRelativePath(name, why)) {
            problem(std::string(what) + " path \"" + name + "\" is refused: " + why);
            return false;
        }
        return readWhole(state().assetRoot + "/" + name, out);
    }

    std::unique_ptr<GameObject> templateTree(JsonValue v) {
        static constexpr std::string_view prefix = "$template/";
        const bool isText = JsonDoc::isString(v);
        std::string_view text = isText ? JsonDoc::text(v) : std::string_view();
        if (!isText || text.substr(0, prefix.size()) != prefix) {
            problem(std::string("a template is written \"$template/name\", found ") +
                    (isText ? "\"" + std::string(text) + "\"" : kindOf(v)));
            return nullptr;
        }
        std::string name(text.substr(prefix.size()));
        std::string why;
        auto tree = buildTemplateTree(engine_, name, why);
        if (!tree) problem("template \"" + name + "\" " + why + "; a plain object is used");
        return tree;
    }

    // The value as the codecs take it. Texts and short lists of numbers (vectors, colours,
    // rotations) are written into kept scratch values, so the common fields cost no allocation;
    // a codec only reads the value during its call.
    const Value& valueOf(JsonValue v, Value& holder) {
        if (JsonDoc::isString(v)) {
            std::get<std::string>(scratchText_).assign(JsonDoc::text(v));
            return scratchText_;
        }
        if (JsonDoc::isArray(v)) {
            simdjson::dom::array a = JsonDoc::elements(v);
            const std::size_t n = a.size();
            bool numbers = n > 0 && n <= kScratchLists;
            if (numbers)
                for (JsonValue c : a) numbers = numbers && JsonDoc::isNumber(c);
            if (numbers) {
                Value& list = scratchLists_[n - 1];
                if (!std::holds_alternative<ValueList>(list)) list = ValueList(n);
                auto& items = std::get<ValueList>(list);
                std::size_t i = 0;
                for (JsonValue c : a) items[i++] = JsonDoc::toValue(c);
                return list;
            }
        }
        holder = JsonDoc::toValue(v);
        return holder;
    }

    // Runs one codec on one value, making sure a failure is reported once.
    void readValue(const Codec& codec, void* field, JsonValue value) {
        int before = errors_;
        Value holder;
        if (!codec.read(field, valueOf(value, holder), *this) && errors_ == before)
            problem("the value could not be read");
    }

    void apply(GameObject* g, JsonValue entry, bool fromTemplate) {
        Location at(*this, g, "GameObject");
        std::optional<JsonValue> components, children;
        members(entry, [&](std::string_view key, JsonValue v) {
            if (key == "components") {
                components = v;
                return;
            }
            if (key == "children") {
                children = v;
                return;
            }
            if (key == "template") return;  // built already
            bool transformKey = key == "position" || key == "rotation" || key == "scale";
            Location field(*this, g, transformKey ? "Transform" : "GameObject", key);
            if (key == "name") {
                if (!JsonDoc::isString(v)) problem(std::string("needs a text, found ") + kindOf(v));
            } else if (key == "tag") {
                readValue(codecOf<std::string>(), &g->tag, v);
            } else if (key == "layer") {
                readValue(codecOf<int>(), &g->layer, v);
            } else if (key == "active") {
                bool on = g->activeSelf();
                readValue(codecOf<bool>(), &on, v);
                g->SetActive(on);
            } else if (key == "survivesSceneLoads") {
                bool keep = g->survivesSceneLoads;
                readValue(codecOf<bool>(), &keep, v);
                if (keep && g->parent()) problem("only a root object survives scene loads");
                g->survivesSceneLoads = keep;
            } else if (key == "position") {
                readValue(codecOf<Vec3>(), &g->transform.localPosition, v);
            } else if (key == "rotation") {
                readValue(codecOf<Quat>(), &g->transform.localRotation, v);
            } else if (key == "scale") {
                readValue(codecOf<Vec3>(), &g->transform.localScale, v);
            } else {
                problem("unknown field");
            }
        });
        if (components) applyComponents(g, *components, fromTemplate);
        if (children) applyChildren(g, *children, fromTemplate);
    }

    void applyComponents(GameObject* g, JsonValue list, bool fromTemplate) {
        if (!JsonDoc::isArray(list)) {
            Location at(*this, g, "GameObject", "components");
            problem(std::string("needs a list, found ") + kindOf(list));
            return;
        }
        // Component entries over a template fill its components of the same type in order.
        std::vector<bool> used(fromTemplate ? g->components().size() : 0, false);
        std::size_t i = 0;
        for (JsonValue c : JsonDoc::elements(list)) applyComponent(g, c, i++, used);
    }

    void applyComponent(GameObject* g, JsonValue c, std::size_t i, std::vector<bool>& used) {
        const auto typeNode = JsonDoc::member(c, "type");
        if (!typeNode || !JsonDoc::isString(*typeNode)) {
            Location at(*this, g, "GameObject", "components");
            pushPath("[" + std::to_string(i) + "]");
            problem(JsonDoc::isObject(c) ? std::string("a component entry needs its \"type\" as a text")
                                 : std::string("a component entry is a JSON object, found ") + kindOf(c));
            return;
        }
        std::string_view typeName = JsonDoc::text(*typeNode);
        Location at(*this, g, typeName);
        const TypeInfo* ti = findType(typeName);
        if (!ti) {
            problem("unknown component type");
            return;
        }
        Component* comp = nullptr;
        for (std::size_t k = 0; k < used.size(); ++k) {
            Component* existing = g->components()[k].get();
            if (!used[k] && existing->typeInfo() == ti) {
                used[k] = true;
                comp = existing;
                break;
            }
        }
        if (!comp && ti->create) comp = g->addComponent(ti);
        if (!comp) {
            problem("this component type cannot be created");
            return;
        }
        members(c, [&](std::string_view key, JsonValue v) {
            if (key == "type") return;
            if (key == "fields") {
                if (!JsonDoc::isObject(v)) {
                    parts_.push_back("fields");
                    problem(std::string("needs an object of field values, found ") + kindOf(v));
                    parts_.pop_back();
                    return;
                }
                members(v, [&](std::string_view name, JsonValue value) { applyField(comp, ti, name, value); });
            } else if (key == "enabled") {
                applyField(comp, ti, key, v);
            } else {
                parts_.emplace_back(key);
                problem("unknown key of a component entry (\"type\", \"enabled\" and \"fields\" are known)");
                parts_.pop_back();
            }
        });
    }

    void applyField(Component* comp, const TypeInfo* ti, std::string_view name, JsonValue value) {
        parts_.emplace_back(name);
        if (const FieldInfo* fi = ti->findField(name)) readValue(*fi->codec, fi->address(comp), value);
        else problem("unknown field");
        parts_.pop_back();
    }

    void applyChildren(GameObject* g, JsonValue list, bool fromTemplate) {
        if (!JsonDoc::isArray(list)) {
            Location at(*this, g, "GameObject", "children");
            problem(std::string("needs a list, found ") + kindOf(list));
            return;
        }
        // Over a template, a child entry naming one of the template's children is applied to it.
        std::size_t templateChildren = fromTemplate ? g->children().size() : 0;
        std::vector<bool> used(templateChildren, false);
        std::size_t i = 0;
        for (JsonValue c : JsonDoc::elements(list)) {
            GameObject* over = nullptr;
            if (templateChildren > 0 && JsonDoc::isObject(c) && !JsonDoc::member(c, "template"))
                if (const auto n = JsonDoc::member(c, "name"); n && JsonDoc::isString(*n))
                    for (std::size_t k = 0; k < templateChildren; ++k)
                        if (!used[k] && g->children()[k]->name == JsonDoc::text(*n)) {
                            used[k] = true;
                            over = g->children()[k].get();
                            break;
                        }
            if (over) apply(over, c, true);
            else buildEntry(c, g, nullptr, i);
            ++i;
        }
    }

    static void index(GameObject* g, std::string& prefix, std::unordered_map<std::string, GameObject*>& byPath) {
        std::size_t mark = prefix.size();
        prefix += g->name;
        byPath.emplace(prefix, g);  // the first in file order wins
        if (!g->children().empty()) {
            prefix += '/';
            for (auto& ch : g->children()) index(ch.get(), prefix, byPath);
        }
        prefix.resize(mark);
    }

    // Component types by name, looked up once per file.
    const TypeInfo* findType(std::string_view name) {
        if (auto it = types_.find(name); it != types_.end()) return it->second;
        const TypeInfo* t = Registry::find(name);
        types_.emplace(name, t);
        return t;
    }

    void resolveOne(PendingRef& p, const std::unordered_map<std::string, GameObject*>& byPath) {
        auto fail = [&](const std::string& what) {
            report(where(p.obj, p.type, p.field) + ": reference \"" + p.text + "\" " + what);
        };
        std::string_view body(p.text);
        if (!body.empty() && body[0] == '@') body.remove_prefix(1);
        std::string_view path = body, typeName;
        if (auto hash = body.find('#'); hash != std::string_view::npos) {
            path = body.substr(0, hash);
            typeName = body.substr(hash + 1);
            if (typeName.empty()) return fail("names no component type after #");
        }
        if (path.empty()) return fail("names no object");
        auto it = byPath.find(std::string(path));
        if (it == byPath.end()) return fail("matches no object of this file");
        GameObject* g = it->second;
        Object* target = g;
        if (!typeName.empty()) {
            const TypeInfo* named = findType(typeName);
            if (!named) return fail("names an unknown component type");
            Component* c = g->getComponent(named);
            if (!c) return fail("finds no " + std::string(typeName) + " on that object");
            if (p.want && !c->typeInfo()->isA(p.want))
                return fail("is a " + c->typeInfo()->name + ", the field holds a " + p.want->name);
            target = c;
        } else if (p.want) {
            Component* c = g->getComponent(p.want);
            if (!c) return fail("finds no " + p.want->name + " on that object");
            target = c;
        }
        p.assign(target);
    }

    Engine& engine_;
    std::string label_;
    GameObject* obj_ = nullptr;
    std::string objPath_;  // overrides obj_ while the object is not yet made
    std::string_view type_;
    std::vector<std::string> parts_;  // field, record fields and list indices, innermost last
    std::size_t partsBase_ = 0;       // where the current location's parts start
    std::unordered_map<std::string_view, const TypeInfo*> types_;
    static constexpr std::uint32_t kScratchLists = 8;
    Value scratchText_ = std::string();
    Value scratchLists_[kScratchLists];
    std::vector<PendingRef> pending_;
    std::vector<PendingCheck> checks_;
    std::vector<std::string_view> seenKeys_;  // member names of the objects being walked
    int errors_ = 0;
};

// The parsed template file, read once per path (big ones once per outermost load).
std::shared_ptr<const TemplateFile> templateFile(const std::string& name, std::string& why) {
    std::string unsafe;
    if (!safeRelativePath(name, unsafe)) {
        why = "is refused: " + unsafe;
        return nullptr;
    }
    State& s = state();
    std::string path = s.assetRoot + "/templates/" + name + ".json";
    if (auto it = s.templates.find(path); it != s.templates.end()) return it->second;
    std::string text;
    if (!readWhole(path, text)) {
        why = "has no file " + path;
        return nullptr;
    }
    auto file = std::make_shared<TemplateFile>();
    file->label = "templates/" + name + ".json";
    file->bytes = text.size();
    JsonDoc& doc = file->doc;
    if (!doc.parse(std::move(text))) {
        file->problem = "not valid JSON: " + doc.error();
    } else if (!JsonDoc::isObject(doc.root())) {
        file->problem = "a template file is a JSON object with its root entry under \"object\"";
    } else if (const auto o = JsonDoc::member(doc.root(), "object")) {
        file->root = o;
    } else if (const auto list = JsonDoc::member(doc.root(), "objects"); list && JsonDoc::count(*list) > 0 &&
                                                                         JsonDoc::isArray(*list)) {
        if (JsonDoc::count(*list) > 1) report(file->label + ": a template has one root object; only the first is used");
        file->root = list->at(0).value_unsafe();
    } else {
        file->problem = "a template file needs its root entry under \"object\"";
    }
    if (file->root && !JsonDoc::isObject(*file->root)) {
        file->problem = std::string("the root entry is not a JSON object but ") + kindOf(*file->root);
        file->root.reset();
    }
    file->ok = file->root.has_value();
    s.templates[path] = file;
    return file;
}

std::unique_ptr<GameObject> buildTemplateTree(Engine& e, const std::string& name, std::string& why) {
    auto file = templateFile(name, why);
    if (!file) return nullptr;
    if (!file->ok) {
        report(file->label + ": " + file->problem);
        why = "is unreadable";
        return nullptr;
    }
    State& s = state();
    for (const std::string& b : s.building)
        if (b == name) {
            why = "includes itself (" + chainWith(name) + ")";
            return nullptr;
        }
    if (s.building.size() >= kMaxTemplateDepth) {
        why = "is nested too deeply (more than " + std::to_string(kMaxTemplateDepth) +
              " templates inside one another: " + chainWith(name) + ")";
        return nullptr;
    }
    s.building.push_back(name);
    FileLoader loader(e, file->label);
    std::unique_ptr<GameObject> root;
    loader.buildEntry(*file->root, nullptr, &root, 0);
    loader.roots.push_back(root.get());
    loader.resolveAll();
    s.building.pop_back();
    return root;
}

}  // namespace

void SceneIO::setAssetRoot(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    state().assetRoot = std::move(dir);
    state().templates.clear();
}

const std::string& SceneIO::assetRoot() { return state().assetRoot; }

void SceneIO::clearTemplateCache() { state().templates.clear(); }

const std::vector<std::string>& SceneIO::lastReport() { return state().report; }

namespace {

bool loadScene(Engine& e, std::string text, const std::string& fileLabel) {
    ReportScope scope;
    JsonDoc doc;
    if (!doc.parse(std::move(text))) {
        report(fileLabel + ": not valid JSON: " + doc.error());
        return false;
    }
    const auto objects = JsonDoc::member(doc.root(), "objects");
    if (!objects || !JsonDoc::isArray(*objects)) {
        report(fileLabel + ": a scene file is a JSON object with an \"objects\" list");
        return false;
    }
    for (simdjson::dom::key_value_pair m : JsonDoc::members(doc.root())) {
        if (m.key == "objects") continue;
        if (m.key == "scene") {
            if (!JsonDoc::isString(m.value)) report(fileLabel + ": scene: needs a text, found " + kindOf(m.value));
            continue;
        }
        report(fileLabel + ": " + std::string(m.key) + ": unknown key of a scene file");
    }

    e.beginBuild();
    FileLoader loader(e, fileLabel);
    loader.roots.reserve(JsonDoc::count(*objects));
    std::size_t i = 0;
    for (JsonValue entry : JsonDoc::elements(*objects)) {
        if (GameObject* g = loader.buildEntry(entry, nullptr, nullptr, i)) loader.roots.push_back(g);
        ++i;
    }
    loader.resolveAll();
    std::vector<Ref<Object>> fresh(loader.roots.begin(), loader.roots.end());
    e.endBuild({});
    // Inside the engine's own scene load it wakes the roots; on our own we do.
    if (!e.building())
        for (auto& r : fresh)
            if (auto* g = static_cast<GameObject*>(r.get())) e.wakeTree(g);
    return true;
}

}  // namespace

bool SceneIO::loadSceneText(Engine& e, std::string_view jsonText, const std::string& fileLabel) {
    return loadScene(e, std::string(jsonText), fileLabel);
}

GameObject* SceneIO::buildTemplate(Engine& e, const std::string& name) {
    ReportScope scope;
    e.beginBuild();
    std::string why;
    std::unique_ptr<GameObject> tree = buildTemplateTree(e, name, why);
    e.endBuild({});
    if (!tree) report("templates/" + name + ".json: template \"" + name + "\" " + why);
    return tree.release();
}

namespace {
std::function<std::string(const std::string&)>& sceneFileResolver() {
    static std::function<std::string(const std::string&)> r;
    return r;
}
}  // namespace

void SceneIO::setSceneFileResolver(std::function<std::string(const std::string& sceneName)> resolver) {
    sceneFileResolver() = std::move(resolver);
}

std::string SceneIO::sceneFileFor(const std::string& sceneName) {
    auto& r = sceneFileResolver();
    std::string file = r ? r(sceneName) : std::string();
    return file.empty() ? sceneName : file;
}

void SceneIO::install(Engine& e) {
    e.setSceneLoader([](Engine& eng, const std::string& sceneName) {
        ReportScope scope;
        std::string why;
        const std::string name = sceneFileFor(sceneName);
        if (!safeRelativePath(name, why)) {
            report("scene \"" + name + "\" is refused: " + why);
            return false;
        }
        std::string path = state().assetRoot + "/scenes/" + name + ".json";
        std::string text;
        if (!readWhole(path, text)) {
            report("scene file " + path + " could not be read");
            return false;
        }
        return loadScene(eng, std::move(text), "scenes/" + name + ".json");
    });
    e.setTemplateLoader([](Engine& eng, const std::string& name) { return buildTemplate(eng, name); });
}

ZV_ENGINE_MODULE(scene_io) { SceneIO::install(e); }

}  // namespace engine
