// The frame loop, the lifecycle transitions, deferred destroys, delayed calls and scene loads.
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/input/input.h"
#include "engine/platform/log.h"

namespace engine {

namespace {
// The most recently constructed engine; each remembers the one before it in previous_, so engines
// can nest.
Engine* gEngine = nullptr;

struct InvokeLater {
    template <class I>
    bool operator()(const I& a, const I& b) const {
        // The standard heap functions keep the greatest element in front, so the comparison is
        // reversed to bring the earliest call there. Equal times go by sequence number: of two
        // calls due at 2.0, the one scheduled first runs first.
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
};
}  // namespace

Engine* Engine::current() { return gEngine; }

namespace {
std::vector<std::pair<std::string, std::function<void(Engine&)>>>& modules() {
    // A static inside the function is built on first use, so a module may register during static
    // initialisation, whatever order the source files are initialised in.
    static std::vector<std::pair<std::string, std::function<void(Engine&)>>> m;
    return m;
}
}  // namespace

bool Engine::registerModule(std::string name, std::function<void(Engine&)> install) {
    modules().emplace_back(std::move(name), std::move(install));
    // The constant result lets a registration serve as the initialiser of a static variable. Only
    // engines constructed afterwards install the module.
    return true;
}

Engine::Engine() {
    previous_ = gEngine;
    // The engine becomes current, with its clock and scheduler bound, before the modules are
    // installed, so an installer can already use Engine::current().
    gEngine = this;
    Time::bind(&time_);
    RoutineScheduler::setCurrent(&routines_);
    for (auto& [name, install] : modules()) install(*this);
}

Engine::~Engine() {
    // Runs while this engine is still current, because OnDisable and OnDestroy may reach it
    // through Engine::current().
    shutdown();
    if (gEngine == this) gEngine = previous_;
    Time::bind(gEngine ? &gEngine->time_ : nullptr);
    RoutineScheduler::setCurrent(gEngine ? &gEngine->routines_ : nullptr);
}

void Engine::shutdown() {
    if (store_) store_->commit();
    routines_.stopAll();
    // OnDestroy may create new root objects, so the sweep repeats, but at most eight times in case
    // every round makes more.
    for (int round = 0; round < 8 && !roots_.empty(); ++round) {
        std::vector<GameObject*> all;
        for (auto& r : roots_) all.push_back(r.get());
        destroyBatch(all);
    }
    // Cleared after the objects are gone, since their callbacks can still add to these queues.
    invokes_.clear();
    timedDestroys_.clear();
    destroyQueue_.clear();
    startQueue_.clear();
    updateList_.clear();
    fixedList_.clear();
    lateList_.clear();
    if (webService_) webService_->cancelAll();
}

// ---- objects -----------------------------------------------------------------------------------

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    return adopt(std::move(obj), parent ? &parent->transform : nullptr, true);
}

GameObject* Engine::adopt(std::unique_ptr<GameObject> tree, Transform* parent, bool wake) {
    // The raw pointer stays valid after the move below, as only ownership passes to the parent or
    // to the root list.
    GameObject* g = tree.get();
    if (!g) return nullptr;
    if (parent) {
        GameObject* p = parent->gameObject();
        g->parent_ = p;
        p->children_.push_back(std::move(tree));
    } else {
        g->parent_ = nullptr;
        roots_.push_back(std::move(tree));
    }
    // During a build nothing wakes here; whoever opened the build wakes the tree once it is
    // complete.
    if (wake && !building() && g->activeInHierarchy()) wakeTree(g);
    return g;
}

// Copies the tree depth first and records each original with its copy in `map`. The caller owns
// the returned object, and nothing in it has been woken or had its references redirected yet.
GameObject* Engine::cloneTree(const GameObject* original, std::vector<std::pair<Object*, Object*>>& map) {
    auto* g = new GameObject(original->name);
    g->tag = original->tag;
    g->layer = original->layer;
    // Set directly rather than through a setter, so no lifecycle callback runs on the half-built
    // copy.
    g->active_ = original->active_;
    g->transform.localPosition = original->transform.localPosition;
    g->transform.localRotation = original->transform.localRotation;
    g->transform.localScale = original->transform.localScale;
    map.emplace_back(const_cast<GameObject*>(original), g);
    for (const auto& c : original->components_) {
        if (c->isDestroying()) continue;
        const TypeInfo* ti = c->typeInfo();
        if (!ti || !ti->clone) {
            Log::warn("cannot copy a component of an unregistered type on \"" + original->name + "\"");
            continue;
        }
        Component* nc = ti->clone(*c);
        // The copy constructor leaves the owner empty, so it is set here.
        nc->owner_ = g;
        g->components_.emplace_back(nc);
        map.emplace_back(c.get(), nc);
    }
    for (const auto& ch : original->children_) {
        if (ch->destroying_) continue;
        GameObject* cc = cloneTree(ch.get(), map);
        cc->parent_ = g;
        g->children_.emplace_back(cc);
    }
    return g;
}

GameObject* Engine::instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log::error("instantiate: the original object is missing");
        return nullptr;
    }
    std::vector<std::pair<Object*, Object*>> pairs;
    std::unique_ptr<GameObject> copy(cloneTree(original, pairs));
    std::unordered_map<Object*, Object*> lookup(pairs.begin(), pairs.end());
    // References into the copied tree are redirected to the copies, and those pointing outside
    // stay as they are: a button that refers to its own child gets the new child, but one that
    // refers to the scene's camera keeps that camera.
    RefRemapper remap = [&lookup](Object* o) -> Object* {
        auto it = lookup.find(o);
        return it == lookup.end() ? o : it->second;
    };
    // A second pass after all the cloning, because a field may refer to an object that is copied
    // later than its holder.
    for (auto& [from, to] : pairs) {
        auto* c = dynamic_cast<Component*>(to);
        if (!c) continue;
        const TypeInfo* ti = c->typeInfo();
        if (!ti) continue;
        ti->forEachField([&](const FieldInfo& f) {
            // Static fields belong to the type, not to the copy; remapping one would change it for
            // the original as well.
            if (!f.isStatic() && f.codec->remap) f.codec->remap(f.address(c), remap);
        });
    }
    return adopt(std::move(copy), parent, true);
}

