// Cooperative routines as C++20 coroutines.
// A routine is started on a component and runs at once up to its first wait. Waits: game seconds,
// unscaled seconds, one frame, another routine, or a condition polled once a frame (web requests).
// Every wait lasts at least one frame. Waiting routines sit in a timer queue and cost nothing per
// frame until due. A routine ends when its component is destroyed or its object deactivated, or
// when stopped by handle.
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return bool(h_); }

    // `co_await otherRoutine()` runs it as a child routine of the same component and waits for its end.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle h_{};
};

// Identifies a started routine; stays valid (and reads as not running) after the routine ended.
struct RoutineHandle {
    std::uint64_t id = 0;
    bool running() const;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// ---- awaitables --------------------------------------------------------------------------------

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
struct WaitRoutine {
    RoutineHandle routine;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
// Polled once a frame, from the frame after the wait began. The condition is handed to the
// scheduler when the awaitable is made, so the awaitable itself is a plain ticket: GCC 12 may
// destroy a temporary awaitable of a co_await twice, which must not free a captured value twice.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> condition);
    std::uint64_t ticket = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

struct Routine::ChildAwaiter {
    Routine child;
    RoutineHandle started;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>);
    void await_resume() const noexcept {}
};

// ---- scheduler ---------------------------------------------------------------------------------

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;

    // Clocks the awaitables read; set by the owner before each update.
    void setClock(double gameTime, double unscaledTime, std::int64_t frame) {
        gameTime_ = gameTime;
        unscaledTime_ = unscaledTime;
        frame_ = frame;
    }

    RoutineHandle start(Component* owner, Routine routine, std::string name = {});
    void stop(RoutineHandle h);
    void stopAllOf(const Component* owner);
    void stopAll();
    bool running(RoutineHandle h) const;
    std::size_t count() const { return routines_.size(); }
    // One line per routine: name, owner and what it waits for.
    std::string describe() const;

    // Resume everything that is due now.
    void update();

    static RoutineScheduler* current();  // the scheduler of the running engine
    static void setCurrent(RoutineScheduler* s);

    // Used by the awaitables: register the running routine's wait.
    void waitSeconds(double seconds, bool unscaled);
    void waitFrame();
    void waitRoutine(RoutineHandle h);
    void waitUntil(std::function<bool()> condition);
    // Conditions of WaitUntil awaitables not yet awaited, by ticket.
    std::uint64_t stashCondition(std::function<bool()> condition);
    void waitUntilStashed(std::uint64_t ticket);
    RoutineHandle startChild(Routine routine);

private:
    enum class Wait { None, Time, Unscaled, Frame, Routine, Until };
    struct Rec {
        Routine::Handle coro;
        Ref<Object> owner;  // null: not tied to a component
        bool hasOwner = false;
        const Component* ownerPtr = nullptr;
        std::string name;
        Wait wait = Wait::None;
        std::int64_t waitFrame = 0;
        std::uint32_t token = 0;  // changes with every wait, invalidating stale queue entries
        std::vector<std::uint64_t> waiters;
        std::function<bool()> condition;
        bool running = false;  // executing right now
        bool stopped = false;
    };
    struct Timer {
        double due;
        std::uint64_t seq;
        std::uint64_t id;
        std::uint32_t token;
    };
    struct TimerLater {
        bool operator()(const Timer& a, const Timer& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct Pending {
        std::uint64_t id;
        std::uint32_t token;
    };

    Rec* runningRec();
    void resume(std::uint64_t id);
    void finish(std::uint64_t id);  // destroy the frame and wake waiters
    void pushTimer(std::vector<Timer>& heap, double due, std::uint64_t id, std::uint32_t token);
    bool ownerGone(const Rec& r) const;

    std::unordered_map<std::uint64_t, Rec> routines_;
    std::unordered_map<const Component*, std::vector<std::uint64_t>> byOwner_;
    std::vector<Timer> timers_, unscaledTimers_;
    std::vector<Pending> frameWaits_;
    std::vector<Pending> untilWaits_;
    std::unordered_map<std::uint64_t, std::function<bool()>> stash_;
    std::uint64_t nextTicket_ = 1;
    std::vector<Pending> readyNow_;  // resumed by update(); a routine ending there wakes its waiters at once
    bool updating_ = false;
    std::vector<std::uint64_t> stack_;  // routines executing (a start from inside a routine nests)
    std::uint64_t nextId_ = 1, nextSeq_ = 1;
    double gameTime_ = 0, unscaledTime_ = 0;
    std::int64_t frame_ = 0;
};

}  // namespace engine
