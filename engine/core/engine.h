// The engine: owns the scene graph, the clocks, the routine scheduler, delayed calls, the
// persistent store and the web client (made by their modules), and runs the frame loop in a fixed order:
//   input; Start of newly woken components; fixed steps (FixedUpdate, physics hooks with their
//   contact callbacks) for the game time accumulated; Update; due delayed calls; due routines;
//   tweens; LateUpdate; render; end of frame (destroys, a requested scene load, prefs commit).
// Subsystems that live outside core (physics, tweens, renderer, web pump) plug in as hooks.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/routine/routine.h"
#include "engine/time/time.h"

namespace engine {

class Prefs;
class WebClient;

enum class Phase {
    Input,        // after input state is updated (web pump, front-end polling)
    FixedStep,    // once per fixed step after FixedUpdate (physics + contacts)
    Tweens,       // after routines
    Render,       // after LateUpdate
    EndOfFrame,   // after destroys and scene loads, before the prefs commit
    SceneUnload,  // before the objects of a scene are destroyed by a load
    SceneLoaded,  // after a scene's objects are built and woken
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    static Engine* current();

    // Engine modules outside core (tweens, UI, audio, physics, scene files...) register an installer
    // during static initialisation; every new Engine runs them all, so a module adds its hooks and
    // loaders without core knowing it.
    static bool registerModule(std::string name, std::function<void(Engine&)> install);

    // ---- objects ----
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Copies the object with all its children, components and field values; references inside the
    // copied tree are re-pointed to the copies. Wakes the copy if it is active in the hierarchy.
    GameObject* instantiate(const GameObject* original, Transform* parent = nullptr);
    GameObject* instantiate(const GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject* instantiate(const TemplateRef& templ, Transform* parent = nullptr);
    GameObject* instantiate(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent = nullptr);
    // Destroy at the end of this frame, or after `seconds` of game time.
    void destroy(GameObject* obj, float seconds = 0);
    void destroy(Component* c, float seconds = 0);

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    GameObject* find(std::string_view pathOrName) const;  // active objects only, like the usual Find
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    void forEachObject(const std::function<void(GameObject*)>& fn, bool includeInactive = true) const;
    void forEachComponent(const std::function<void(Component*)>& fn, bool includeInactive = true) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachComponent([&](Component* c) {
            if (!found)
                if (auto* t = dynamic_cast<T*>(c); t && !c->isDestroying()) found = t;
        }, includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachComponent([&](Component* c) {
            if (auto* t = dynamic_cast<T*>(c); t && !c->isDestroying()) out.push_back(t);
        }, includeInactive);
        return out;
    }

    // ---- scenes ----
    // Builds a scene's root objects (not yet woken) and returns false when the scene is unknown.
    using SceneLoader = std::function<bool(Engine&, const std::string& name)>;
    // Builds a template's object tree (not yet woken, not yet attached); null when unknown.
    using TemplateLoader = std::function<GameObject*(Engine&, const std::string& name)>;
    void setSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    void setTemplateLoader(TemplateLoader loader) { templateLoader_ = std::move(loader); }
    void loadScene(const std::string& name);     // takes effect at the end of this frame
    bool loadSceneNow(const std::string& name);  // at once (start-up, runner)
    const std::string& activeSceneName() const { return sceneName_; }
    std::int64_t sceneLoadCount() const { return sceneLoads_; }

    // While building objects from a file, nothing wakes; endBuild wakes the given roots in order.
    void beginBuild() { ++building_; }
    void endBuild(const std::vector<GameObject*>& roots);
    bool building() const { return building_ > 0; }
    // A detached tree (from a template loader) becomes a root or a child, woken if live.
    GameObject* adopt(std::unique_ptr<GameObject> tree, Transform* parent, bool wake = true);

    // ---- frame ----
    void frame(double deltaSeconds);
    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return routines_; }
    void addHook(Phase phase, std::string name, std::function<void()> fn);
    void removeHooks(std::string_view name);
    // Focus changes reach OnApplicationFocus in the next frame's input phase; losing focus commits prefs.
    void queueFocus(bool focused);
    bool focused() const { return focused_; }

