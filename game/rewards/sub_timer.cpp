// The timed reward label: due-time word, label formatting and the refresh.
#include "game/rewards/sub_timer.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "game/progress/game_data.h"

namespace game {

// Drives a label that counts down to a due time kept in the store under prefString. Awake
// registers the label's own word producer under dicKeyType; Update then triggers a refresh
// whenever updateDelay has passed, and the refresh asks the producer behind each entry of keys,
// puts the answers into the text format and writes the result to the linked texts. The due check
// sits inside the producer, so a refresh performs it only when keys contains dicKeyType. A refresh
// before registration finds no producer and shows emptyText in that place.
void SubTimer::Awake() {
    if (!initialized) Initialize();
}

void SubTimer::Initialize() {
    // A second call with the same key ends here, keeping the first producer and leaving
    // initialized as it is.
    if (lootWords.count(dicKeyType)) {
        engine::Log::error("SubTimer: the word key \"" + dicKeyType + "\" is registered already");
        return;
    }
    // The lambda captures nothing and works on the label passed to it, so a copied map does not
    // point back to the label it was copied from.
    lootWords.emplace(dicKeyType, [](SubTimer& self) { return self.TimeLeftWord(); });
    initialized = true;
}

void SubTimer::Update() {
    // Zero or less switches the timed refresh off; the label then changes only when UpdateLabel is
    // called directly.
    if (updateDelay <= 0) return;
    const float now = engine::Time::unscaledTime();
    // With lastTime 10 and updateDelay 1, a frame at 10.5 returns and one at 11 refreshes.
    if (now < lastTime + updateDelay) return;
    // Counting from the current time means a long pause is followed by one refresh, not by a burst
    // of missed ones.
    lastTime = now;
    UpdateLabel();
}

std::int64_t SubTimer::periodSeconds() const {
    // Each part is widened before it is multiplied, so large hour counts do not overflow int. 1 h
    // 30 min 5 s gives 3600 + 1800 + 5 = 5405.
    return std::int64_t(hoursToGo) * 3600 + std::int64_t(minuteToGo) * 60 + std::int64_t(secondsToGo);
}

void SubTimer::StartNextTime() {
    // Replaces the stored due time whatever is left of it; the new period runs from now.
    setPrefText(prefString, engine::DeviceClock::format(engine::DeviceClock::now() + periodSeconds()));
}

void SubTimer::UpdateStuff() {
    if (engine::GameObject* g = gameObject()) g->SendMessage("GainSomethingByTime");
}

std::string SubTimer::countdownWord(std::int64_t secondsLeft) {
    // Whole days only, rounded down: 90000 / 86400 gives "1 Days".
    const std::int64_t days = secondsLeft / 86400;
    if (days > 0) return std::to_string(days) + " Days";
    char buf[32];
    // 3725 seconds is 62 minutes and 5 seconds; 62 % 60 leaves 2, so the text is "02:05".
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>((secondsLeft / 60) % 60),
                  static_cast<long long>(secondsLeft % 60));
    return buf;
}

std::string SubTimer::TimeLeftWord() {
    const std::int64_t now = engine::DeviceClock::now();
    const std::string stored = prefText(prefString);
    std::int64_t due = now;
    if (!engine::DeviceClock::parse(stored, due)) {
        // Without a readable due time the reward counts as due; said once per label.
        due = now;
        if (!badDueLogged_) {
            badDueLogged_ = true;
            engine::Log::warn("SubTimer: \"" + prefString + "\" holds " +
                              (hasPref(prefString) ? "\"" + stored + "\", not a date-time" : std::string("nothing")) +
                              "; the reward counts as due now");
        }
    }
    const std::int64_t left = due - now;
    if (left <= 0) {
        if (shouldContinuToNextTime) {
            engine::Log::debug("SubTimer: \"" + prefString + "\" is due; the next period starts");
            // The next period counts from now and not from the old due time, so periods missed
            // while away are not made up. It also replaces an unreadable value with a readable
            // one.
            setPrefText(prefString, engine::DeviceClock::format(now + periodSeconds()));
        }
        // Sent after the new due time is stored. Without shouldContinuToNextTime the stored time
        // stays in the past, so each refresh sends the message again until a later time is
        // written.
        UpdateStuff();
        return emptyText;
    }
    // Only the countdown text depends on useTextSystem; the due check above has already run either
    // way.
    if (!useTextSystem) return "";
    return countdownWord(left);
}

