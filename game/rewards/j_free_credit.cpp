// The free-credit panel: pending credits paid on the return to the app, and the subscribed event.
#include "game/rewards/j_free_credit.h"

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "engine/time/time.h"
#include "game/common/instances.h"
#include "game/frontend/menu.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"

namespace game {

namespace {
// Turns time spent outside the app into coins. A button method notes the kind of credit and the
// moment of leaving, then opens a link; OnApplicationFocus compares the time on return, pays or
// refuses, and clears the pending kind. A paid subscription also raises OnSubscribed and tells the
// menus, so offers elsewhere can update. The video links come from settings declared at
// registration, with built-in fallbacks.
constexpr const char* kVideoKeys[] = {"JFreeCredit.youTubeVideoUrl.0", "JFreeCredit.youTubeVideoUrl.1",
                                      "JFreeCredit.youTubeVideoUrl.2", "JFreeCredit.youTubeVideoUrl.3",
                                      "JFreeCredit.youTubeVideoUrl.4", "JFreeCredit.youTubeVideoUrl.5"};
constexpr const char* kVideoDefaults[] = {
    "https://www.youtube.com/watch?v=ZvStunt0001", "https://www.youtube.com/watch?v=ZvStunt0002",
    "https://www.youtube.com/watch?v=ZvStunt0003", "https://www.youtube.com/watch?v=ZvStunt0004",
    "https://www.youtube.com/watch?v=ZvStunt0005", "https://www.youtube.com/watch?v=ZvStunt0006"};

// The links live in config/settings.toml ([JFreeCredit]); these are the fallback when the file
// is missing or lacks a key, and make the keys known from the start, so
// `--set JFreeCredit.youTubeVideoUrl.0=...` is accepted.
ZV_ON_REGISTER(free_credit_settings) {
    // Keys and defaults are paired by index and the loop is bounded by the keys alone, so both
    // arrays must grow together.
    for (std::size_t i = 0; i < std::size(kVideoKeys); ++i) engine::Settings::declare(kVideoKeys[i], kVideoDefaults[i]);
}

void notInteractable(const engine::Ref<engine::Button>& b) {
    if (engine::Button* x = b.get()) x->interactable = false;
}
}  // namespace

// ---- SubscribedEvent ----

std::shared_ptr<const SubscribedEvent::List> SubscribedEvent::snapshot() const {
    // The lock covers only the copying of the pointer. The list behind it is not modified after
    // publication, so the caller can walk it without the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return list_;
}

std::uint64_t SubscribedEvent::add(Subscribed handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied and then replaced, not appended in place, because a raise may be walking the old list
    // at this moment.
    auto next = std::make_shared<List>(*list_);
    const std::uint64_t id = nextId_++;
    next->push_back(Entry{id, std::move(handler)});
    list_ = std::move(next);
    return id;
}

// Rebuilds the list without the matching entry. An unknown id, 0 included, gives an equal list and
// no error.
void SubscribedEvent::remove(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = std::make_shared<List>();
    for (const Entry& e : *list_)
        if (e.id != id) next->push_back(e);
    list_ = std::move(next);
}

// Handlers run with the mutex free, so they may call add or remove; under the lock that would
// deadlock, since std::mutex is not recursive. A handler removed during a raise is still called in
// that round, and one added during it waits for the next raise.
void SubscribedEvent::raise() const {
    std::shared_ptr<const List> now = snapshot();
    for (const Entry& e : *now)
        if (e.fn) e.fn();
}

std::size_t SubscribedEvent::size() const { return snapshot()->size(); }

void SubscribedEvent::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // nextId_ keeps counting, so an id handed out before the clear cannot remove a handler added
    // after it.
    list_ = std::make_shared<List>();
}

// ---- JFreeCredit ----

std::vector<std::string> JFreeCredit::defaultVideoUrls() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < std::size(kVideoKeys); ++i) out.push_back(engine::Settings::get(kVideoKeys[i], kVideoDefaults[i]));
    return out;
}

void JFreeCredit::Start() {
    instance = this;
    CheckCreditStuff();
}

// Only switches buttons off, never on, so it can be repeated after any event.
void JFreeCredit::CheckCreditStuff() {
    if (JAllCalls::IsSignInFacebookCreditGet()) notInteractable(signInF);
    if (JAllCalls::IsSignInGoogleCreditGet()) notInteractable(signInG);
    if (JAllCalls::IsSubscribeChannel()) notInteractable(subscribeYT);
}

