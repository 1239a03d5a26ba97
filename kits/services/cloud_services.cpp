// The remote configuration / analytics / crash reporting / push stand-in.
#include "kits/services/cloud_services.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/registry.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/time/outside_work.h"
#include "kits/services/main_queue.h"

namespace kits {

namespace {

// Worker threads of the service; joined before the statics they use go away.
struct Workers {
    std::mutex mutex;
    std::vector<std::thread> threads;
    // The game waits on the task (its answer), so a headless run paces its frames until it ends.
    void run(std::function<void()> fn) {
        // The ticket is begun on the calling thread, before the worker exists, so there is no gap
        // in which the work goes uncounted. It is shared because the lambda keeps it alive until
        // end().
        auto work = std::make_shared<engine::OutsideWork::Ticket>(engine::OutsideWork::begin());
        // Held while the thread is created and listed, so joinAll() cannot swap the list between
        // the two.
        std::lock_guard lock(mutex);
        threads.emplace_back([fn = std::move(fn), work] {
            // An exception leaving a thread's function would end the whole process. Catching it
            // here also makes sure end() below is reached after a failed task.
            try {
                fn();
            } catch (...) {
                engine::Log::error("cloud services: a worker task failed");
            }
            work->end();
        });
    }
    // Waits for the threads listed at the moment of the swap. Must not be called from a worker,
    // since a thread cannot join itself.
    void joinAll() {
        std::vector<std::thread> now;
        {
            // The lock covers only the swap. A task's continuation may call run(), which needs
            // this mutex; joining with it held would leave both sides waiting for each other.
            std::lock_guard lock(mutex);
            now.swap(threads);
        }
        for (auto& t : now)
            if (t.joinable()) t.join();
    }
    ~Workers() { joinAll(); }
};
Workers& workers() {
    static Workers w;
    return w;
}

// Atomic because the flags are read and written without a lock, also from worker continuations.
struct AppState {
    std::atomic<bool> started{false};
    std::atomic<bool> crashReporting{false};
};
AppState& app() {
    static AppState a;
    return a;
}

// Values move in one direction: publish() fills backend, fetch() copies backend to fetched,
// activateFetched() copies fetched to active, and getValue() reads active before defaults. The
// mutex guards every field and is not recursive, so no method may call another locking one while
// holding it.
struct ConfigState {
    std::mutex mutex;
    RemoteConfig::Values defaults, fetched, active;
    bool hasFetched = false;
    bool published = false;
    RemoteConfig::Values backend;
    int activations = 0;
};
ConfigState& config() {
    static ConfigState c;
    return c;
}

struct MessagingState {
    std::vector<std::function<void(const std::string&)>> tokenHandlers;
    std::vector<std::function<void(const PushMessage&)>> messageHandlers;
};
MessagingState& messaging() {
    static MessagingState m;
    return m;
}

DependencyStatus statusFromSetting() {
    const std::string s = engine::Settings::get("services.dependencies", "available");
    static const std::pair<const char*, DependencyStatus> names[] = {
        {"available", DependencyStatus::Available},
        {"disabled", DependencyStatus::UnavailableDisabled},
        {"invalid", DependencyStatus::UnavailableInvalid},
        {"missing", DependencyStatus::UnavailableMissing},
        {"permission", DependencyStatus::UnavailablePermission},
        {"updaterequired", DependencyStatus::UnavailableUpdaterequired},
        {"updating", DependencyStatus::UnavailableUpdating},
    };
    for (const auto& [n, st] : names)
        if (s == n) return st;
    // Reached for "other" and for any text not in the table.
    return DependencyStatus::UnavailableOther;
}

std::string numberText(double v) {
    char buf[32];
    // %g keeps six significant digits: 0.5 gives "0.5", 1234567 gives "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A registration token of this install; never shown or logged by the game.
std::string makeToken() {
    // Derived from the application identifier, so repeated calls in one run give the same token.
    // std::hash promises no equal result across runs or library builds, so the token must not be
    // stored as a lasting id.
    std::size_t h = std::hash<std::string>{}(engine::Application::identifier() + "/push");
    char buf[40];
    std::snprintf(buf, sizeof buf, "tok-%016zx", h);
    return buf;
}

}  // namespace

const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Covers a value cast from outside the enumerators; the switch has no default case.
    return "UnavailableOther";
}

// ---- app ----------------------------------------------------------------------------------------

void CloudApp::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // Read on the caller's thread: settings belong to the main thread.
    const DependencyStatus status = statusFromSetting();
    // The continuation runs on the worker, so it must not touch main-thread state directly. An
    // empty one is accepted.
    workers().run([done = std::move(done), status] {
        if (done) done(status);
    });
}

void CloudApp::createDefaultInstance() {
    // exchange() sets the flag and returns the old value in one step, so of several callers only
    // the first goes on. Later calls do nothing until reset().
    if (app().started.exchange(true)) return;
    app().crashReporting = true;
    engine::Log::info("cloud services: default app created, crash reporting on");
}

bool CloudApp::started() { return app().started; }
bool CloudApp::crashReportingOn() { return app().crashReporting; }
void CloudApp::joinWorkers() { workers().joinAll(); }

void CloudApp::reset() {
    // Joining comes first: a fetch still running could otherwise store its values after
    // RemoteConfig::reset() had cleared them.
    workers().joinAll();
    app().started = false;
    app().crashReporting = false;
    RemoteConfig::reset();
    Messaging::reset();
}

