// Rewards and messages: the timed reward label's word and refresh, the daily reward's calendar
// and claim, the message popup's texts and action wiring, and the subscribed event.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"
#include "game/progress/game_data.h"
#include "game/rewards/daily_reward.h"
#include "game/rewards/j_free_credit.h"
#include "game/rewards/pop_up_manager.h"
#include "game/rewards/sub_timer.h"
#include "game/rewards/subscribe_button.h"
#include "tests/temp_dir.h"

using game::DailyReward;
using game::PopUpManager;
using game::SubTimer;
using game::TypeOfButton;
using game::TypeOfMessage;

namespace {

// The pinned start of the device clock, in seconds. Tests build due times and expected strings as
// offsets from it, so no result depends on the real time of day.
constexpr std::int64_t kT0 = 1'800'000'000;

// Counts the due messages a label sends to its object.
struct RewardsDueProbe : engine::Behaviour {
    // Nothing resets this count, so a test that refreshes a due label several times compares the
    // running total.
    int due = 0;
    void GainSomethingByTime() { ++due; }
};

// Searches only the lines logged after the mark, which the caller takes from Log::total() just
// before the step under test. Without the mark, a matching line from an earlier step would count
// as well.
bool logged(std::size_t mark, const std::string& part) {
    for (const std::string& l : engine::Log::since(mark))
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// The device clock is static and outlives a test, so it is pinned in SetUp and released in
// TearDown, while the engine and its prefs are built anew with each fixture. A derived fixture
// that overrides either method has to call the base one, or its times are no longer relative to
// kT0.
struct RewardsTest : ::testing::Test {
    engine::Engine e;
    void SetUp() override { engine::DeviceClock::pin(kT0); }
    void TearDown() override { engine::DeviceClock::reset(); }
    engine::Prefs& prefs() { return e.prefs(); }
    // Steps whole frames of 1/60 second. The 0.5 rounds to the nearest frame, so 0.25 gives 15
    // frames and 1.0/60 gives exactly one. Frames don't move the pinned device clock; only
    // DeviceClock::advance does.
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) e.frame(1.0 / 60);
    }
    // Stores the due time as the formatted date text the label reads. The offset counts from kT0,
    // not from a clock that has been advanced since; zero or a negative value means already due.
    void dueIn(const std::string& key, std::int64_t seconds) {
        prefs().setString(key, engine::DeviceClock::format(kT0 + seconds));
    }
};

// ---- SubTimer -------------------------------------------------------------------------------

struct SubTimerTest : RewardsTest {
    engine::GameObject* g = nullptr;
    SubTimer* timer = nullptr;
    RewardsDueProbe* probe = nullptr;
    engine::Text* label = nullptr;
    void SetUp() override {
        RewardsTest::SetUp();
        g = e.createObject("Label");
        g->SetActive(false);  // fields first, then it wakes, as from a scene file
        label = g->addComponent<engine::Text>();
        probe = g->addComponent<RewardsDueProbe>();
        timer = g->addComponent<SubTimer>();
        timer->prefString = "FreeCoinsNextTime";
        timer->dicKeyType = "coins";
        timer->keys = {"coins"};
        timer->text = "{0}";
        // With this off, a label that is still counting down shows an empty string, so the
        // countdown cases below depend on it.
        timer->useTextSystem = true;
        timer->emptyText = "Ready";
        timer->timeTextUI = label;
        g->SetActive(true);
    }
    // Refreshes at once instead of waiting for updateDelay. While the time is due, each call also
    // sends the due message, so calls to this helper show up in probe->due.
    std::string word() {
        timer->UpdateLabel();
        return label->text;
    }
};

TEST_F(SubTimerTest, WordForTheTimeLeft) {
    struct Case {
        std::int64_t ahead;
        const char* word;
    } cases[] = {
        {27 * 3600, "1 Days"},          // 1 day 3 hours
        {59 * 60 + 5, "59:05"},         //
        {3 * 3600 + 9, "00:09"},        // the hours part is not shown
        {2 * 3600 + 5 * 60 + 7, "05:07"},
        {1, "00:01"},
        {0, "Ready"},                   // due exactly now
        {-3600, "Ready"},
    };
    // One label serves all the cases, so the key is rewritten before each refresh. Just the last
    // two cases, 0 and -3600, are due, which gives the total of 2 checked after the loop.
    for (const Case& c : cases) {
        dueIn("FreeCoinsNextTime", c.ahead);
        EXPECT_EQ(word(), c.word) << c.ahead << " s ahead";
    }
    EXPECT_EQ(probe->due, 2) << "one due message per refresh while due";
}

