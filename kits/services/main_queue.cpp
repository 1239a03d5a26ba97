// The stand-ins' main-thread queue, drained in the engine's input phase.
#include "kits/services/main_queue.h"

#include <mutex>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace kits {

namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gQueue;
}  // namespace

void MainQueue::post(std::function<void()> fn) {
    std::lock_guard lock(gMutex);
    gQueue.push_back(std::move(fn));
}

void MainQueue::drain() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard lock(gMutex);
        // Swapping under the lock and running outside it lets a handler call post() without
        // deadlock, and keeps a handler that reposts itself from looping within one drain.
        now.swap(gQueue);
    }
    for (auto& fn : now) {
        // Caught per handler, so one failure does not drop the answers queued behind it.
        try {
            fn();
        } catch (...) {
            engine::Log::error("services: an answer handler failed");
        }
    }
}

void MainQueue::clear() {
    std::lock_guard lock(gMutex);
    gQueue.clear();
}

ZV_ENGINE_MODULE(services_kit) {
    MainQueue::clear();
    e.addHook(engine::Phase::Input, "services answers", [] { MainQueue::drain(); });
}

}  // namespace kits