std::string SubTimer::composite(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Doubled braces are tested before a single one, otherwise "{{0}}" would be read as a
        // placeholder. It comes out as "{0}".
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
        } else if (c == '{') {
            const std::size_t close = format.find('}', i);
            // With no closing brace left, the rest of the format is copied unchanged and the scan
            // ends.
            if (close == std::string::npos) {
                out.append(format, i, std::string::npos);
                break;
            }
            // "{0}" or "{0:format}": only the index matters for text arguments.
            std::size_t k = i + 1;
            std::size_t index = 0;
            bool digits = false;
            while (k < close && format[k] >= '0' && format[k] <= '9') {
                index = index * 10 + std::size_t(format[k] - '0');
                digits = true;
                ++k;
            }
            // Anything that is not an index, such as "{abc}" or "{0x}", stays in the text as
            // written. "{0,5}" is accepted, but without padding.
            if (!digits || (k < close && format[k] != ':' && format[k] != ',')) {
                out.append(format, i, close - i + 1);
            } else if (index < args.size()) {
                out += args[index];
            }
            // Stops on the closing brace; the loop's own increment then steps past it.
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

void SubTimer::UpdateLabel() {
    std::vector<std::string> args;
    args.reserve(keys.size());
    for (const std::string& k : keys) {
        auto it = lootWords.find(k);
        // Answers are collected in the order of keys, so the first key fills "{0}". An empty
        // std::function would throw when called, hence the second test. A key listed twice runs
        // its producer twice, side effects included.
        args.push_back(it != lootWords.end() && it->second ? it->second(*this) : emptyText);
    }
    const std::string shown = composite(text, args);
    for (const auto& t : timeText)
        if (engine::Text* x = t.get()) x->text = shown;
    if (!timeTextMesh.empty()) {
        // The first mesh text leads: when its reference yields null, the others keep their old
        // text.
        if (engine::Text* first = timeTextMesh.front().get()) {
            first->text = shown;
            for (std::size_t i = 1; i < timeTextMesh.size(); ++i)
                if (engine::Text* x = timeTextMesh[i].get()) x->text = first->text;
        }
    }
    if (engine::Text* g = timeTextGui.get()) g->text = shown;
    if (engine::Text* u = timeTextUI.get()) u->text = shown;
}

// The quoted names are separate from the C++ identifiers, so renaming a member does not rename its
// entry. lootWords is not listed; Initialize fills it at run time.
ZV_TYPE(SubTimer, engine::Behaviour) {
    t.field("timeText", &SubTimer::timeText);
    t.field("timeTextUI", &SubTimer::timeTextUI);
    t.field("timeTextGui", &SubTimer::timeTextGui);
    t.field("timeTextMesh", &SubTimer::timeTextMesh);
    t.field("prefString", &SubTimer::prefString);
    t.field("dicKeyType", &SubTimer::dicKeyType);
    t.field("initialized", &SubTimer::initialized);
    t.field("emptyText", &SubTimer::emptyText);
    t.field("useTextSystem", &SubTimer::useTextSystem);
    t.field("updateDelay", &SubTimer::updateDelay);
    t.field("text", &SubTimer::text);
    t.field("keys", &SubTimer::keys);
    t.field("lastTime", &SubTimer::lastTime);
    t.field("shouldContinuToNextTime", &SubTimer::shouldContinuToNextTime);
    t.field("secondsToGo", &SubTimer::secondsToGo);
    t.field("minuteToGo", &SubTimer::minuteToGo);
    t.field("hoursToGo", &SubTimer::hoursToGo);
    t.op("Initialize", &SubTimer::Initialize);
    t.op("StartNextTime", &SubTimer::StartNextTime);
    t.op("UpdateLabel", &SubTimer::UpdateLabel);
    t.op("UpdateStuff", &SubTimer::UpdateStuff);
}

}  // namespace game
