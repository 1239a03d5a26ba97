// SubTimer: a timed reward label. It keeps a due time as a "YYYY-MM-DD HH:MM:SS" text under one
// store key, shows the time left in its texts, and once the due time has passed tells the other
// scripts on its object ("GainSomethingByTime"); "StartNextTime" starts the next period.
// Time source: engine::DeviceClock (the device's local date-time, moved by `clock +S`).
// Depends on engine/core, engine/ui (Text), engine/time, game/progress (the store).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game {

class SubTimer : public engine::Behaviour {
public:
    // A word producer: answers the text of one placeholder, asked of the label that owns it.
    using LootWord = std::function<std::string(SubTimer&)>;

    std::vector<engine::Ref<engine::Text>> timeText;
    engine::Ref<engine::Text> timeTextUI;
    engine::Ref<engine::Text> timeTextGui;
    std::vector<engine::Ref<engine::Text>> timeTextMesh;
    std::string prefString;
    std::string dicKeyType;
    bool initialized = false;
    std::string emptyText;
    bool useTextSystem = false;
    float updateDelay = 0;
    std::string text;
    std::vector<std::string> keys;
    std::map<std::string, LootWord> lootWords;
    float lastTime = 0;
    bool shouldContinuToNextTime = false;
    int secondsToGo = 0;
    int minuteToGo = 30;
    int hoursToGo = 0;

    void Awake() override;
    void Update() override;

    void Initialize();
    void StartNextTime();
    void UpdateLabel();
    void UpdateStuff();

    // The label's own word: the time left ("2 Days", "05:07"), or emptyText once due.
    std::string TimeLeftWord();
    std::int64_t periodSeconds() const;

    // "{0}", "{1}"... replaced by the arguments; "{{" and "}}" stand for braces. An index with no
    // argument is left empty.
    static std::string composite(const std::string& format, const std::vector<std::string>& args);
    // The word for a time left that is still ahead (seconds > 0): whole days as "N Days", else the
    // minutes and seconds parts as "MM:SS" (the hours part is not shown).
    static std::string countdownWord(std::int64_t secondsLeft);

private:
    bool badDueLogged_ = false;
};

}  // namespace game
