// Work outside the frame loop that the game waits on: open web requests (a picture decode
// included), tasks of the service stand-ins on their worker threads. Headless runs race game time
// ahead of the wall clock, except while some of this work is open: then frames are held back
// (paceFrame) so that the frame clock since the work began never runs ahead of the wall clock
// since then. A loopback answer so arrives within a frame or two, a 3 s server delay costs 3 s of
// game time, and a script means the same on a busy machine as on an idle one.
// Depends on engine/time/time.h (the frame clock) and the standard library.
#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

class OutsideWork {
public:
    // One piece of open work; it ends when end() is called or the ticket goes. end() may run on
    // any thread; begin() runs on the main thread (it reads the frame clock).
    class Ticket {
    public:
        Ticket() = default;
        ~Ticket() { end(); }
        Ticket(Ticket&& o) noexcept : id_(o.id_) { o.id_ = 0; }
        Ticket& operator=(Ticket&& o) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        void end();
        bool open() const { return id_ != 0; }

    private:
        friend class OutsideWork;
        explicit Ticket(std::uint64_t id) : id_(id) {}
        std::uint64_t id_ = 0;
    };

    static Ticket begin();
    static std::size_t open();

    // Holds the caller back until a frame that ends at `frameClockAfter` (unscaled seconds) runs
    // no further ahead of the wall clock than the open work allows; returns at once when nothing
    // is open. The wait ends early when the last work ends.
    static void paceFrame(double frameClockAfter);
    // Frame-clock time the open work allows now; infinity when nothing is open.
    static double allowance();
};

}  // namespace engine