TEST_F(SubTimerTest, CountingDownWithoutTheTextSystemShowsNothing) {
    timer->useTextSystem = false;
    dueIn("FreeCoinsNextTime", 600);
    EXPECT_EQ(word(), "");
    EXPECT_EQ(probe->due, 0);
}

TEST_F(SubTimerTest, AbsentOrGarbageDueTimeIsDueNowAndSaidOnce) {
    for (const char* stored : {"", "tomorrow", "2026-13-45 99:99:99"}) {
        // The warning is given once per label, so each stored value needs a new label; with a
        // shared one, the second and third values would log nothing.
        auto* other = e.createObject("Other");
        other->SetActive(false);
        SubTimer* t = other->addComponent<SubTimer>();
        t->prefString = "RentGun";
        t->dicKeyType = "rent";
        t->emptyText = "Claim";
        other->SetActive(true);
        // The empty entry stands for an absent key: it is deleted, so that nothing from another
        // case is left in it.
        if (*stored) prefs().setString("RentGun", stored);
        else prefs().deleteKey("RentGun");
        std::size_t mark = engine::Log::total();
        EXPECT_EQ(t->TimeLeftWord(), "Claim") << stored;
        EXPECT_TRUE(logged(mark, "\"RentGun\"")) << stored;
        // The mark is taken again so that the warning from the first call is left out and only a
        // repeated one would be found.
        mark = engine::Log::total();
        t->TimeLeftWord();
        EXPECT_FALSE(logged(mark, "\"RentGun\"")) << "said once per label";
    }
}

// A continuing label starts its next period itself when it comes due. The first refresh shows the
// empty text, sends the message and writes a key 3600 s ahead, so later refreshes find the label
// counting down and send nothing more.
TEST_F(SubTimerTest, ContinuingLabelMovesTheKeyOnAndSendsOneMessage) {
    timer->shouldContinuToNextTime = true;
    timer->hoursToGo = 1;
    timer->minuteToGo = 0;
    dueIn("FreeCoinsNextTime", 0);
    EXPECT_EQ(word(), "Ready");
    EXPECT_EQ(probe->due, 1);
    EXPECT_EQ(prefs().getString("FreeCoinsNextTime"), engine::DeviceClock::format(kT0 + 3600));
    EXPECT_EQ(word(), "00:00") << "an hour ahead: minutes and seconds are both 0";
    // 59 * 60 + 55 is 3595 s, which leaves 5 s of the 3600 s period and so the word 00:05.
    engine::DeviceClock::advance(59 * 60 + 55);
    EXPECT_EQ(word(), "00:05");
    EXPECT_EQ(probe->due, 1);
}

TEST_F(SubTimerTest, RefreshRateAndOtherWordKeys) {
    // The numbers in braces pick an entry of keys by position, and doubled braces print as single
    // ones. Only "coins" matches the label's dicKeyType, so {0} becomes the time left and {1} the
    // empty text.
    timer->text = "{0} / {1} {{x}}";
    timer->keys = {"coins", "gems"};
    dueIn("FreeCoinsNextTime", 90);
    timer->updateDelay = 0;
    run(2);
    EXPECT_EQ(label->text, "") << "a delay of 0 never refreshes";

    timer->updateDelay = 0.5f;
    run(0.1);
    EXPECT_EQ(label->text, "01:30 / Ready {x}") << "an unknown word key shows the empty text";
    dueIn("FreeCoinsNextTime", 0);
    // The last refresh fell within the 0.1 s run above, so at most 0.35 s has passed since then,
    // less than the 0.5 s delay. The next run brings that to between 0.75 and 0.85 s, room for
    // exactly one refresh and one message.
    run(0.25);
    EXPECT_EQ(probe->due, 0) << "not refreshed before its delay";
    run(0.5);
    EXPECT_EQ(probe->due, 1);
    EXPECT_EQ(label->text, "Ready / Ready {x}");
}

