// RewardGate: one rewarded video pays out at most once. An adapter opens the gate when it starts
// showing a rewarded video and every pay-out event of its network passes through it; the first
// one is let through, any further event for the same video (a network that reports both the
// display and the approval, a result delivered twice, an event with no video shown) is dropped
// with a log line, so the screens pay their pending reward once per video watched.
// Depends on engine/platform/log.h.
#pragma once
#include <string>
#include <string_view>

#include "engine/platform/log.h"

namespace game {

class RewardGate {
public:
    void open() {
        open_ = true;
        ++opened_;
    }
    // Rewarded videos begun in this process, by any network: a request that leaves it unchanged
    // showed nothing.
    static unsigned long long opened() { return opened_; }
    bool isOpen() const { return open_; }
    // True once per opening; `what` names the event in the log line of a dropped one.
    bool pass(std::string_view network, std::string_view what) {
        if (open_) {
            open_ = false;
            return true;
        }
        engine::Log::info(std::string(network) + ": \"" + std::string(what) +
                          "\" pays nothing, this video has paid out already or none was shown");
        return false;
    }

private:
    bool open_ = false;
    static inline unsigned long long opened_ = 0;
};

}  // namespace game
