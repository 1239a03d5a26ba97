// Routine scheduler: timer heaps for game and unscaled time, a list for frame waits and polled
// conditions, and waiter lists for routines waiting on routines.
#include "engine/routine/routine.h"

#include <algorithm>
#include <sstream>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {
// Runs coroutines cooperatively: start() takes over a coroutine's frame, resume() runs it to its
// next co_await, and the awaitable calls back through gCurrent to record a wait for the routine on
// top of stack_. Waits sit in queues as an id with a token, and an entry whose token no longer
// matches its record is simply dropped. update() gathers what is due and resumes it, and finish()
// destroys the frame and wakes the waiters. The owner sets the clock before each update(), because
// the frame number is what makes every wait last at least one frame.
RoutineScheduler* gCurrent = nullptr;
}

// The exception goes no further than the log. The coroutine then reaches its final suspend, so
// resume() finishes it like a normal end and its waiters still wake.
void Routine::promise_type::unhandled_exception() {
    Log::error("routine ended by an exception");
}

// Frees the frame held so far before taking the other one; the self check keeps an assignment to
// itself from destroying its own frame.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

// Only a routine that was never released still holds a frame here; after start() the scheduler
// owns it.
Routine::~Routine() {
    if (h_) h_.destroy();
}

Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this), {}}; }

void Routine::ChildAwaiter::await_suspend(std::coroutine_handle<>) {
    RoutineScheduler* s = RoutineScheduler::current();
    if (!s) return;
    // The child runs at once, nested inside the parent's suspension, up to its first wait. If it
    // has already ended, waitRoutine() finds no record and the parent continues on a later frame.
    started = s->startChild(std::move(child));
    s->waitRoutine(started);
}

bool RoutineHandle::running() const {
    RoutineScheduler* s = RoutineScheduler::current();
    return s && s->running(*this);
}

void WaitForSeconds::await_suspend(std::coroutine_handle<>) const {
    if (auto* s = RoutineScheduler::current()) s->waitSeconds(Time::delaySeconds(seconds), false);
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<>) const {
    if (auto* s = RoutineScheduler::current()) s->waitSeconds(Time::delaySeconds(seconds), true);
}
void NextFrame::await_suspend(std::coroutine_handle<>) const {
    if (auto* s = RoutineScheduler::current()) s->waitFrame();
}
void WaitRoutine::await_suspend(std::coroutine_handle<>) const {
    if (auto* s = RoutineScheduler::current()) s->waitRoutine(routine);
}
namespace {
// Conditions made while no scheduler runs (never awaited in practice) are kept here.
std::uint64_t stashAnywhere(std::function<bool()> c) {
    RoutineScheduler* s = RoutineScheduler::current();
    // Tickets start at 1, so 0 matches no stashed condition.
    return s ? s->stashCondition(std::move(c)) : 0;
}
}  // namespace

WaitUntil::WaitUntil(std::function<bool()> condition) : ticket(stashAnywhere(std::move(condition))) {}

void WaitUntil::await_suspend(std::coroutine_handle<>) const {
    if (auto* s = RoutineScheduler::current()) s->waitUntilStashed(ticket);
}

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() { stopAll(); }

RoutineScheduler* RoutineScheduler::current() { return gCurrent; }
void RoutineScheduler::setCurrent(RoutineScheduler* s) { gCurrent = s; }

// The innermost routine executing, which is the one an awaitable is suspending. The pointer
// survives growth of the map but not the erasing of its record.
RoutineScheduler::Rec* RoutineScheduler::runningRec() {
    if (stack_.empty()) return nullptr;
    auto it = routines_.find(stack_.back());
    return it == routines_.end() ? nullptr : &it->second;
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine, std::string name) {
    // From here the scheduler owns the frame; an empty routine yields a handle with id 0.
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint64_t id = nextId_++;
    Rec& r = routines_[id];
    r.coro = h;
    r.hasOwner = owner != nullptr;
    r.ownerPtr = owner;
    if (owner) {
        r.owner = Ref<Object>(owner);
        byOwner_[owner].push_back(id);
    }
    r.name = name.empty() ? "routine" : std::move(name);
    // The record is complete before the first run, since the routine's own waits look it up. The
    // routine may already have ended when the handle is returned.
    resume(id);
    return RoutineHandle{id};
}