TEST_F(SubTimerTest, StartNextTimeWritesNowPlusThePeriod) {
    timer->hoursToGo = 24;
    timer->minuteToGo = 0;
    timer->secondsToGo = 30;
    // The period is the sum of the three fields: 24 * 3600 + 0 + 30 = 86430 s after the pinned
    // now.
    timer->StartNextTime();
    EXPECT_EQ(prefs().getString("FreeCoinsNextTime"), engine::DeviceClock::format(kT0 + 24 * 3600 + 30));
    // Reading the default period needs no game object: a plain SubTimer gives 1800 s, half an
    // hour.
    SubTimer defaults;
    EXPECT_EQ(defaults.periodSeconds(), 30 * 60);
}

// ---- DailyReward ----------------------------------------------------------------------------

struct DailyRewardTest : RewardsTest {
    engine::GameObject* root = nullptr;
    engine::GameObject* panel = nullptr;
    DailyReward* daily = nullptr;
    SubTimer* timer = nullptr;
    // Slot 0 is an unused null so that an index is the day number, 1 to 4. The component's own
    // lists are filled the same way, and the loops here start at 1 for that reason.
    std::vector<engine::Button*> buttons{nullptr};
    std::vector<engine::GameObject*> today{nullptr};

    void SetUp() override {
        RewardsTest::SetUp();
        root = e.createObject("DailyRewardPanel");
        root->SetActive(false);
        panel = e.createObject("Panel", root);
        // The closed state is scale 0 and inactive. Opening has to undo both, and the tests check
        // each of them.
        panel->transform.localScale = {0, 0, 0};
        panel->SetActive(false);
        daily = root->addComponent<DailyReward>();
        daily->panel = panel;
        daily->claimButton.push_back(nullptr);
        daily->todaySymbol.push_back(nullptr);
        for (int d = 1; d <= 4; ++d) {
            auto* b = e.createObject("Claim" + std::to_string(d), panel)->addComponent<engine::Button>();
            b->gameObject()->addComponent<engine::Animation>();
            auto* t = e.createObject("Today" + std::to_string(d), panel);
            buttons.push_back(b);
            today.push_back(t);
            daily->claimButton.push_back(b);
            daily->todaySymbol.push_back(t);
        }
        // The timer sits on the same object as the DailyReward, and messages go both ways: the
        // label's due message opens the calendar, and a claim sends StartNextTime back to set the
        // key 24 hours ahead.
        timer = root->addComponent<SubTimer>();
        timer->prefString = "DailyReward";
        timer->dicKeyType = "DailyReward";
        timer->keys = {"DailyReward"};
        timer->text = "{0}";
        timer->hoursToGo = 24;
        timer->minuteToGo = 0;
        root->SetActive(true);
    }
    int coins() { return game::GameData::GetCoins(); }
    // Checks all four days, not just the wanted one: the button, its animation and the today
    // symbol must be on for that day and off for the other three. This also catches a day left lit
    // by an earlier opening.
    void expectCalendar(int day) {
        for (int d = 1; d <= 4; ++d) {
            EXPECT_EQ(buttons[d]->interactable, d == day) << "day " << d;
            EXPECT_EQ(buttons[d]->getComponent<engine::Animation>()->enabled, d == day) << "day " << d;
            EXPECT_EQ(today[d]->activeSelf(), d == day) << "day " << d;
        }
    }
};

TEST_F(DailyRewardTest, DueLabelOpensTheCalendarOnceAndAClaimPaysOnce) {
    timer->updateDelay = 1;
    // With no stored day the calendar opens on day 1, and the claim then stores 2.
    prefs().deleteKey("GameDay");
    dueIn("DailyReward", 0);
    // A little longer than the 1 s refresh delay, so that the label itself sends the due message
    // and the test needn't call GainSomethingByTime.
    run(1.2);
    EXPECT_TRUE(daily->isLoadedPanel);
    EXPECT_TRUE(panel->activeSelf());
    expectCalendar(1);
    run(0.5);
    EXPECT_EQ(panel->transform.localScale, (engine::Vec3{1, 1, 1}));

    daily->OnClaimReward(100);
    daily->OnClaimReward(100);  // second press before the panel is gone
    EXPECT_EQ(coins(), 100);
    EXPECT_EQ(prefs().getInt("GameDay"), 2);
    EXPECT_EQ(prefs().getString("DailyReward"), engine::DeviceClock::format(kT0 + 24 * 3600)) << "StartNextTime reached the label";
    run(0.5);
    EXPECT_EQ(panel->transform.localScale, (engine::Vec3{0, 0, 0}));
    EXPECT_TRUE(panel->activeSelf()) << "stays active at scale 0";

    daily->GainSomethingByTime();
    EXPECT_EQ(panel->transform.localScale, (engine::Vec3{0, 0, 0})) << "a repeated due message does nothing";
}

