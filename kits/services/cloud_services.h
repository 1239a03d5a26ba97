// Stand-in of the remote configuration, analytics, crash reporting and push messaging service.
//   CloudApp       dependency check (answers on a worker thread, the status comes from the setting
//                  services.dependencies, default "available") and the default app instance,
//                  which starts the service and its crash reporting.
//   RemoteConfig   defaults, fetch and activate. The fetch runs on a worker thread and calls its
//                  continuation there; it reaches the backend only when values were published
//                  (publish(), the stand-in's console), otherwise it fails. Activation makes the
//                  last fetched values current; keys without a fetched value read their default.
//   Analytics      events with the service's predefined names, journalled as
//                  "analytics <event>" or "analytics <event> <param>=<value>".
//   Messaging      token and message events, delivered on the main thread (kits/services/main_queue.h);
//                  a token is issued once a token handler is registered; deliver() plays a push.
// Everything here is thread-safe except Analytics (main thread, it writes the journal).
// Depends on engine/platform (settings, log, journal, random).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kits {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther
};
const char* dependencyStatusName(DependencyStatus s);

class CloudApp {
public:
    static void checkAndFixDependencies(std::function<void(DependencyStatus)> done);
    static void createDefaultInstance();
    static bool started();
    static bool crashReportingOn();
    // Waits for the worker threads still running (tests, shutdown).
    static void joinWorkers();
    static void reset();
};

enum class FetchStatus { Success, Failure, Cancelled };

class RemoteConfig {
public:
    using Values = std::map<std::string, std::string>;

    static void setDefaults(const Values& defaults);
    // cacheExpirySeconds 0: always ask the backend. `done` runs on a worker thread.
    static void fetch(double cacheExpirySeconds, std::function<void(FetchStatus)> done);
    // Fetched values become current; false when nothing new was fetched.
    static bool activateFetched();
    static std::string getValue(const std::string& key);
    static std::int64_t getLong(const std::string& key);

    // The backend's values (the stand-in's console). Until something is published the backend
    // cannot be reached.
    static void publish(const Values& values);
    static void unpublish();
    static int activations();
    static void reset();
};

class Analytics {
public:
    static constexpr const char* EventLogin = "login";
    static constexpr const char* EventPostScore = "post_score";
    static constexpr const char* EventLevelUp = "level_up";
    static constexpr const char* ParameterScore = "score";
    static constexpr const char* ParameterLevel = "level";

    static void logEvent(const std::string& name);
    static void logEvent(const std::string& name, const std::string& parameter, std::int64_t value);
    static void logEvent(const std::string& name, const std::string& parameter, double value);
};

struct PushMessage {
    std::string from;
    std::map<std::string, std::string> data;
};

class Messaging {
public:
    static void onTokenReceived(std::function<void(const std::string& token)> handler);
    static void onMessageReceived(std::function<void(const PushMessage&)> handler);
    static void deliver(PushMessage message);
    static void reset();
};

}  // namespace kits