RoutineHandle RoutineScheduler::startChild(Routine routine) {
    Rec* parent = runningRec();
    Component* owner = nullptr;
    std::string name = "child";
    if (parent) {
        if (parent->hasOwner && parent->owner) owner = const_cast<Component*>(parent->ownerPtr);
        // Nesting shows in the name: a child of "intro" is "intro/child", and its own child
        // "intro/child/child".
        name = parent->name + "/child";
    }
    return start(owner, std::move(routine), name);
}

// Asked on resume, so deactivating an object does not end its routine on the spot: the routine
// ends when its wait comes due, and carries on if the object is active again by then.
bool RoutineScheduler::ownerGone(const Rec& r) const {
    if (!r.hasOwner) return false;
    // The Ref is tested before ownerPtr is followed, because the raw pointer can outlive the
    // component.
    if (!r.owner) return true;
    const Component* c = r.ownerPtr;
    if (c->isDestroying()) return true;
    const GameObject* go = c->gameObject();
    return !go || !go->activeInHierarchy();
}

void RoutineScheduler::resume(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    if (it->second.stopped || ownerGone(it->second)) {
        finish(id);
        return;
    }
    Routine::Handle h = it->second.coro;
    it->second.running = true;
    it->second.wait = Wait::None;
    // Makes every queue entry from earlier waits stale, so none of them can resume the routine a
    // second time.
    ++it->second.token;
    stack_.push_back(id);
    // Restored after the run, since a routine can be started from inside another one.
    RoutineScheduler* prev = gCurrent;
    gCurrent = this;
    h.resume();
    gCurrent = prev;
    stack_.pop_back();
    it = routines_.find(id);  // the map may have grown meanwhile
    if (it == routines_.end()) return;
    it->second.running = false;
    // A wait still at None means the routine suspended without registering anything, so nothing
    // would ever wake it and it is ended.
    if (h.done() || it->second.stopped || it->second.wait == Wait::None) finish(id);
}

void RoutineScheduler::finish(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    if (it->second.running) {  // stopping itself: destroy once it suspends
        it->second.stopped = true;
        return;
    }
    // The record leaves the map before the frame is destroyed: destructors of the coroutine's
    // locals run in destroy() and may call back into the scheduler, which then finds this routine
    // gone.
    Rec r = std::move(it->second);
    routines_.erase(it);
    if (r.hasOwner) {
        auto o = byOwner_.find(r.ownerPtr);
        if (o != byOwner_.end()) {
            std::erase(o->second, id);
            if (o->second.empty()) byOwner_.erase(o);
        }
    }
    if (r.coro) r.coro.destroy();
    for (std::uint64_t w : r.waiters) {
        auto wi = routines_.find(w);
        if (wi == routines_.end() || wi->second.wait != Wait::Routine) continue;
        // Resume on a later frame than the one the waiter started waiting in: this very update
        // when that holds already, else the next one.
        wi->second.wait = Wait::Frame;
        // A waiter that began in frame 7 is resumed within the update of frame 8 if the target
        // ends there; if the target ends in frame 7, it goes to frameWaits_. Its token is still
        // current because it has not run since.
        if (updating_ && wi->second.waitFrame < frame_) readyNow_.push_back({w, wi->second.token});
        else frameWaits_.push_back({w, wi->second.token});
    }
}

// A waiting routine is destroyed at once; one that is executing is only marked and goes at its
// next suspension.
void RoutineScheduler::stop(RoutineHandle h) {
    if (h.id) finish(h.id);
}

void RoutineScheduler::stopAllOf(const Component* owner) {
    auto o = byOwner_.find(owner);
    if (o == byOwner_.end()) return;
    // Taken out first: finish() then has no list to search, so ending many routines stays linear.
    std::vector<std::uint64_t> ids = std::move(o->second);
    byOwner_.erase(o);
    for (std::uint64_t id : ids) finish(id);
}