TEST_F(DailyRewardTest, CycleAndOddStoredDays) {
    struct Case {
        int stored;
        int shown;
        int after;
        bool odd;
    } cases[] = {{4, 4, 1, false}, {3, 3, 4, false}, {0, 1, 2, true}, {99, 1, 2, true}, {-5, 1, 2, true}};
    for (const Case& c : cases) {
        // A DailyReward opens once and pays once, so each case gets its own component. They share
        // one panel and one set of buttons, so each opening must also undo the day shown by the
        // case before.
        auto* g = e.createObject("Panel" + std::to_string(c.stored));
        auto* d = g->addComponent<DailyReward>();
        d->panel = panel;
        d->claimButton = daily->claimButton;
        d->todaySymbol = daily->todaySymbol;
        // Valid days run from 1 to 4, and day 4 wraps to 1. A value outside that range, such as 0,
        // 99 or -5, is logged, shown as day 1 and followed by day 2.
        prefs().setInt("GameDay", c.stored);
        game::GameData::SetCoins(1000);
        const std::size_t mark = engine::Log::total();
        d->GainSomethingByTime();
        expectCalendar(c.shown);
        d->OnClaimReward(300);
        EXPECT_EQ(prefs().getInt("GameDay"), c.after) << c.stored;
        EXPECT_EQ(coins(), 1300) << c.stored;
        EXPECT_EQ(logged(mark, "\"GameDay\" holds"), c.odd) << c.stored;
    }
}

TEST_F(DailyRewardTest, DelayedClaimAfterAPaidClaimDoesNothing) {
    // AnimateToUP ends in a claim of its own after a delay. Here a paid claim comes first, so the
    // delayed one must neither move the day past 2 nor add coins.
    daily->AnimateToUP();
    run(0.5);
    daily->OnClaimReward(100);
    run(1.0);
    EXPECT_EQ(prefs().getInt("GameDay"), 2);
    EXPECT_EQ(coins(), 100);

    // This one has no panel, buttons or timer, and its delayed claim still runs. The day goes from
    // the 2 stored above to 3, while the coins stay at 100.
    auto* other = e.createObject("Other")->addComponent<DailyReward>();
    other->AnimateToUP();
    run(1.1);
    EXPECT_TRUE(other->isClaimed);
    EXPECT_EQ(prefs().getInt("GameDay"), 3) << "a claim without coins";
    EXPECT_EQ(coins(), 100);
}

// ---- PopUpManager ---------------------------------------------------------------------------

struct PopUpTest : RewardsTest {
    zvtest::TempDir assets{"zv_popup"};
    PopUpManager* popup = nullptr;
    engine::GameObject *okGroup = nullptr, *yesNoGroup = nullptr;
    engine::Button *okBtn = nullptr, *yesBtn = nullptr, *noBtn = nullptr, *retryBtn = nullptr;
    engine::Text *title = nullptr, *heading = nullptr, *message = nullptr, *question = nullptr;

