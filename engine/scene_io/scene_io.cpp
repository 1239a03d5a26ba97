// Loading scene and template files: object entries become GameObjects, component entries are
// created through the registry and their fields filled by the codecs; references are queued and
// resolved against the file's own objects once the whole file is built, before anything wakes.
// Depends on engine/core, engine/platform/log.h and nlohmann-json (no exceptions thrown).
#include "engine/scene_io/scene_io.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <unordered_map>

#include "engine/platform/log.h"

namespace engine {

namespace {

using nlohmann::json;

struct TemplateFile {
    std::string label;
    bool ok = false;
    std::string problem;  // why it is unusable, when !ok
    json root;            // the root object entry
};

struct State {
    std::string assetRoot = "assets";
    std::vector<std::string> report;
    int depth = 0;  // nested loads (templates inside a scene) share the outer report
    std::unordered_map<std::string, std::shared_ptr<const TemplateFile>> templates;  // by file path
    std::vector<std::string> building;  // templates being built, to catch one that includes itself
};

State& state() {
    static State s;
    return s;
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
    ~ReportScope() { --state().depth; }
    ReportScope(const ReportScope&) = delete;
};

const char* kindOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a text";
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "a number";
        default: return "an odd value";
    }
}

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

bool readWhole(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Only run after a failed parse, to say where the text is broken.
class ErrorFinder : public nlohmann::json_sax<json> {
public:
    std::string message = "the text is not JSON";
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        // "[json.exception.parse_error.101] parse error at line 3, ..." -> the part after the tag
        if (auto close = message.find("] "); message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            message = message.substr(close + 2);
        return false;
    }
};

std::string parseProblem(std::string_view text) {
    ErrorFinder finder;
    json::sax_parse(text, &finder);
    return "not valid JSON: " + finder.message;
}

struct PendingRef {
    std::string text;
    const TypeInfo* want;
    std::function<void(Object*)> assign;
    std::string where;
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
        pending_.push_back({refText, want, std::move(assign), where()});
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
    // a detached tree handed back there.
    GameObject* buildEntry(const json& entry, GameObject* parent, std::unique_ptr<GameObject>* detached,
                           std::size_t position) {
        if (!entry.is_object()) {
            Location at(*this, parent, parent ? "GameObject" : "", parent ? "children" : "objects");
            pushPath("[" + std::to_string(position) + "]");
            problem(std::string("an object entry is a JSON object, found ") + kindOf(entry));
            return nullptr;
        }
        std::string name = "GameObject";
        if (auto it = entry.find("name"); it != entry.end() && it->is_string()) name = it->get<std::string>();

        std::unique_ptr<GameObject> tree;
        bool fromTemplate = false;
        if (auto it = entry.find("template"); it != entry.end()) {
            Location loc(*this, parent, "GameObject", "template");
            objPath_ = (parent ? parent->path() + "/" : std::string()) + name;
            tree = templateTree(*it);
            objPath_.clear();
            fromTemplate = tree != nullptr;
        }
        if (!tree) tree = std::make_unique<GameObject>(name);
        else if (entry.contains("name")) tree->name = name;

        GameObject* g = tree.get();
        if (parent) engine_.adopt(std::move(tree), &parent->transform, false);
        else if (detached) *detached = std::move(tree);
        else engine_.adopt(std::move(tree), nullptr, false);
        apply(g, entry, fromTemplate);
        return g;
    }

    // Resolves every queued reference against the file's objects.
    void resolveAll() {
        if (pending_.empty()) return;
        std::unordered_map<std::string, GameObject*> byPath;
        byPath.reserve(pending_.size() * 2 + 64);
        for (GameObject* r : roots) index(r, std::string(), byPath);
        for (PendingRef& p : pending_) resolveOne(p, byPath);
        pending_.clear();
    }

private:
    // Sets the error location for a scope and puts the previous one back.
    struct Location {
        Location(FileLoader& l, GameObject* obj, std::string type, std::string field = {})
            : l_(l), obj_(l.obj_), type_(std::move(l.type_)), parts_(std::move(l.parts_)) {
            l.obj_ = obj;
            l.type_ = std::move(type);
            l.parts_.clear();
            if (!field.empty()) l.parts_.push_back(std::move(field));
        }
        ~Location() {
            l_.obj_ = obj_;
            l_.type_ = std::move(type_);
            l_.parts_ = std::move(parts_);
        }
        Location(const Location&) = delete;
        FileLoader& l_;
        GameObject* obj_;
        std::string type_;
        std::vector<std::string> parts_;
    };

    std::string where() const {
        std::string s = label_;
        std::string obj = !objPath_.empty() ? objPath_ : obj_ ? obj_->path() : std::string();
        if (!obj.empty()) s += ": " + obj;
        if (!type_.empty() || !parts_.empty()) {
            s += ": ";
            s += type_;
            for (std::size_t i = 0; i < parts_.size(); ++i) {
                if (parts_[i].empty() || parts_[i][0] != '[') {
                    if (i > 0 || !type_.empty()) s += '.';
                }
                s += parts_[i];
            }
        }
        return s;
    }

    void problem(const std::string& message) { error(message); }

    bool readAsset(const std::string& name, std::string& out, const char* what) {
        std::string why;
        if (!safeRelativePath(name, why)) {
            problem(std::string(what) + " path \"" + name + "\" is refused: " + why);
            return false;
        }
        return readWhole(state().assetRoot + "/" + name, out);
    }

    std::unique_ptr<GameObject> templateTree(const json& v) {
        static const std::string prefix = "$template/";
        if (!v.is_string() || v.get_ref<const std::string&>().rfind(prefix, 0) != 0) {
            problem(std::string("a template is written \"$template/name\", found ") +
                    (v.is_string() ? "\"" + v.get<std::string>() + "\"" : kindOf(v)));
            return nullptr;
        }
        std::string name = v.get<std::string>().substr(prefix.size());
        std::string why;
        auto tree = buildTemplateTree(engine_, name, why);
        if (!tree) problem("template \"" + name + "\" " + why + "; a plain object is used");
        return tree;
    }

    // Runs one codec on one field, making sure a failure is reported once.
    void readField(const FieldInfo& fi, void* owner, const json& value) {
        int before = errors_;
        if (!fi.codec->fromJson(fi.address(owner), value, *this) && errors_ == before)
            problem("the value could not be read");
    }

    void applyTransformField(const Codec& codec, void* field, const json& value) {
        int before = errors_;
        if (!codec.fromJson(field, value, *this) && errors_ == before) problem("the value could not be read");
    }

    void apply(GameObject* g, const json& entry, bool fromTemplate) {
        Location at(*this, g, "GameObject");
        const json* components = nullptr;
        const json* children = nullptr;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "components") {
                components = &v;
                continue;
            }
            if (key == "children") {
                children = &v;
                continue;
            }
            if (key == "template") continue;  // built already
            bool transformKey = key == "position" || key == "rotation" || key == "scale";
            Location field(*this, g, transformKey ? "Transform" : "GameObject", key);
            if (key == "name") {
                if (!v.is_string()) problem(std::string("needs a text, found ") + kindOf(v));
            } else if (key == "tag") {
                applyTransformField(codecOf<std::string>(), &g->tag, v);
            } else if (key == "layer") {
                applyTransformField(codecOf<int>(), &g->layer, v);
            } else if (key == "active") {
                bool on = g->activeSelf();
                applyTransformField(codecOf<bool>(), &on, v);
                g->SetActive(on);
            } else if (key == "dontDestroyOnLoad") {
                bool keep = g->dontDestroyOnLoad;
                applyTransformField(codecOf<bool>(), &keep, v);
                if (keep && g->parent()) problem("only a root object survives scene loads");
                g->dontDestroyOnLoad = keep;
            } else if (key == "position") {
                applyTransformField(codecOf<Vec3>(), &g->transform.localPosition, v);
            } else if (key == "rotation") {
                applyTransformField(codecOf<Quat>(), &g->transform.localRotation, v);
            } else if (key == "scale") {
                applyTransformField(codecOf<Vec3>(), &g->transform.localScale, v);
            } else {
                problem("unknown field");
            }
        }
        if (components) applyComponents(g, *components, fromTemplate);
        if (children) applyChildren(g, *children, fromTemplate);
    }

    void applyComponents(GameObject* g, const json& list, bool fromTemplate) {
        if (!list.is_array()) {
            Location at(*this, g, "GameObject", "components");
            problem(std::string("needs a list, found ") + kindOf(list));
            return;
        }
        // Component entries over a template fill its components of the same type in order.
        std::vector<bool> used(fromTemplate ? g->components().size() : 0, false);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            if (!c.is_object()) {
                Location at(*this, g, "GameObject", "components");
                pushPath("[" + std::to_string(i) + "]");
                problem(std::string("a component entry is a JSON object, found ") + kindOf(c));
                continue;
            }
            auto typeIt = c.find("type");
            if (typeIt == c.end() || !typeIt->is_string()) {
                Location at(*this, g, "GameObject", "components");
                pushPath("[" + std::to_string(i) + "]");
                problem("a component entry needs its \"type\" as a text");
                continue;
            }
            const std::string& typeName = typeIt->get_ref<const std::string&>();
            Location at(*this, g, typeName);
            const TypeInfo* ti = Registry::find(typeName);
            if (!ti) {
                problem("unknown component type");
                continue;
            }
            if (!ti->create) {
                problem("this component type cannot be created");
                continue;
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
            if (!comp) comp = g->addComponent(ti);
            if (!comp) {
                problem("this component type cannot be created");
                continue;
            }
            for (auto it = c.begin(); it != c.end(); ++it) {
                const std::string& key = it.key();
                if (key == "type") continue;
                if (key == "fields") {
                    if (!it->is_object()) {
                        Location f(*this, g, typeName, "fields");
                        problem(std::string("needs an object of field values, found ") + kindOf(*it));
                        continue;
                    }
                    for (auto f = it->begin(); f != it->end(); ++f) applyField(comp, ti, f.key(), f.value());
                } else if (key == "enabled") {
                    applyField(comp, ti, key, it.value());
                } else {
                    Location f(*this, g, typeName, key);
                    problem("unknown key of a component entry (expected \"type\", \"enabled\", \"fields\")");
                }
            }
        }
    }

    void applyField(Component* comp, const TypeInfo* ti, const std::string& name, const json& value) {
        parts_.push_back(name);
        if (const FieldInfo* fi = ti->findField(name)) readField(*fi, comp, value);
        else problem("unknown field");
        parts_.pop_back();
    }

    void applyChildren(GameObject* g, const json& list, bool fromTemplate) {
        if (!list.is_array()) {
            Location at(*this, g, "GameObject", "children");
            problem(std::string("needs a list, found ") + kindOf(list));
            return;
        }
        // Over a template, a child entry naming one of the template's children is applied to it.
        std::size_t templateChildren = fromTemplate ? g->children().size() : 0;
        std::vector<bool> used(templateChildren, false);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            GameObject* over = nullptr;
            if (templateChildren > 0 && c.is_object() && !c.contains("template"))
                if (auto n = c.find("name"); n != c.end() && n->is_string())
                    for (std::size_t k = 0; k < templateChildren; ++k)
                        if (!used[k] && g->children()[k]->name == n->get_ref<const std::string&>()) {
                            used[k] = true;
                            over = g->children()[k].get();
                            break;
                        }
            if (over) apply(over, c, true);
            else buildEntry(c, g, nullptr, i);
        }
    }

    static void index(GameObject* g, std::string prefix, std::unordered_map<std::string, GameObject*>& byPath) {
        prefix += g->name;
        byPath.emplace(prefix, g);  // the first in file order wins
        prefix += '/';
        for (auto& ch : g->children()) index(ch.get(), prefix, byPath);
    }

    void resolveOne(PendingRef& p, const std::unordered_map<std::string, GameObject*>& byPath) {
        auto fail = [&](const std::string& what) { report(p.where + ": reference \"" + p.text + "\" " + what); };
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
            const TypeInfo* named = Registry::find(typeName);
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
    std::string type_;
    std::vector<std::string> parts_;
    std::vector<PendingRef> pending_;
    int errors_ = 0;
};