GameObject* Engine::instantiate(const GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
    if (!original) return instantiate(original, parent);
    // Place before waking, so Awake sees the final pose.
    ++building_;
    GameObject* g = instantiate(original, parent);
    --building_;
    if (!g) return nullptr;
    g->transform.setPosition(position);
    g->transform.setRotation(rotation);
    // Inside an outer build the copy stays asleep, and that build has to wake it.
    if (!building() && g->activeInHierarchy()) wakeTree(g);
    return g;
}

GameObject* Engine::instantiate(const TemplateRef& templ, Transform* parent) {
    return instantiate(templ, Vec3{}, Quat{}, parent);
}

GameObject* Engine::instantiate(const TemplateRef& templ, Vec3 position, Quat rotation, Transform* parent) {
    if (!templateLoader_) {
        Log::error("no template loader: cannot create \"" + templ.name + "\"");
        return nullptr;
    }
    ++building_;
    GameObject* raw = templateLoader_(*this, templ.name);
    --building_;
    if (!raw) {
        Log::error("template \"" + templ.name + "\" could not be created");
        return nullptr;
    }
    // Takes ownership at once, so the tree is not leaked if something below throws.
    std::unique_ptr<GameObject> tree(raw);
    // Keep the template's own pose relative to the given one.
    Vec3 localPos = tree->transform.localPosition;
    Quat localRot = tree->transform.localRotation;
    ++building_;
    GameObject* g = adopt(std::move(tree), parent, false);
    --building_;
    // The template's offset is turned by the given rotation and then added: with no rotation, a
    // template at (0, 2, 0) placed at (10, 0, 0) ends up at (10, 2, 0).
    g->transform.setPosition(position + rotation * localPos);
    g->transform.setRotation(rotation * localRot);
    if (!building() && g->activeInHierarchy()) wakeTree(g);
    return g;
}

void Engine::destroy(GameObject* obj, float seconds) {
    if (!obj) return;
    // Delays count game time, so they stand still while the time scale is 0. Zero, negative and
    // NaN delays go to the queue emptied at the end of the frame. The Ref lets a target that has
    // died in the meantime be skipped.
    if (seconds > 0) timedDestroys_.push_back({time_.time + Time::delaySeconds(seconds), Ref<Object>(obj), true, obj});
    else destroyQueue_.push_back(Ref<Object>(obj));
}

