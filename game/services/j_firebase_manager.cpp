// Remote configuration / analytics / push wrapper.
#include "game/services/j_firebase_manager.h"


#include "engine/platform/log.h"
#include "game/services/keep_alive.h"
#include "kits/services/cloud_services.h"

namespace game {

namespace {

// Starts the cloud service with its scene and wraps its push, remote configuration and analytics
// calls. Start keeps the object alive, asks for the dependency checks and schedules the push
// registration and the remote defaults; setting the defaults then starts the fetch. Push events
// come back into the object's own handlers, while the dependency and fetch answers go to functions
// that hold no object. The codec at the end carries the defaults between scene files and the map.
constexpr const char* kDependencyError = "Could not resolve all Firebase dependencies: ";

void logUnlessAvailable(kits::DependencyStatus status) {
    if (status != kits::DependencyStatus::Available)
        engine::Log::error(std::string(kDependencyError) + kits::dependencyStatusName(status));
}

}  // namespace

void JFirebaseManager::Start() {
    keepAlive(gameObject());
    kits::CloudApp::checkAndFixDependencies(logUnlessAvailable);
    // Both calls run one second after Start on a timer, which does not wait for the dependency
    // check's answer.
    invoke<&JFirebaseManager::EnableMessaging>(1.0f);
    invoke<&JFirebaseManager::SetRemoteDefaultValues>(1.0f);
    // Crash reporting starts with the default app, once the components are there.
    kits::CloudApp::checkAndFixDependencies([](kits::DependencyStatus status) {
        if (status == kits::DependencyStatus::Available) kits::CloudApp::createDefaultInstance();
        else logUnlessAvailable(status);
    });
    // Set last, so code that goes through the instance finds nothing until the object is marked to
    // survive loads and the start-up calls are made.
    instance = this;
}

void JFirebaseManager::EnableMessaging() {
    engine::Ref<JFirebaseManager> self(this);
    // The service keeps this handler and may call it after the object is gone, so it holds a Ref
    // and tests it on each call; a captured this could dangle.
    kits::Messaging::onTokenReceived([self](const std::string& token) {
        if (auto* s = self.get()) s->OnTokenReceived(token);
    });
    kits::Messaging::onMessageReceived([self](const kits::PushMessage& m) {
        if (auto* s = self.get()) s->OnMessageReceived(m.from);
    });
}

void JFirebaseManager::OnTokenReceived(const std::string&) {
    // The token identifies this install to the push service: never logged or shown.
    engine::Log::info("Received Registration Token");
}

void JFirebaseManager::OnMessageReceived(const std::string& from) {
    engine::Log::info("Received a new message from: " + from);
    // The text field is optional: without one the message is only logged.
    if (auto* t = messgeText.get()) t->text = "Message Text " + from;
}

void JFirebaseManager::SetRemoteDefaultValues() {
    // Written before the defaults are handed over, and replaces a scene value for the same key: a
    // scene that gives 5 still sends "3". Other keys from the scene are kept.
    defaults["propertyname_int"] = "3";
    kits::RemoteConfig::setDefaults(defaults);
    startRoutine(FetchDataAsync(), "FetchDataAsync");
}

engine::Routine JFirebaseManager::FetchDataAsync() {
    kits::RemoteConfig::fetch(0.0, [](kits::FetchStatus status) {
        if (status == kits::FetchStatus::Success) engine::Log::info("Completed.");
        else engine::Log::info("Faild.");
        // Stands outside the if, so activation is asked for after a failed fetch as well.
        kits::RemoteConfig::activateFetched();
    });
    // The co_await makes this function a coroutine, as its return type needs. It is not tied to
    // the fetch, so the routine can end before the status arrives.
    co_await engine::WaitForSeconds{0};
}

void JFirebaseManager::GetFirebaseSetValue() { (void)kits::RemoteConfig::getLong("propertyname_int"); }

void JFirebaseManager::AnalyticEvent1() { kits::Analytics::logEvent(kits::Analytics::EventLogin); }

void JFirebaseManager::AnalyticEventScore(int score) {
    kits::Analytics::logEvent(kits::Analytics::EventPostScore, kits::Analytics::ParameterScore, static_cast<std::int64_t>(score));
}

void JFirebaseManager::AnalyticEventProgress(float progressVal) {
    kits::Analytics::logEvent("progress", "percent", static_cast<double>(progressVal));
}

void JFirebaseManager::AnalyticEventLevelUp(int levelUp) {
    kits::Analytics::logEvent(kits::Analytics::EventLevelUp, kits::Analytics::ParameterLevel, static_cast<std::int64_t>(levelUp));
}

ZV_TYPE(JFirebaseManager, engine::Behaviour) {
    t.staticField("instance", &JFirebaseManager::instance);
    t.field("enableMessaging", &JFirebaseManager::enableMessaging);
    t.field("defaults", &JFirebaseManager::defaults);
    t.field("tokenText", &JFirebaseManager::tokenText);
    t.field("messgeText", &JFirebaseManager::messgeText);
    t.op("EnableMessaging", &JFirebaseManager::EnableMessaging);
    t.op("OnTokenReceived", &JFirebaseManager::OnTokenReceived);
    t.op("OnMessageReceived", &JFirebaseManager::OnMessageReceived);
    t.op("SetRemoteDefaultValues", &JFirebaseManager::SetRemoteDefaultValues);
    t.op("GetFirebaseSetValue", &JFirebaseManager::GetFirebaseSetValue);
    t.op("AnalyticEvent1", &JFirebaseManager::AnalyticEvent1);
    t.op("AnalyticEventScore", &JFirebaseManager::AnalyticEventScore);
    t.op("AnalyticEventProgress", &JFirebaseManager::AnalyticEventProgress);
    t.op("AnalyticEventLevelUp", &JFirebaseManager::AnalyticEventLevelUp);
}

}  // namespace game

// Scene files write the defaults as an object, {"propertyname_int": 3}; numbers are kept as text.
const engine::Codec& engine::CodecFor<game::RemoteDefaults>::get() {
    // Built by the lambda on the first call; later calls return the same object.
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::Custom;
        k.typeName = "dictionary";
        k.read = [](void* f, const Value& j, LoadContext& ctx) {
            // Tested before the map is touched, so a value of the wrong shape leaves the existing
            // defaults as they were.
            const auto* members = std::get_if<ValueMap>(&j);
            if (!members) {
                ctx.error("a dictionary is an object of key: value");
                return false;
            }
            auto& m = *static_cast<game::RemoteDefaults*>(f);
            // Cleared first, so the scene's object replaces the old entries instead of merging
            // with them. A nested object or list as a value is reported and skipped below, yet the
            // read still succeeds and keeps the good entries.
            m.clear();
            for (const auto& [key, v] : *members) {
                if (auto* s = std::get_if<std::string>(&v)) m[key] = *s;
                else if (v.isNumber() || std::holds_alternative<bool>(v)) m[key] = scalarText(v);
                else ctx.error("dictionary value of \"" + key + "\" must be a text, number or flag");
            }
            return true;
        };
        // Read back as "key=value" pairs joined by ", " in key order.
        k.toValue = [](const void* f) -> Value {
            std::string out;
            for (const auto& [key, v] : *static_cast<const game::RemoteDefaults*>(f)) {
                // The separator goes before every pair but the first: a=1 and b=2 give "a=1, b=2",
                // and an empty map gives an empty text. The result is for reading only, since the
                // read above accepts an object and not a text.
                if (!out.empty()) out += ", ";
                out += key + "=" + v;
            }
            return out;
        };
        return k;
    }();
    return c;
}
