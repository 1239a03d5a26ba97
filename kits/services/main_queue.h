// Answers of the service stand-ins that must reach the game on the main thread: sign-in results,
// score reports, push events. A worker thread may post; the engine's input phase drains the queue
// once a frame, so an answer arrives on the frame after it was given, as a platform's callback
// would. Each new Engine starts with an empty queue (answers meant for an old world are dropped).
// Depends on engine/core (the module hook).
#pragma once
#include <functional>

namespace kits {

class MainQueue {
public:
    // Thread-safe.
    static void post(std::function<void()> fn);
    // Runs what is queued now (answers posted while running wait for the next drain).
    static void drain();
    static void clear();
};

}  // namespace kits