void Engine::destroy(Component* c, float seconds) {
    if (!c) return;
    if (seconds > 0) timedDestroys_.push_back({time_.time + Time::delaySeconds(seconds), Ref<Object>(c), false, c});
    else destroyQueue_.push_back(Ref<Object>(c));
}

void Destroy(GameObject* obj, float seconds) {
    if (Engine* e = Engine::current()) e->destroy(obj, seconds);
}
void Destroy(Component* c, float seconds) {
    if (Engine* e = Engine::current()) e->destroy(c, seconds);
}

void Engine::forEachObject(const std::function<void(GameObject*)>& fn, bool includeInactive) const {
    std::vector<GameObject*> stack;
    // Roots and children are pushed in reverse so that they pop in hierarchy order: with roots A
    // and B and a child A1, the visit goes A, A1, B.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Skipping an object here skips everything below it, as its children are never pushed.
        if (g->destroying_) continue;
        if (!includeInactive && !g->active_) continue;
        // The stack holds plain pointers, so the callback must not free objects at once; destroy()
        // only queues them. Children that it adds to this object are still visited.
        fn(g);
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
}

void Engine::forEachComponent(const std::function<void(Component*)>& fn, bool includeInactive) const {
    forEachObject([&](GameObject* g) {
        // The callback must not add or remove components on the object being visited, as that
        // would invalidate this iteration.
        for (auto& c : g->components_)
            if (!c->isDestroying()) fn(c.get());
    }, includeInactive);
}

GameObject* Engine::find(std::string_view pathOrName) const {
    if (pathOrName.find('/') != std::string_view::npos) {
        std::string_view p = pathOrName;
        if (!p.empty() && p.front() == '/') p.remove_prefix(1);
        auto slash = p.find('/');
        // "UI/Panel/Ok" splits into the root "UI" and the path "Panel/Ok" below it. With a leading
        // slash and no other, as in "/UI", only roots are considered.
        std::string_view head = p.substr(0, slash);
        for (auto& r : roots_) {
            if (r->destroying_ || r->name != head || !r->active_) continue;
            if (slash == std::string_view::npos) return r.get();
            GameObject* g = r->findChild(p.substr(slash + 1));
            // When this root has no active match, the search moves on to the next root of the same
            // name.
            if (g && g->activeInHierarchy()) return g;
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    forEachObject([&](GameObject* g) {
        // The walk cannot be stopped early, so the check on `found` keeps the first match from
        // being replaced by a later one.
        if (!found && g->name == pathOrName) found = g;
    }, false);
    return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject* g) {
        if (!found && g->tag == tag) found = g;
    }, false);
    return found;
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject* g) {
        if (g->tag == tag) out.push_back(g);
    }, false);
    return out;
}

// ---- lifecycle ---------------------------------------------------------------------------------

void Engine::wakeComponent(Component* c) {
    if (c->destroying_) return;
    if (!c->awake_) {
        // Set before Awake() runs, so waking the same component again from inside it does not
        // repeat the call or list it twice.
        c->awake_ = true;
        auto list = [&](std::vector<Component*>& l, unsigned bit) {
            // A component joins the per-frame lists once, on its first wake, and stays on them
            // while disabled; runList() skips it then.
            if (c->hookMask_ & bit) l.push_back(c);
        };
        list(updateList_, HookUpdate);
        list(fixedList_, HookFixedUpdate);
        list(lateList_, HookLateUpdate);
        c->Awake();
    }
    GameObject* g = c->owner_;
    // Checked again because Awake() may have destroyed the component or deactivated its object.
    if (g && !c->destroying_ && g->activeInHierarchy()) enableComponent(c);
}

void Engine::enableComponent(Component* c) {
    if (c->enabledState_ || !c->enabled || !c->awake_ || c->destroying_) return;
    // Set before the callback, so if OnEnable() disables the component again, disableComponent()
    // sees it as enabled and OnDisable() runs as its partner.
    c->enabledState_ = true;
    c->OnEnable();
    // Start() waits for runStarts(). The queued flag keeps a component that is switched off and on
    // again before then from being queued twice.
    if (!c->started_ && !c->queuedForStart_) {
        c->queuedForStart_ = true;
        startQueue_.push_back(Ref<Component>(c));
    }
}