    void SetUp() override {
        RewardsTest::SetUp();
        // A click sound the close can create.
        std::filesystem::create_directories(assets / "templates");
        std::ofstream(assets / "templates/ButtonClick.json") << R"({"object": {"name": "ButtonClick"}})";
        // The asset root and the template cache are static. The cache is cleared whenever the root
        // changes, here and in TearDown, so that a template read under one root isn't used under
        // the other.
        engine::SceneIO::setAssetRoot(assets.path());
        engine::SceneIO::clearTemplateCache();

        auto* g = e.createObject("PopUp");
        g->transform.localPosition = {0, PopUpManager::kOutY, 0};
        g->transform.localScale = {0.9f, 0.9f, 1};  // the scene's scale, kept when it wakes
        auto text = [&](const char* n) { return e.createObject(n, g)->addComponent<engine::Text>(); };
        title = text("Title");
        heading = text("Heading");
        message = text("Message");
        question = text("Question");
        okGroup = e.createObject("OkGroup", g);
        yesNoGroup = e.createObject("YesNoGroup", g);
        okBtn = e.createObject("Ok", okGroup)->addComponent<engine::Button>();
        yesBtn = e.createObject("Yes", yesNoGroup)->addComponent<engine::Button>();
        noBtn = e.createObject("No", yesNoGroup)->addComponent<engine::Button>();
        retryBtn = e.createObject("Retry", g)->addComponent<engine::Button>();
        popup = g->addComponent<PopUpManager>();
        popup->okGroup = okGroup;
        popup->yesNoGroup = yesNoGroup;
        popup->titleTxt = title;
        popup->destTTxt = heading;
        popup->destMTxt = message;
        popup->destBTxt = question;
        popup->okBtn = okBtn;
        popup->yesBtn = yesBtn;
        popup->noBtn = noBtn;
        popup->retryBtn = retryBtn;
        // The scene gives the ok and no buttons the close.
        okBtn->addListener("OnClosePopUP", [this] { popup->OnClosePopUP(); });
        noBtn->addListener("OnClosePopUP", [this] { popup->OnClosePopUP(); });
        // Off by default, so that closing the popup creates no ButtonClick objects except in the
        // test that counts them.
        prefs().setString("Sound", "Off");
    }
    void TearDown() override {
        engine::SceneIO::setAssetRoot("assets");
        engine::SceneIO::clearTemplateCache();
        // One test stops time with a scale of 0 and has an ASSERT that can leave it early, so the
        // scale is put back here and not only in the test body.
        engine::Time::setTimeScale(1);
        RewardsTest::TearDown();
    }
    float y() const { return popup->transform().localPosition.y; }
    // A played click shows up as a root object made from the ButtonClick template. Objects already
    // being destroyed are left out of the count.
    int clickSounds() {
        int n = 0;
        for (auto& r : e.roots())
            if (r->name == "ButtonClick" && !r->isDestroying()) ++n;
        return n;
    }
};

TEST_F(PopUpTest, TextsOfTheMessages) {
    struct Case {
        TypeOfMessage tm;
        const char *title, *heading, *message, *question;
    } cases[] = {
        {TypeOfMessage::levelisUnlock_Succ, "AWESOME", "CONGRATULATIONS!", "You just unlock a new Level",
         "Would you like to share about this with friends"},
        {TypeOfMessage::insufficentCoins, "OOPS!", "INSUFFICIENT COINS!", "You have insufficient Coins",
         "Would you like to get some free Coins in the shop ?"},
        {TypeOfMessage::pleaseWait, "LOADING", "PLEASE WAIT!", "If Video don\xE2\x80\x99t load please click retry\n", ""},
        {TypeOfMessage::insufficentGems, "OOPS!", "INSUFFICIENT GEMS!", "You have insufficient Gems",
         "Would you like to get some free GEMS in the shop ?"},
        {TypeOfMessage::youtubsubsSucc, "AWESOME", "CONGRATULATIONS!",
         "You just rewarded some 1,000 coins for subscribing our channel", ""},
    };
    for (const Case& c : cases) {
        // Each message is shown with the same button set, so the texts must come from the message
        // alone. Two cases have an empty question and follow one that has text, which proves that
        // old text is cleared.
        popup->SetMessage(TypeOfButton::yesNo, c.tm);
        EXPECT_EQ(title->text, c.title);
        EXPECT_EQ(heading->text, c.heading);
        EXPECT_EQ(message->text, c.message);
        EXPECT_EQ(question->text, c.question);
    }
}