// ---- remote configuration -----------------------------------------------------------------------

void RemoteConfig::setDefaults(const Values& defaults) {
    std::lock_guard lock(config().mutex);
    // Replaces the whole set; keys from an earlier call are not merged in.
    config().defaults = defaults;
}

void RemoteConfig::fetch(double cacheExpirySeconds, std::function<void(FetchStatus)> done) {
    workers().run([done = std::move(done), cacheExpirySeconds] {
        FetchStatus status = FetchStatus::Failure;
        {
            // This inner scope ends before `done` is called, so the continuation can call
            // activateFetched() or getValue(), which take the same mutex.
            std::lock_guard lock(config().mutex);
            // With a cache expiry above 0 a cached copy would do; the stand-in keeps none.
            (void)cacheExpirySeconds;
            // On failure the fetched values and hasFetched stay as they were, so an earlier
            // successful fetch can still be activated.
            if (config().published) {
                config().fetched = config().backend;
                config().hasFetched = true;
                status = FetchStatus::Success;
            }
        }
        if (status != FetchStatus::Success) engine::Log::info("cloud services: remote configuration backend unreachable");
        if (done) done(status);
    });
}

bool RemoteConfig::activateFetched() {
    std::lock_guard lock(config().mutex);
    // Counts calls, not successes: one fetch followed by two activations returns true, then false,
    // and adds 2.
    ++config().activations;
    if (!config().hasFetched) return false;
    // The active set is replaced, not merged. A key that was active but is absent from the new
    // fetch goes back to its default.
    config().active = config().fetched;
    config().hasFetched = false;
    return true;
}

std::string RemoteConfig::getValue(const std::string& key) {
    std::lock_guard lock(config().mutex);
    // An active value wins even when it is an empty string. A key in neither map also reads as
    // empty, so the caller cannot tell the two apart.
    if (auto it = config().active.find(key); it != config().active.end()) return it->second;
    if (auto it = config().defaults.find(key); it != config().defaults.end()) return it->second;
    return {};
}

std::int64_t RemoteConfig::getLong(const std::string& key) {
    const std::string v = getValue(key);
    std::int64_t out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The whole text must be a number in range: "42" gives 42, while "42x", "4.2", " 42", an empty
    // value and an overflowing one all give 0.
    return ec == std::errc() && p == v.data() + v.size() ? out : 0;
}

void RemoteConfig::publish(const Values& values) {
    std::lock_guard lock(config().mutex);
    config().backend = values;
    // The flag, not the content, makes the backend reachable; publishing an empty map still lets a
    // fetch succeed.
    config().published = true;
}

// Affects later fetches only; values already fetched or active stay in use.
void RemoteConfig::unpublish() {
    std::lock_guard lock(config().mutex);
    config().backend.clear();
    config().published = false;
}

int RemoteConfig::activations() {
    std::lock_guard lock(config().mutex);
    return config().activations;
}

void RemoteConfig::reset() {
    std::lock_guard lock(config().mutex);
    // Cleared field by field because the mutex makes the struct non-assignable. A new field has to
    // be reset here too.
    ConfigState& c = config();
    c.defaults.clear();
    c.fetched.clear();
    c.active.clear();
    c.backend.clear();
    c.hasFetched = c.published = false;
    c.activations = 0;
}

// ---- analytics ----------------------------------------------------------------------------------

void Analytics::logEvent(const std::string& name) { engine::Journal::record("analytics " + name); }

// A plain int argument is ambiguous between this overload and the double one, so callers pass a
// std::int64_t or a double explicitly.
void Analytics::logEvent(const std::string& name, const std::string& parameter, std::int64_t value) {
    engine::Journal::record("analytics " + name + " " + parameter + "=" + std::to_string(value));
}

void Analytics::logEvent(const std::string& name, const std::string& parameter, double value) {
    engine::Journal::record("analytics " + name + " " + parameter + "=" + numberText(value));
}

// ---- messaging ----------------------------------------------------------------------------------

void Messaging::onTokenReceived(std::function<void(const std::string&)> handler) {
    if (!handler) return;
    messaging().tokenHandlers.push_back(handler);
    // Posted rather than called, so the handler never runs inside its own registration. Each
    // registered handler gets its own token answer.
    MainQueue::post([handler, token = makeToken()] { handler(token); });
}

void Messaging::onMessageReceived(std::function<void(const PushMessage&)> handler) {
    if (handler) messaging().messageHandlers.push_back(std::move(handler));
}

// The handlers are looked up when the queue is drained, so one registered after this call but
// before the drain still gets the message. With none registered by then, the message is dropped.
void Messaging::deliver(PushMessage message) {
    MainQueue::post([message = std::move(message)] {
        auto handlers = messaging().messageHandlers;  // a handler may register another
        for (auto& h : handlers) h(message);
    });
}

void Messaging::reset() { messaging() = MessagingState{}; }

}  // namespace kits

namespace kits {
namespace {
// Known so that `--set services.dependencies=missing` is accepted.
ZV_ON_REGISTER(services_settings) {
    // These names must match the table in statusFromSetting(), plus "other", which that function
    // reaches through its fallback.
    engine::Settings::declare("services.dependencies", "available",
                              engine::SettingRule::oneOf({"available", "disabled", "invalid", "missing", "permission",
                                                          "updaterequired", "updating", "other"}));
}
}  // namespace
}  // namespace kits