void Engine::disableComponent(Component* c) {
    if (!c->enabledState_) return;
    c->enabledState_ = false;
    c->OnDisable();
}

void Engine::wakeTree(GameObject* obj) {
    if (!obj || obj->destroying_ || !obj->activeInHierarchy()) return;
    // Any callback below may destroy the object itself; this reference turns null then and ends
    // the walk.
    Ref<Object> self(obj);
    std::vector<Component*> comps;
    comps.reserve(obj->components_.size());
    // Works on a copy of the list, since Awake() and OnEnable() may add components and move the
    // vector's storage.
    for (auto& c : obj->components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!self || !obj->activeInHierarchy()) return;
        wakeComponent(c);
    }
    std::vector<GameObject*> kids;
    kids.reserve(obj->children_.size());
    for (auto& ch : obj->children_) kids.push_back(ch.get());
    std::vector<Ref<Object>> kidRefs(kids.begin(), kids.end());
    for (std::size_t i = 0; i < kids.size(); ++i) {
        if (!self || !obj->activeInHierarchy()) return;
        // A child may have been freed or given another parent by an earlier sibling's callbacks;
        // only one that is alive and still belongs here is woken.
        if (kidRefs[i] && kids[i]->parent_ == obj) wakeTree(kids[i]);
    }
}

void Engine::sleepTree(GameObject* obj) {
    if (!obj) return;
    for (auto& c : obj->components_) {
        disableComponent(c.get());
        routines_.stopAllOf(c.get());
    }
    // A child that is itself inactive is already asleep along with its subtree, so it is passed
    // over.
    for (auto& ch : obj->children_)
        if (ch->active_) sleepTree(ch.get());
}

void Engine::unlistComponent(Component* c) {
    if (!(c->hookMask_ & (HookUpdate | HookFixedUpdate | HookLateUpdate)) || !c->awake_) return;
    // Only marks the lists as stale. The callers remove the entries once the callbacks are done,
    // so a whole tree costs one sweep instead of one per component.
    listsDirty_ = true;
}

void Engine::tearDown(GameObject* obj) {
    // Marked first, so nothing that the callbacks do can wake this object again.
    obj->destroying_ = true;
    for (auto& c : obj->components_) {
        if (c->destroying_) continue;
        disableComponent(c.get());
        c->destroying_ = true;
        routines_.stopAllOf(c.get());
        // OnDestroy() pairs with Awake(): a component that never woke gets neither. OnDisable()
        // has already run above if the component was enabled.
        if (c->awake_) c->OnDestroy();
        unlistComponent(c.get());
    }
    // An index loop that reads the size each time, because a callback may append children while it
    // runs.
    for (std::size_t i = 0; i < obj->children_.size(); ++i) tearDown(obj->children_[i].get());
}

void Engine::destroyNow(GameObject* obj) { destroyBatch({obj}); }

void Engine::destroyBatch(const std::vector<GameObject*>& objs) {
    // Callbacks first, then the update lists, then the memory: the lists never see freed objects.
    std::vector<GameObject*> doomed;
    for (GameObject* g : objs) {
        // Also drops duplicates and a child listed after its parent, as tearing down the parent
        // has already marked the whole subtree.
        if (!g || g->destroying_) continue;
        tearDown(g);
        doomed.push_back(g);
    }
    if (listsDirty_) {
        auto dead = [](Component* c) { return c->destroying_; };
        std::erase_if(updateList_, dead);
        std::erase_if(fixedList_, dead);
        std::erase_if(lateList_, dead);
        listsDirty_ = false;
    }
    for (GameObject* g : doomed) {
        // The owning pointer lives in the parent's child list or among the roots, so erasing it
        // there is what frees the object.
        auto& siblings = g->parent_ ? g->parent_->children_ : roots_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [g](auto& p) { return p.get() == g; });
        if (it != siblings.end()) siblings.erase(it);  // frees the subtree
    }
}

void Engine::destroyComponentNow(Component* c) {
    if (!c || c->destroying_) return;
    disableComponent(c);
    c->destroying_ = true;
    routines_.stopAllOf(c);
    if (c->awake_) c->OnDestroy();
    unlistComponent(c);
    if (listsDirty_) {
        std::erase(updateList_, c);
        std::erase(fixedList_, c);
        std::erase(lateList_, c);
        listsDirty_ = false;
    }
    GameObject* g = c->owner_;
    if (!g) return;
    auto& comps = g->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    // Frees the component, so `c` must not be used after this line.
    if (it != comps.end()) comps.erase(it);
}