void RoutineScheduler::stopAll() {
    std::vector<std::uint64_t> ids;
    ids.reserve(routines_.size());
    // Ids are copied first because finish() erases from the map. Waiters it wakes are on this list
    // too, so they end as well.
    for (auto& [id, r] : routines_) ids.push_back(id);
    byOwner_.clear();
    stash_.clear();
    for (std::uint64_t id : ids) finish(id);
}

bool RoutineScheduler::running(RoutineHandle h) const {
    auto it = routines_.find(h.id);
    // A routine that was stopped while executing already counts as not running.
    return it != routines_.end() && !it->second.stopped;
}

void RoutineScheduler::pushTimer(std::vector<Timer>& heap, double due, std::uint64_t id, std::uint32_t token) {
    // The sequence number breaks ties, so timers due at the same moment come out in the order they
    // were set.
    heap.push_back({due, nextSeq_++, id, token});
    std::push_heap(heap.begin(), heap.end(), TimerLater{});
}

void RoutineScheduler::waitSeconds(double seconds, bool unscaled) {
    Rec* r = runningRec();
    if (!r) return;
    if (!(seconds > 0)) {  // zero, negative or NaN: one frame
        waitFrame();
        return;
    }
    r->wait = unscaled ? Wait::Unscaled : Wait::Time;
    r->waitFrame = frame_;
    // The due time is absolute on the chosen clock: 2.5 seconds asked at 10 is due at 12.5, and a
    // clock that stands still holds the wait.
    pushTimer(unscaled ? unscaledTimers_ : timers_, (unscaled ? unscaledTime_ : gameTime_) + seconds, stack_.back(),
              r->token);
}

void RoutineScheduler::waitFrame() {
    Rec* r = runningRec();
    if (!r) return;
    r->wait = Wait::Frame;
    r->waitFrame = frame_;
    frameWaits_.push_back({stack_.back(), r->token});
}

void RoutineScheduler::waitRoutine(RoutineHandle h) {
    Rec* r = runningRec();
    if (!r) return;
    std::uint64_t self = stack_.back();
    r->waitFrame = frame_;
    auto target = routines_.find(h.id);
    if (h.id == self || target == routines_.end() || target->second.stopped) {
        // Already ended (or waiting on itself): go on next frame.
        r->wait = Wait::Frame;
        frameWaits_.push_back({self, r->token});
        return;
    }
    r->wait = Wait::Routine;
    // No queue entry is made: only the target's finish() wakes this routine. If the waiter ends
    // first, its id stays in the list and is skipped there.
    target->second.waiters.push_back(self);
}

void RoutineScheduler::waitUntil(std::function<bool()> condition) {
    Rec* r = runningRec();
    if (!r) return;
    r->wait = Wait::Until;
    r->waitFrame = frame_;
    r->condition = std::move(condition);
    untilWaits_.push_back({stack_.back(), r->token});
}

std::uint64_t RoutineScheduler::stashCondition(std::function<bool()> condition) {
    std::uint64_t t = nextTicket_++;
    // Stays here until waitUntilStashed() takes it or stopAll() clears the stash.
    stash_[t] = std::move(condition);
    return t;
}

void RoutineScheduler::waitUntilStashed(std::uint64_t ticket) {
    auto it = stash_.find(ticket);
    // Left empty for an unknown ticket, which update() treats as a condition already met.
    std::function<bool()> c;
    if (it != stash_.end()) {
        c = std::move(it->second);
        stash_.erase(it);
    }
    waitUntil(std::move(c));
}

