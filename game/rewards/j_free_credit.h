// JFreeCredit: the free-credit panel (subscribe, sign-in and video buttons). It opens the channel
// or one of the maker's videos, remembers which credit is pending and when the player left, and
// pays when the app regains focus after long enough. Its pending credit is its own, apart from
// the facade's. It also carries the class-wide OnSubscribed event that subscribe buttons listen to.
// Depends on engine/core, engine/ui, engine/platform (openURL, Random, Settings), engine/time,
// game/progress (coins, flags) and game/services (the toast helper).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game {

// A class-wide list of handlers with no arguments. Adding and removing swap in a new list, so a
// raise walks a snapshot that nobody changes under it (a handler may remove itself).
class SubscribedEvent {
public:
    using Subscribed = std::function<void()>;
    // An id for remove(); 0 is never handed out.
    std::uint64_t add(Subscribed handler);
    void remove(std::uint64_t id);
    void raise() const;
    std::size_t size() const;
    void clear();

private:
    struct Entry {
        std::uint64_t id;
        Subscribed fn;
    };
    using List = std::vector<Entry>;
    std::shared_ptr<const List> snapshot() const;
    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_ = std::make_shared<List>();
    std::uint64_t nextId_ = 1;
};

class JFreeCredit : public engine::Behaviour {
public:
    static inline engine::Ref<JFreeCredit> instance;
    static inline SubscribedEvent OnSubscribed;

    // Seconds away before a credit counts.
    static constexpr float kSubscribeAway = 3.0f;
    static constexpr float kVideoAway = 20.0f;

    engine::Ref<engine::Button> subscribeYT;
    engine::Ref<engine::Button> signInG;
    engine::Ref<engine::Button> signInF;
    engine::Ref<engine::Button> watchBtn;
    std::vector<std::string> youTubeVideoUrl = defaultVideoUrls();
    std::string freeCreditType;
    float nativeOutTime = 0;
    int subscriptionCount = 0;

    // The six links of the settings "JFreeCredit.youTubeVideoUrl.0" to ".5".
    static std::vector<std::string> defaultVideoUrls();

    void Start() override;
    void OnApplicationFocus(bool focus) override;

    void CheckCreditStuff();
    void OnYoutubeSubscribeBy();
    void WatchYouTubeVideo();
    void SubscribeSuccessfully();
};

}  // namespace game