void Engine::processDestroys() {
    // Timed destroys that fell due (game time).
    if (!timedDestroys_.empty()) {
        std::vector<TimedDestroy> keep;
        for (auto& t : timedDestroys_) {
            // Due entries join the ordinary queue and are handled in the rounds below, in this
            // same call. Entries whose target has already died are dropped instead of kept.
            if (Time::reached(t.due, time_.time)) destroyQueue_.push_back(t.target);
            else if (t.target) keep.push_back(t);
        }
        timedDestroys_.swap(keep);
    }
    // OnDestroy may destroy more; bounded so a bad loop cannot hang the frame.
    for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
        // The queue is taken away before it is processed, so destroys requested by OnDestroy()
        // collect for the next round. Whatever is left after 64 rounds waits for the next frame.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::vector<GameObject*> objs;
        for (auto& r : queue) {
            Object* o = r.get();
            if (!o) continue;
            if (auto* c = dynamic_cast<Component*>(o)) destroyComponentNow(c);
        }
        // The references are resolved again here, because the component callbacks above may have
        // freed some of these objects.
        for (auto& r : queue)
            if (auto* g = dynamic_cast<GameObject*>(r.get())) objs.push_back(g);
        // A child queued with its parent goes with the parent.
        std::unordered_set<const GameObject*> set(objs.begin(), objs.end());
        std::erase_if(objs, [&](GameObject* g) {
            for (GameObject* p = g->parent_; p; p = p->parent_)
                if (set.count(p)) return true;
            return false;
        });
        destroyBatch(objs);
    }
}

// ---- scenes ------------------------------------------------------------------------------------

void Engine::loadScene(const std::string& name) { pendingScene_ = name; }

bool Engine::loadSceneNow(const std::string& name) {
    // Cleared first, so a scene requested by a hook or by Awake() during this load is kept for the
    // end of a frame.
    pendingScene_.clear();
    runHooks(Phase::SceneUnload);
    std::vector<GameObject*> old;
    for (auto& r : roots_)
        if (!r->survivesSceneLoads) old.push_back(r.get());
    destroyBatch(old);
    sceneName_ = name;
    ++sceneLoads_;
    // Only the surviving roots remain at this point, so every root from this index on was made by
    // the loader.
    std::size_t before = roots_.size();
    bool ok = false;
    // Keeps every object asleep until the whole scene exists, so Awake() can find objects that
    // were created after its own.
    ++building_;
    if (sceneLoader_) ok = sceneLoader_(*this, name);
    --building_;
    if (!ok) {
        Log::error("scene \"" + name + "\" could not be loaded");
        sceneName_.clear();  // no scene of that name is up
    }
    // Held as references because waking one root may destroy another. Roots created while these
    // wake are not in the list and wake through adopt().
    std::vector<Ref<Object>> fresh;
    for (std::size_t i = before; i < roots_.size(); ++i) fresh.emplace_back(roots_[i].get());
    for (auto& r : fresh)
        if (auto* g = static_cast<GameObject*>(r.get()); g && !building()) wakeTree(g);
    runHooks(Phase::SceneLoaded);
    return ok;
}

void Engine::endBuild(const std::vector<GameObject*>& roots) {
    // Closes one level of a nested build. Only the call that closes the outermost one wakes
    // anything, and then just the roots it was given.
    if (building_ > 0) --building_;
    if (building()) return;
    for (GameObject* g : roots)
        if (g) wakeTree(g);
}

// ---- frame -------------------------------------------------------------------------------------

void Engine::addHook(Phase phase, std::string name, std::function<void()> fn) {
    hooks_.push_back({phase, std::move(name), std::move(fn)});
}

void Engine::removeHooks(std::string_view name) {
    std::erase_if(hooks_, [&](const Hook& h) { return h.name == name; });
}

void Engine::runHooks(Phase phase) {
    for (std::size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == phase) {
            auto fn = hooks_[i].fn;  // a hook may add or remove hooks
            fn();
        }
}

// Only noted here; frame() delivers the change at its start, so components never receive it in the
// middle of an update.
void Engine::queueFocus(bool f) { focusQueue_.push_back(f); }