    // ---- delayed calls ----
    void invoke(Component* target, float seconds, std::string operation, OpArg arg);
    // `key` set: a typed call of the target's own operation (Component::invoke<Op>).
    void invoke(Component* target, float seconds, std::function<void()> fn, InvokeKey key = {});
    void cancelInvoke(const Component* target, const std::string* operation);
    void cancelInvoke(const Component* target, InvokeKey key);
    bool isInvoking(const Component* target, const std::string& operation) const;
    bool isInvoking(const Component* target, InvokeKey key) const;

    // ---- services ----
    // The store and the web client, handed over by their modules (engine/prefs, engine/web) when
    // the engine is made.
    Prefs& prefs() { return *prefs_; }
    WebClient& web() { return *web_; }
    template <class S>
    void provideStore(std::unique_ptr<S> store) {
        prefs_ = store.get();
        store_ = std::move(store);
    }
    template <class W>
    void provideWeb(std::unique_ptr<W> web) {
        web_ = web.get();
        webService_ = std::move(web);
    }

    // Commit prefs and tear everything down (OnDisable/OnDestroy run).
    void shutdown();

    // Internal: lifecycle transitions, called by GameObject/Component.
    void wakeTree(GameObject* obj);
    void sleepTree(GameObject* obj);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void wakeComponent(Component* c);

private:
    struct Invoke {
        double due;
        std::int64_t frame;
        std::uint64_t seq;
        Ref<Component> target;
        const Component* targetPtr;
        std::string operation;
        OpArg arg;
        std::function<void()> fn;
        InvokeKey key;
    };
    struct TimedDestroy {
        double due;
        Ref<Object> target;
        bool isObject;
        Object* ptr;
    };
    struct Hook {
        Phase phase;
        std::string name;
        std::function<void()> fn;
    };

    void runStarts();
    void runList(std::vector<Component*>& list, unsigned bit, void (Component::*hook)());
    void runInvokes();
    template <class Match>
    void cancelInvokes(Match matches);
    template <class Match>
    bool anyInvoke(Match matches) const;
    void runHooks(Phase phase);
    void endOfFrame();
    void processDestroys();
    void destroyNow(GameObject* obj);
    void destroyBatch(const std::vector<GameObject*>& objs);
    void destroyComponentNow(Component* c);
    void tearDown(GameObject* obj);  // callbacks for the subtree before it is freed
    void unlistComponent(Component* c);
    void deliverFocus(bool focused);
    GameObject* cloneTree(const GameObject* original, std::vector<std::pair<Object*, Object*>>& map);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> updateList_, fixedList_, lateList_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<Invoke> invokes_;  // kept sorted by (due, seq) through a heap
    std::vector<Invoke> dueNow_;   // the calls running this frame; a call may cancel a later one
    std::size_t dueNext_ = 0;
    std::vector<Hook> hooks_;
    std::vector<bool> focusQueue_;
    bool focused_ = true;
    bool listsDirty_ = false;
    int building_ = 0;
    std::uint64_t invokeSeq_ = 0;
    std::string sceneName_, pendingScene_;
    std::int64_t sceneLoads_ = 0;
    SceneLoader sceneLoader_;
    TemplateLoader templateLoader_;
    TimeState time_;
    RoutineScheduler routines_;
    std::unique_ptr<StoreService> store_;
    Prefs* prefs_ = nullptr;
    std::unique_ptr<WebService> webService_;
    WebClient* web_ = nullptr;
    Engine* previous_ = nullptr;
};

// Short forms used all over the game.
inline Engine& engineRef() { return *Engine::current(); }
void Destroy(GameObject* obj, float seconds = 0);
void Destroy(Component* c, float seconds = 0);

}  // namespace engine
