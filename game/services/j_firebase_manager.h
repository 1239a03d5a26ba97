// JFirebaseManager: the wrapper of the remote configuration, analytics, crash reporting and push
// service (kits/services/cloud_services.h). It starts the service when its scene starts, registers
// for push messages, sets the one remote default and fetches the remote values, and offers four
// analytics events. Its single live instance is set at the end of the start sequence.
// The service may finish its dependency checks and the fetch on its own threads: those
// continuations only log and ask the service to activate, they never touch this object.
#pragma once
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/ui/graphic.h"

namespace game {

// Remote-configuration defaults: key -> value as the service stores it (text).
using RemoteDefaults = std::map<std::string, std::string>;

class JFirebaseManager : public engine::Behaviour {
public:
    static inline engine::Ref<JFirebaseManager> instance;
    bool enableMessaging = false;
    RemoteDefaults defaults;
    engine::Ref<engine::Text> tokenText;
    engine::Ref<engine::Text> messgeText;

    void Start() override;

    void EnableMessaging();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const std::string& from);
    void SetRemoteDefaultValues();
    void GetFirebaseSetValue();

    void AnalyticEvent1();
    void AnalyticEventScore(int score);
    void AnalyticEventProgress(float progressVal);
    void AnalyticEventLevelUp(int levelUp);

private:
    engine::Routine FetchDataAsync();
};

}  // namespace game

template <>
struct engine::CodecFor<game::RemoteDefaults> {
    static const Codec& get();
};
