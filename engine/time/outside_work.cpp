// The open outside work and the pacing of headless frames (see outside_work.h).
#include "engine/time/outside_work.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "engine/time/time.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// Both clocks read at the start of one piece of work; the wall time elapsed since then, added to
// frameClock, is how far frames may run.
struct Started {
    double frameClock;
    Clock::time_point wall;
};

// Never destroyed: worker threads may end their work while the process exits.
struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    std::unordered_map<std::uint64_t, Started> open;
    std::uint64_t next = 1;
};
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// The caller must hold r.mutex. The tightest limit wins: work begun at frame clock 10.0 half a
// second ago allows 10.5, work begun at 10.2 a tenth ago allows 10.3, so the answer is 10.3. With
// nothing open it stays infinite.
double allowanceLocked(const Registry& r, Clock::time_point now) {
    double allowed = std::numeric_limits<double>::infinity();
    for (const auto& [id, s] : r.open)
        allowed = std::min(allowed, s.frameClock + std::chrono::duration<double>(now - s.wall).count());
    return allowed;
}

}  // namespace

OutsideWork::Ticket& OutsideWork::Ticket::operator=(Ticket&& o) noexcept {
    if (this != &o) {
        // Without this the id held so far would be lost, and its entry would hold frames back for
        // good.
        end();
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

void OutsideWork::Ticket::end() {
    // Ids start at 1, so 0 marks a ticket that is empty, moved from or already ended.
    if (!id_) return;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.open.erase(id_);
    }
    id_ = 0;
    r.ended.notify_all();
}

OutsideWork::Ticket OutsideWork::begin() {
    Registry& r = registry();
    const Started s{Time::unscaledTimeAsDouble(), Clock::now()};
    std::lock_guard lock(r.mutex);
    const std::uint64_t id = r.next++;
    r.open.emplace(id, s);
    return Ticket(id);
}

std::size_t OutsideWork::open() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.open.size();
}

double OutsideWork::allowance() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return allowanceLocked(r, Clock::now());
}

void OutsideWork::paceFrame(double frameClockAfter) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    for (;;) {
        // Worked out afresh on each pass, since the wait may end early or other work may still be
        // open. An infinite allowance makes this minus infinity, which returns.
        const double ahead = frameClockAfter - allowanceLocked(r, Clock::now());
        if (!(ahead > 0)) return;
        // Woken when any work ends: the last one lets the frames race again.
        r.ended.wait_for(lock, std::chrono::duration<double>(ahead));
    }
}

}  // namespace engine