TEST_F(PopUpTest, ExactlyOneActionAfterTwoMessagesAndButtonSets) {
    popup->SetMessage(TypeOfButton::yesNo, TypeOfMessage::levelisUnlock_Succ);
    popup->SetMessage(TypeOfButton::yesNo, TypeOfMessage::insufficentCoins);
    // The second message must replace the yes action, not add to it; with both listeners left, one
    // press would share and open the store.
    ASSERT_EQ(yesBtn->listeners().size(), 1u);
    EXPECT_EQ(yesBtn->listeners()[0].operation, "OnStore");
    EXPECT_TRUE(yesNoGroup->activeSelf());
    EXPECT_FALSE(okGroup->activeSelf());
    EXPECT_FALSE(retryBtn->gameObject()->activeSelf());

    popup->SetMessage(TypeOfButton::retry, TypeOfMessage::pleaseWait);
    EXPECT_TRUE(yesBtn->listeners().empty()) << "an earlier message's action goes";
    ASSERT_EQ(retryBtn->listeners().size(), 1u);
    EXPECT_TRUE(retryBtn->gameObject()->activeSelf());
    EXPECT_FALSE(yesNoGroup->activeSelf());
    EXPECT_FALSE(okGroup->activeSelf());
    popup->SetMessage(TypeOfButton::ok, TypeOfMessage::youtubsubsSucc);
    EXPECT_TRUE(retryBtn->listeners().empty());
    EXPECT_TRUE(okGroup->activeSelf());
    // The yes button gets an action even though the ok set hides its group. For this message that
    // action is the close.
    ASSERT_EQ(yesBtn->listeners().size(), 1u);
    EXPECT_EQ(yesBtn->listeners()[0].operation, "OnClosePopUP");
}

TEST_F(PopUpTest, SlidesInAndOutShareStaysOpenStoreCloses) {
    popup->SetMessage(TypeOfButton::yesNo, TypeOfMessage::levelisUnlock_Succ);
    run(0.5);
    EXPECT_FLOAT_EQ(y(), 0);
    yesBtn->click();  // share: the facade is absent here, the popup stays
    run(0.5);
    EXPECT_FLOAT_EQ(y(), 0);

    popup->SetMessage(TypeOfButton::yesNo, TypeOfMessage::insufficentCoins);
    yesBtn->click();  // shop: no menu, no level controller live; still closes
    run(0.5);
    EXPECT_FLOAT_EQ(y(), PopUpManager::kOutY);
}

TEST_F(PopUpTest, RetryAsksAgainAndNoVideoOrTheBackKeyLeadsOut) {
    popup->SetMessage(TypeOfButton::retry, TypeOfMessage::pleaseWait);
    run(0.5);
    ASSERT_TRUE(popup->isShown());
    // No ad network here: the retry finds no video and says so, with a button that closes.
    ASSERT_TRUE(retryBtn->click());
    EXPECT_EQ(heading->text, "NO VIDEO!");
    EXPECT_TRUE(okGroup->activeSelf());
    EXPECT_FALSE(retryBtn->gameObject()->activeSelf());
    run(0.5);
    EXPECT_FLOAT_EQ(y(), 0);
    ASSERT_TRUE(okBtn->click());
    run(0.5);
    EXPECT_FLOAT_EQ(y(), PopUpManager::kOutY);
    EXPECT_FALSE(popup->isShown());

    // The back key closes whatever message is up, and holds the key for that frame only.
    for (TypeOfButton b : {TypeOfButton::retry, TypeOfButton::yesNo, TypeOfButton::ok}) {
        popup->SetMessage(b, TypeOfMessage::pleaseWait);
        run(0.5);
        EXPECT_TRUE(popup->holdsBackKey());
        engine::Input::queueKeyTap("escape");
        // Exactly one frame: the popup closes in it but still holds the back key, so the same
        // press can't also act on the screen behind.
        run(1.0 / 60);
        EXPECT_FALSE(popup->isShown());
        EXPECT_TRUE(popup->holdsBackKey()) << "the screens leave this press alone";
        run(0.5);
        EXPECT_FLOAT_EQ(y(), PopUpManager::kOutY);
        EXPECT_FALSE(popup->holdsBackKey());
    }
}

TEST_F(PopUpTest, ClickSoundOnlyWithSoundOn) {
    popup->OnClosePopUP();
    EXPECT_EQ(clickSounds(), 0);
    prefs().setString("Sound", "on");
    popup->OnClosePopUP();
    EXPECT_EQ(clickSounds(), 0) << "only exactly \"On\" is on";
    prefs().setString("Sound", "On");
    popup->OnClosePopUP();
    EXPECT_EQ(clickSounds(), 1);
}