void Engine::deliverFocus(bool f) {
    // Collected before any call, since a handler may change the object tree that is being walked.
    std::vector<Ref<Component>> targets;
    forEachComponent([&](Component* c) {
        if (c->enabledState_) targets.emplace_back(c);
    }, false);
    for (auto& t : targets)
        if (Component* c = t.get()) c->OnApplicationFocus(f);
}

void Engine::runStarts() {
    if (startQueue_.empty()) return;
    // Taken away first, so a component enabled by someone's Start() has its own Start() at the
    // next run of the queue.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& r : queue) {
        Component* c = r.get();
        if (!c) continue;
        c->queuedForStart_ = false;
        if (c->started_ || c->destroying_) continue;
        if (!c->enabledState_) continue;  // queued again when enabled
        c->started_ = true;
        c->Start();
    }
}

void Engine::runList(std::vector<Component*>& list, unsigned, void (Component::*hook)()) {
    // The length is fixed up front, so components that join during the pass wait for the next one.
    // The second bound in the loop covers a list that shrinks meanwhile.
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        // Requiring started_ ensures that Start() comes before the first Update(), even for a
        // component enabled during this frame.
        if (!c->enabledState_ || !c->started_ || c->destroying_) continue;
        (c->*hook)();
    }
}

void Engine::frame(double dt) {
    // Written as a negation so that NaN, which fails every comparison, is caught together with
    // negative values.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    // A long stall is capped before scaling: with a maximum of 0.1 and a time scale of 0.5, a
    // frame of 2 s advances the game by 0.05 s. The unscaled clock above takes the full 2 s.
    double scaled = std::min(dt, time_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = scaled;
    time_.time += scaled;
    routines_.setClock(time_.time, time_.unscaledTime, time_.frameCount);

    Input::beginFrame();
    if (!focusQueue_.empty()) {
        auto q = std::move(focusQueue_);
        focusQueue_.clear();
        for (bool f : q) {
            // Repeats of the current state are dropped, but losing and regaining focus between two
            // frames delivers both changes.
            if (f == focused_) continue;
            focused_ = f;
            if (!f && store_) store_->commit();
            deliverFocus(f);
        }
    }
    runHooks(Phase::Input);
    // Comes before the fixed steps and Update, so components queued so far take part in this very
    // frame.
    runStarts();

    time_.accumulator += scaled;
    const double step = time_.fixedDeltaTime;
    double frameDelta = time_.deltaTime;
    // Runs as many whole steps as fit and keeps the rest: with a step of 0.02, 0.05 s gives two
    // steps and carries 0.01 over. The small tolerance saves a step that rounding left just short,
    // and the line after the loop clears the tiny negative rest.
    while (step > 0 && time_.accumulator >= step - 1e-9) {
        time_.accumulator -= step;
        time_.fixedTime += step;
        // FixedUpdate code sees the step as its delta time; the frame's own value is put back
        // after the loop.
        time_.deltaTime = step;
        runList(fixedList_, HookFixedUpdate, &Component::FixedUpdate);
        runHooks(Phase::FixedStep);
    }
    if (time_.accumulator < 0) time_.accumulator = 0;
    time_.deltaTime = frameDelta;

    runList(updateList_, HookUpdate, &Component::Update);
    runInvokes();
    routines_.setClock(time_.time, time_.unscaledTime, time_.frameCount);
    routines_.update();
    runHooks(Phase::Tweens);
    runList(lateList_, HookLateUpdate, &Component::LateUpdate);
    runHooks(Phase::Render);
    endOfFrame();
}

void Engine::endOfFrame() {
    // Objects queued for destruction go before the scene changes, and the end-of-frame hooks then
    // see the new scene.
    processDestroys();
    if (!pendingScene_.empty()) {
        // A copy is needed: loadSceneNow() takes its name by reference and clears pendingScene_
        // first, which would empty the name too.
        std::string name = pendingScene_;
        loadSceneNow(name);
    }
    runHooks(Phase::EndOfFrame);
    if (store_) store_->commit();
}

// ---- delayed calls -----------------------------------------------------------------------------

void Engine::invoke(Component* target, float seconds, std::string operation, OpArg arg) {
    if (!target) return;
    // Negative, NaN and infinite delays count as 0. Such a call is due at once, but the frame
    // number stored with it holds it back until the next frame.
    double delay = (seconds > 0 && std::isfinite(seconds)) ? Time::delaySeconds(seconds) : 0;
    invokes_.push_back({time_.time + delay, time_.frameCount, invokeSeq_++, Ref<Component>(target), target,
                        std::move(operation), std::move(arg), nullptr, {}});
    std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
}

void Engine::invoke(Component* target, float seconds, std::function<void()> fn, InvokeKey key) {
    if (!target) return;
    double delay = (seconds > 0 && std::isfinite(seconds)) ? Time::delaySeconds(seconds) : 0;
    invokes_.push_back({time_.time + delay, time_.frameCount, invokeSeq_++, Ref<Component>(target), target, {}, {},
                        std::move(fn), key});
    std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
}

template <class Match>
void Engine::cancelInvokes(Match matches) {
    auto before = invokes_.size();
    std::erase_if(invokes_, matches);
    // Erasing from the middle breaks the heap order, so it is rebuilt when anything was removed.
    if (invokes_.size() != before) std::make_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
    // Calls already taken out for this frame but not yet run are cancelled by clearing their
    // target, because erasing them would shift the positions runInvokes() is counting through.
    for (std::size_t i = dueNext_ + 1; i < dueNow_.size(); ++i)
        if (matches(dueNow_[i])) dueNow_[i].target.reset();
}

template <class Match>
bool Engine::anyInvoke(Match matches) const {
    if (std::any_of(invokes_.begin(), invokes_.end(), matches)) return true;
    for (std::size_t i = dueNext_ + 1; i < dueNow_.size(); ++i)
        if (matches(dueNow_[i])) return true;
    return false;
}

void Engine::cancelInvoke(const Component* target, const std::string* operation) {
    cancelInvokes([&](const Invoke& i) {
        // Without a name every call of the component matches. With one, calls that carry a
        // function are left alone, as they have no operation name.
        return i.targetPtr == target && (!operation || (!i.fn && i.operation == *operation));
    });
}

void Engine::cancelInvoke(const Component* target, InvokeKey key) {
    cancelInvokes([&](const Invoke& i) { return i.targetPtr == target && i.key.id && i.key == key; });
}

bool Engine::isInvoking(const Component* target, const std::string& operation) const {
    // The test of i.target leaves out calls that were cancelled while waiting in dueNow_.
    return anyInvoke([&](const Invoke& i) { return i.targetPtr == target && i.target && !i.fn && i.operation == operation; });
}

bool Engine::isInvoking(const Component* target, InvokeKey key) const {
    return anyInvoke([&](const Invoke& i) { return i.targetPtr == target && i.target && i.key.id && i.key == key; });
}

void Engine::runInvokes() {
    std::vector<Invoke> later;
    dueNow_.clear();
    while (!invokes_.empty() && Time::reached(invokes_.front().due, time_.time)) {
        std::pop_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
        Invoke inv = std::move(invokes_.back());
        invokes_.pop_back();
        if (!inv.target) continue;  // its component is gone: dropped
        // Scheduled during this very frame, so it has to wait. It is set aside rather than pushed
        // back at once, because the loop would find it due and pop it again without end.
        if (inv.frame >= time_.frameCount) later.push_back(std::move(inv));
        else dueNow_.push_back(std::move(inv));
    }
    for (auto& inv : later) {
        invokes_.push_back(std::move(inv));
        std::push_heap(invokes_.begin(), invokes_.end(), InvokeLater{});
    }
    // The position is a member so that cancelInvokes() and anyInvoke() can tell which calls are
    // still waiting. New calls made by a callback go to the heap, so this list does not grow while
    // it runs.
    for (dueNext_ = 0; dueNext_ < dueNow_.size(); ++dueNext_) {
        // Moved out before the call, so the function being run stays alive whatever it cancels or
        // schedules.
        Invoke inv = std::move(dueNow_[dueNext_]);
        Component* c = inv.target.get();
        if (!c || c->destroying_) continue;  // destroyed, or cancelled by an earlier call
        if (inv.fn) {
            inv.fn();
        } else if (!c->callOperation(inv.operation, inv.arg)) {
            Log::warn("delayed call: \"" + c->name() + "\" has no operation \"" + inv.operation + "\"");
        }
    }
    dueNow_.clear();
    dueNext_ = 0;
}

}  // namespace engine