// The parsed template file, read once per path.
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
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        file->problem = parseProblem(text);
    } else if (!doc.is_object()) {
        file->problem = "a template file is a JSON object with \"object\"";
    } else if (auto o = doc.find("object"); o != doc.end()) {
        file->root = std::move(*o);
        file->ok = true;
    } else if (auto list = doc.find("objects"); list != doc.end() && list->is_array() && !list->empty()) {
        if (list->size() > 1) report(file->label + ": a template has one root object; only the first is used");
        file->root = std::move((*list)[0]);
        file->ok = true;
    } else {
        file->problem = "a template file needs its root entry under \"object\"";
    }
    if (file->ok && !file->root.is_object()) {
        file->ok = false;
        file->problem = "the root entry is not a JSON object";
    }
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
            why = "includes itself";
            return nullptr;
        }
    s.building.push_back(name);
    FileLoader loader(e, file->label);
    std::unique_ptr<GameObject> root;
    loader.buildEntry(file->root, nullptr, &root, 0);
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

bool SceneIO::loadSceneText(Engine& e, std::string_view jsonText, const std::string& fileLabel) {
    ReportScope scope;
    json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) {
        report(fileLabel + ": " + parseProblem(jsonText));
        return false;
    }
    const json* objects = nullptr;
    if (doc.is_object())
        if (auto it = doc.find("objects"); it != doc.end() && it->is_array()) objects = &*it;
    if (!objects) {
        report(fileLabel + ": a scene file is a JSON object with an \"objects\" list");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "objects") continue;
        if (it.key() == "scene") {
            if (!it->is_string()) report(fileLabel + ": scene: needs a text, found " + kindOf(*it));
            continue;
        }
        report(fileLabel + ": " + it.key() + ": unknown key of a scene file");
    }

    e.beginBuild();
    FileLoader loader(e, fileLabel);
    loader.roots.reserve(objects->size());
    for (std::size_t i = 0; i < objects->size(); ++i)
        if (GameObject* g = loader.buildEntry((*objects)[i], nullptr, nullptr, i)) loader.roots.push_back(g);
    loader.resolveAll();
    std::vector<Ref<Object>> fresh(loader.roots.begin(), loader.roots.end());
    e.endBuild({});
    // Inside the engine's own scene load it wakes the roots; on our own we do.
    if (!e.building())
        for (auto& r : fresh)
            if (auto* g = static_cast<GameObject*>(r.get())) e.wakeTree(g);
    return true;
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

void SceneIO::install(Engine& e) {
    e.setSceneLoader([](Engine& eng, const std::string& name) {
        ReportScope scope;
        std::string why;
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
        return loadSceneText(eng, text, "scenes/" + name + ".json");
    });
    e.setTemplateLoader([](Engine& eng, const std::string& name) { return buildTemplate(eng, name); });
}

ZV_ENGINE_MODULE(scene_io) { SceneIO::install(e); }

}  // namespace engine