void JFreeCredit::OnYoutubeSubscribeBy() {
    // The channel credit is paid once, whichever button asked for it.
    if (JAllCalls::IsSubscribeChannel()) {
        toast(kAlreadySubscribed);
        CheckCreditStuff();
        return;
    }
    // Kind and time are both set before the link opens, because OnApplicationFocus relies on them
    // when the player comes back. A later choice overwrites the pending one, so one credit is
    // pending at a time.
    freeCreditType = "YouTubeBy";
    nativeOutTime = engine::Time::time();
    engine::Application::openURL(engine::Settings::get("JAds.youTubeSubUrl"));
}

void JFreeCredit::WatchYouTubeVideo() {
    // An empty list is refused before anything is marked as pending, so the next focus pays
    // nothing.
    if (youTubeVideoUrl.empty()) {
        engine::Log::warn("JFreeCredit: no video links to open");
        return;
    }
    nativeOutTime = engine::Time::time();
    freeCreditType = "YouTubeVideo";
    const int pick = engine::Random::range(0, static_cast<int>(youTubeVideoUrl.size()));
    engine::Application::openURL(youTubeVideoUrl[static_cast<std::size_t>(pick)]);
}

void JFreeCredit::SubscribeSuccessfully() { OnSubscribed.raise(); }

// Losing focus is ignored; the departure time was already noted by the button method. A return
// with no pending kind falls through to the button refresh.
void JFreeCredit::OnApplicationFocus(bool focus) {
    if (!focus) return;
    const float now = engine::Time::time();
    if (freeCreditType == "YouTubeBy") {
        // Left at 100 s and back at 102 s: 102 is below 103 and the count is 0, so this return is
        // refused and the count becomes 1. From then on the count makes the condition false,
        // whatever the time.
        if (now < nativeOutTime + kSubscribeAway && subscriptionCount < 1) {
            ++subscriptionCount;
            toast("Must subscribe to channel, Try Again");
            freeCreditType.clear();
            CheckCreditStuff();
            return;
        }
        nativeOutTime = now;
        freeCreditType.clear();
        // Read again here because the flag may have changed since the button was pressed; this
        // keeps the 1,000 coins from being paid twice.
        if (JAllCalls::IsSubscribeChannel()) {
            // Paid (or taken as done) elsewhere while the channel page was open.
            toast(kAlreadySubscribed);
        } else {
            JAllCalls::SetIsSubscribeChannelTo("true");
            toast("You just rewarded 1,000 coins for subscribing our channel");
            GameData::AddCoins(1000);
        }
        // Every subscribe button and offer on screen shows the credit as done.
        SubscribeSuccessfully();
        callLive(&Menu::SetAvailablityList);
        callLive(&GameManager::SetAvailablityList);
    } else if (freeCreditType == "YouTubeVideo") {
        // Left at 100 s, a return at 120 s or later pays; one at 119 s is refused.
        if (now >= nativeOutTime + kVideoAway) {
            nativeOutTime = now;
            toast("You just rewarded 50 coins for subscribing our channel");
            GameData::AddCoins(50);
            freeCreditType.clear();
        } else {
            toast("Must watch a video, Try again");
        }
    }
    // An early return from a video also loses its pending credit here, so the player has to open a
    // video again.
    freeCreditType.clear();
    // Comes after the payment so that a subscription just recorded disables its button at once.
    CheckCreditStuff();
}

ZV_TYPE(JFreeCredit, engine::Behaviour) {
    t.staticField("instance", &JFreeCredit::instance);
    t.field("subscribeYT", &JFreeCredit::subscribeYT);
    t.field("signInG", &JFreeCredit::signInG);
    t.field("signInF", &JFreeCredit::signInF);
    t.field("watchBtn", &JFreeCredit::watchBtn);
    t.field("youTubeVideoUrl", &JFreeCredit::youTubeVideoUrl);
    t.field("freeCreditType", &JFreeCredit::freeCreditType);
    t.field("nativeOutTime", &JFreeCredit::nativeOutTime);
    t.field("subscriptionCount", &JFreeCredit::subscriptionCount);
    t.op("CheckCreditStuff", &JFreeCredit::CheckCreditStuff);
    t.op("OnYoutubeSubscribeBy", &JFreeCredit::OnYoutubeSubscribeBy);
    t.op("WatchYouTubeVideo", &JFreeCredit::WatchYouTubeVideo);
    t.op("SubscribeSuccessfully", &JFreeCredit::SubscribeSuccessfully);
}

}  // namespace game