void RoutineScheduler::update() {
    RoutineScheduler* prev = gCurrent;
    gCurrent = this;
    updating_ = true;
    // The same list finish() appends to while updating_ is set, which is how waiters join the
    // current update.
    std::vector<Pending>& ready = readyNow_;
    ready.clear();
    auto valid = [&](const Pending& p, Wait kind) {
        auto it = routines_.find(p.id);
        return it != routines_.end() && it->second.token == p.token && it->second.wait == kind;
    };
    auto drainTimers = [&](std::vector<Timer>& heap, double now, Wait kind) {
        // Set aside rather than pushed back at once: such a timer is still due, so the loop would
        // pop it again forever.
        std::vector<Timer> sameFrame;
        while (!heap.empty() && Time::reached(heap.front().due, now)) {
            std::pop_heap(heap.begin(), heap.end(), TimerLater{});
            Timer t = heap.back();
            heap.pop_back();
            auto it = routines_.find(t.id);
            // Timers of ended routines are never searched for in the heap; they are dropped here
            // when they come due.
            if (it == routines_.end() || it->second.token != t.token || it->second.wait != kind) continue;
            if (it->second.waitFrame >= frame_) sameFrame.push_back(t);  // at least one frame
            else ready.push_back({t.id, t.token});
        }
        for (const Timer& t : sameFrame) {
            heap.push_back(t);
            std::push_heap(heap.begin(), heap.end(), TimerLater{});
        }
    };
    drainTimers(timers_, gameTime_, Wait::Time);
    drainTimers(unscaledTimers_, unscaledTime_, Wait::Unscaled);

    if (!frameWaits_.empty()) {
        std::vector<Pending> keep;
        for (const Pending& p : frameWaits_) {
            if (!valid(p, Wait::Frame)) continue;
            // Indexing cannot insert a record here, as valid() has just found it. A wait begun in
            // frame 5 is kept during frame 5 and ready in frame 6.
            if (routines_[p.id].waitFrame >= frame_) keep.push_back(p);
            else ready.push_back(p);
        }
        frameWaits_.swap(keep);
    }
    if (!untilWaits_.empty()) {
        // Conditions are game code: they may start routines that wait on conditions too, or end
        // their own routine, so the list is taken out and each condition is moved out while it runs.
        std::vector<Pending> polling;
        polling.swap(untilWaits_);
        for (const Pending& p : polling) {
            if (!valid(p, Wait::Until)) continue;
            Rec& r = routines_[p.id];
            if (r.waitFrame >= frame_) {
                untilWaits_.push_back(p);
                continue;
            }
            std::function<bool()> condition = std::move(r.condition);
            bool met = !condition || condition();
            // The condition may have ended its own routine, leaving r dangling, so the entry is
            // checked again and the record looked up afresh below.
            if (!valid(p, Wait::Until)) continue;  // ended meanwhile
            if (met) {
                ready.push_back(p);
            } else {
                routines_[p.id].condition = std::move(condition);
                untilWaits_.push_back(p);
            }
        }
    }
    // By index: a routine that ends here appends its waiters.
    for (std::size_t i = 0; i < ready.size(); ++i) {
        // Copied, because resuming can append to the list and move its storage.
        Pending p = ready[i];
        auto it = routines_.find(p.id);
        // An earlier routine in this loop may have stopped this one.
        if (it == routines_.end() || it->second.token != p.token) continue;
        it->second.condition = nullptr;
        resume(p.id);
    }
    ready.clear();
    // From here on, finish() sends waiters to frameWaits_ for a later update.
    updating_ = false;
    gCurrent = prev;
}

std::string RoutineScheduler::describe() const {
    std::ostringstream out;
    for (const auto& [id, r] : routines_) {
        out << '#' << id << ' ' << r.name;
        // The name is read only while the Ref still holds, since ownerPtr alone may dangle.
        if (r.hasOwner && r.owner) out << " on " << r.ownerPtr->name();
        switch (r.wait) {
            case Wait::Time: out << " waits game time"; break;
            case Wait::Unscaled: out << " waits unscaled time"; break;
            case Wait::Frame: out << " waits a frame"; break;
            case Wait::Routine: out << " waits a routine"; break;
            case Wait::Until: out << " waits a condition"; break;
            case Wait::None: out << " running"; break;
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace engine