TEST_F(PopUpTest, PausedCloseHidesAtOnceAndTheNextMessageIsSeenAgain) {
    popup->SetMessage(TypeOfButton::ok, TypeOfMessage::GetCoins_Succ);
    run(0.5);
    // With the time scale at 0, frames still run but the slide makes no progress. The close
    // therefore hides the popup by setting its scale to 0, and the next message has to restore the
    // scale it woke with.
    engine::Time::setTimeScale(0);
    ASSERT_TRUE(okBtn->click());
    EXPECT_EQ(popup->transform().localScale, (engine::Vec3{0, 0, 0}));
    run(0.5);
    EXPECT_FLOAT_EQ(y(), 0) << "the slide waits for time to run again";
    engine::Time::setTimeScale(1);
    run(0.5);
    EXPECT_FLOAT_EQ(y(), PopUpManager::kOutY);

    popup->SetMessage(TypeOfButton::ok, TypeOfMessage::GetCoins_Succ);
    EXPECT_EQ(popup->transform().localScale, (engine::Vec3{0.9f, 0.9f, 1}));
}

// The argument must be exactly two words, the button set and then the message, each given as an
// enum name in exact case or as a number. Extra spaces are ignored; a wrong case, a missing or
// third word, an open quote or an unknown number is refused.
TEST_F(PopUpTest, SetMessageByName) {
    struct Case {
        const char* arg;
        bool shown;
        const char* heading;
    } cases[] = {
        {"ok youtubsubsSucc", true, "CONGRATULATIONS!"},
        {"  yesNo   insufficentGems ", true, "INSUFFICIENT GEMS!"},
        {"1 2", true, "INSUFFICIENT COINS!"},
        {"yesno insufficentCoins", false, ""},
        {"ok", false, ""},
        {"ok pleaseWait extra", false, ""},
        {"ok \"pleaseWait", false, ""},
        {"ok 6", false, ""},
    };
    for (const Case& c : cases) {
        // Cleared so that a heading left by an earlier case can't pass for this one. A refused
        // argument must leave it empty.
        heading->text.clear();
        const std::size_t mark = engine::Log::total();
        // The call returns true for refused arguments too, since the operation itself was found.
        // The refusal shows only in the log and in the untouched heading.
        EXPECT_TRUE(popup->callOperation("SetMessage", engine::OpArg::of(std::string(c.arg))));
        EXPECT_EQ(heading->text, c.heading) << c.arg;
        EXPECT_EQ(logged(mark, "PopUpManager.SetMessage needs"), !c.shown) << c.arg;
    }
}

// ---- Subscribed event -----------------------------------------------------------------------

TEST_F(RewardsTest, SubscribedEventReachesEnabledButtonsOnly) {
    // The handler list is static and outlives the engine, so it is emptied before the counting
    // starts and again at the end.
    game::JFreeCredit::OnSubscribed.clear();
    auto button = [&](const char* n) {
        auto* g = e.createObject(n);
        auto* b = g->addComponent<engine::Button>();
        g->addComponent<game::SubscribeButton>();
        return b;
    };
    engine::Button* a = button("A");
    engine::Button* b = button("B");
    engine::Button* c = button("C");
    // Switching C off takes its handler out of the list, so the count of 3 below is A, B and the
    // copy of A.
    c->gameObject()->SetActive(false);
    auto* copy = e.instantiate(a->gameObject());
    EXPECT_EQ(game::JFreeCredit::OnSubscribed.size(), 3u) << "a copy holds a handler of its own";

    auto* panel = e.createObject("Panel")->addComponent<game::JFreeCredit>();
    panel->SubscribeSuccessfully();
    EXPECT_FALSE(a->interactable);
    EXPECT_FALSE(b->interactable);
    EXPECT_FALSE(copy->getComponent<engine::Button>()->interactable);
    EXPECT_TRUE(c->interactable) << "a disabled button no longer listens";

    e.destroy(b->gameObject());
    e.destroy(copy);
    // The count is read after a frame, once the destroyed objects are gone; only A's handler is
    // left.
    e.frame(1.0 / 60);
    EXPECT_EQ(game::JFreeCredit::OnSubscribed.size(), 1u);
    game::JFreeCredit::OnSubscribed.clear();
}

}  // namespace

// The label sends its due message by name, and C++ can't look up a method by name, so the probe
// registers it here under that exact text.
ZV_TYPE(RewardsDueProbe, engine::Behaviour) { t.op("GainSomethingByTime", &RewardsDueProbe::GainSomethingByTime); }
