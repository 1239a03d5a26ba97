// The outside services as the game reaches them: game services, share sheet, toasts, analytics,
// remote configuration and push (their stand-ins' journal lines and logs), and the chat responder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/frontend/sign_in_page.h"
#include "game/progress/game_data.h"
#include "game/services/example.h"
#include "game/services/j_all_calls.h"
#include "game/services/j_facebook.h"
#include "game/services/j_firebase_manager.h"
#include "game/services/j_game_services.h"
#include "game/services/j_notification.h"
#include "game/services/j_random_animator.h"
#include "kits/services/cloud_services.h"
#include "kits/services/native_plugin.h"
#include "kits/services/social_platform.h"

namespace {

struct ServicesTest : ::testing::Test {
    engine::Engine e;
    game::JAllCalls* calls = nullptr;

    // Settings, platform, cloud, journal and log are static and outlive a test. Loading the
    // shipped file again undoes what an earlier test set, such as a failing sign-in, and the
    // resets drop its sign-in and cloud state. The journal and log are cleared last, after the
    // facade has been added, so lines from its waking don't upset tests that compare the whole
    // journal.
    void SetUp() override {
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors));
        engine::Settings::set("services.dependencies", "available");
        kits::SocialPlatform::reset();
        kits::CloudApp::reset();
        engine::GameObject* services = e.createObject("Services");
        services->survivesSceneLoads = true;  // as the splash keeps it
        calls = services->addComponent<game::JAllCalls>();
        engine::Journal::clear();
        engine::Log::clear();
    }
    void TearDown() override { kits::CloudApp::reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
    }
    std::vector<std::string> journal() const { return engine::Journal::lines(); }
    // Compares whole lines, so the expected text must match to the last blank; a part of a line
    // isn't enough.
    bool logHas(const std::string& text) const {
        for (const auto& l : engine::Log::lines())
            if (l.text == text) return true;
        return false;
    }
    int logCount(const std::string& text) const {
        int n = 0;
        // Each comparison is a bool that adds 0 or 1, so n ends as the number of lines equal to
        // the text.
        for (const auto& l : engine::Log::lines()) n += l.text == text;
        return n;
    }
};

// Follows the sign-in through its delayed answers: the call itself changes nothing yet, the first
// frame delivers the result, pays the coins and asks for the achievements, and the second brings
// the answer to that request.
TEST_F(ServicesTest, SignInAnswersOnTheNextFrameAndPaysTheSignInScreen) {
    engine::GameObject* gs = e.createObject("GameServices");
    gs->survivesSceneLoads = true;  // the sign-in screen moves on to the menu scene
    gs->addComponent<game::JGameServices>();
    e.createObject("SignIn")->addComponent<game::SignInPage>();
    calls->SignInGoogle();
    EXPECT_FALSE(calls->IsConnectedWithGoogle());
    frames(1);
    EXPECT_EQ(journal(), std::vector<std::string>{"signin ok"});
    EXPECT_TRUE(calls->IsConnectedWithGoogle());
    EXPECT_TRUE(logHas("Authenticated, checking achievements"));
    EXPECT_EQ(game::GameData::GetCoins(), 250) << "the facade's sign-in callback reached the sign-in screen";
    EXPECT_TRUE(game::JAllCalls::IsSignInGoogleCreditGet());
    frames(1);
    EXPECT_TRUE(logHas("Error: no achievements found"));
}

TEST_F(ServicesTest, FailedSignInIsOnlyLogged) {
    // This must follow the fixture's loading of the settings file, which would overwrite it, and
    // come before the sign-in that reads it.
    engine::Settings::set("services.signin", "failed");
    e.createObject("GameServices")->addComponent<game::JGameServices>();
    e.createObject("SignIn")->addComponent<game::SignInPage>();
    calls->SignInGoogle();
    frames(2);
    EXPECT_EQ(journal(), std::vector<std::string>{"signin failed"});
    EXPECT_TRUE(logHas("Failed to authenticate"));
    EXPECT_FALSE(calls->IsConnectedWithGoogle());
    EXPECT_EQ(game::GameData::GetCoins(), 0);
}

// Signed-out calls are dropped without being queued: after signing in, the journal holds the
// reports made from then on and not the earlier ones.
TEST_F(ServicesTest, ScoresAndAchievementsGoOutOnlyWhileSignedIn) {
    e.createObject("GameServices")->addComponent<game::JGameServices>();
    calls->SubmitScore(1234);
    calls->UnlockAchivments(0);
    EXPECT_TRUE(journal().empty()) << "signed out";
    calls->SignInGoogle();
    // The first frame signs in and the second takes the achievements answer. Clearing the journal
    // afterwards removes the sign-in line, so the comparison below starts from nothing.
    frames(2);
    engine::Journal::clear();
    calls->SubmitScore(1234);
    calls->UnlockAchivments(0);
    calls->UnlockAchivments(4);
    calls->UnlockAchivments(7);   // past the six identifiers
    calls->UnlockAchivments(-1);  // names no entry
    calls->UnlockAchivments(5);   // the empty last entry: sent, refused by the platform
    // Six calls leave three lines. The indexes 7 and -1 are stopped by the range check, and the
    // refused report for index 5 appears in the log instead of the journal.
    EXPECT_EQ(journal(), (std::vector<std::string>{"score CgkIZUm14QhoEAIQCQ 1234", "achievement CgkIhLPAbQcEEAIQDQ 100",
                                                   "achievement CgkIxKhg5QjWEAIQFQ 100"}));
    EXPECT_TRUE(logHas("game services: achievement report for \"\" refused (no such achievement)"));
    calls->ShowLeaderboard();
    calls->ShowAchivements();
    EXPECT_EQ(journal().back(), "achievements shown");
    EXPECT_EQ(journal()[journal().size() - 2], "leaderboard shown");
    frames(1);
    // Asks for the achievements with no callback to receive them. Nothing is compared; the check
    // is that the call comes back.
    kits::SocialPlatform::loadAchievements(nullptr);
}

TEST_F(ServicesTest, ShareSheetCarriesTheStoreLinkAndTheInvitation) {
    auto* fb = e.createObject("Facebook")->addComponent<game::JFacebook>();
    const std::string message = game::JFacebook::shareMessage();
    EXPECT_EQ(message,
              "https://apps.zevrando.example/store/apps/details?id=com.zevrando.stuntrider\n"
              "Try this awesome game,  I am Enjoying a lot playing this game with friends ");
    // The journal keeps one entry to a line, so the line break inside the message is written as a
    // backslash and an n. The title comes first, parted from the message by a bar.
    const std::string line = "share Zevrando Stunt Rider|https://apps.zevrando.example/store/apps/details?id=com.zevrando.stuntrider\\n"
                             "Try this awesome game,  I am Enjoying a lot playing this game with friends ";
    auto icon = std::make_shared<engine::Picture>();
    icon->width = icon->height = 2;
    // A 2 by 2 picture at four bytes a pixel needs 16 bytes, so this one is complete and goes out
    // with the share.
    icon->rgba.assign(16, 255);
    fb->icon = icon;
    calls->Share();
    EXPECT_EQ(journal(), std::vector<std::string>{line});
    EXPECT_EQ(kits::NativeShare::lastImageCount(), 1);
    // A picture the sheet cannot take: shared again without it.
    auto broken = std::make_shared<engine::Picture>();
    // 64 by 64 pixels would need 16384 bytes and none are given, so the size and the data
    // disagree. The text must still be shared: the journal line stays the same and the image count
    // falls from 1 to 0.
    broken->width = broken->height = 64;
    fb->icon = broken;
    engine::Journal::clear();
    calls->OnWhatsAppShare();
    EXPECT_EQ(journal(), std::vector<std::string>{line});
    EXPECT_EQ(kits::NativeShare::lastImageCount(), 0);
}

TEST_F(ServicesTest, ToastsGoThroughTheNotificationService) {
    // With no notification component there is no one to show the toast, and the call must pass
    // quietly. Once the component exists, the facade and the free function game::toast both reach
    // it, without a frame in between.
    calls->ToastMessage("nobody listens");
    EXPECT_TRUE(journal().empty());
    e.createObject("Notification")->addComponent<game::JNotification>();
    calls->ToastMessage("Already Rewarded for sharing");
    game::toast("two\nlines");
    EXPECT_EQ(journal(), (std::vector<std::string>{"toast Already Rewarded for sharing", "toast two\\nlines"}));
}

TEST_F(ServicesTest, AnalyticsEventsUseTheServicesNames) {
    auto* fm = e.createObject("Firebase")->addComponent<game::JFirebaseManager>();
    fm->AnalyticEvent1();
    fm->AnalyticEventScore(1200);
    // Both operands are integers, so 14 / 15 is 0 before the call is made and the event carries
    // percent=0. The value is passed on as it is, not scaled to a hundred: 1 gives percent=1.
    fm->AnalyticEventProgress(14 / 15);
    fm->AnalyticEventProgress(1);
    fm->AnalyticEventLevelUp(3);
    EXPECT_EQ(journal(), (std::vector<std::string>{"analytics login", "analytics post_score score=1200", "analytics progress percent=0",
                                                   "analytics progress percent=1", "analytics level_up level=3"}));
}

// Walks the start sequence with its dependencies missing, then fetches twice more by hand. Part of
// the work runs on background workers, so joinWorkers comes before the checks that read their
// results, and frames are run where the answer is handed over on the main loop.
TEST_F(ServicesTest, RemoteConfigurationStartsFetchesAndActivatesEvenWhenTheFetchFails) {
    engine::Settings::set("services.dependencies", "missing");
    auto* fm = e.createObject("Firebase")->addComponent<game::JFirebaseManager>();
    EXPECT_FALSE(game::JFirebaseManager::instance) << "set at the end of the start sequence, not on waking";
    frames(1);
    EXPECT_EQ(game::JFirebaseManager::instance.get(), fm);
    kits::CloudApp::joinWorkers();
    EXPECT_EQ(logCount("Could not resolve all Firebase dependencies: UnavailableMissing"), 2);
    EXPECT_FALSE(kits::CloudApp::started());

    // 62 frames are about 1.03 s, just over the wait of 1 s, so the delayed half of the start
    // sequence has run by the time the workers are joined.
    frames(62);  // messaging and the defaults come 1 s after the start
    kits::CloudApp::joinWorkers();
    EXPECT_TRUE(logHas("Faild."));
    EXPECT_EQ(kits::RemoteConfig::activations(), 1) << "a failed fetch still activates";
    // Nothing was fetched, so the number 3 comes from the built-in defaults; the map entry below
    // holds the same default as text.
    EXPECT_EQ(kits::RemoteConfig::getLong("propertyname_int"), 3);
    EXPECT_EQ(fm->defaults.at("propertyname_int"), "3");
    frames(1);
    EXPECT_TRUE(logHas("Received Registration Token"));
    for (const auto& l : engine::Log::lines()) EXPECT_EQ(l.text.find("tok-"), std::string::npos) << "the token stays private";

    // A value published on the backend arrives with the next fetch and stays after a failed one.
    kits::RemoteConfig::publish({{"propertyname_int", "8"}});
    // Sets the defaults again and fetches again. The fetched 8 must win over the default 3, even
    // though the default has just been given a second time.
    fm->SetRemoteDefaultValues();
    kits::CloudApp::joinWorkers();
    EXPECT_TRUE(logHas("Completed."));
    EXPECT_EQ(kits::RemoteConfig::getLong("propertyname_int"), 8);
    // With nothing published the next fetch fails, and the value activated before must stay at 8
    // and not drop back to 3.
    kits::RemoteConfig::unpublish();
    fm->SetRemoteDefaultValues();
    kits::CloudApp::joinWorkers();
    EXPECT_EQ(kits::RemoteConfig::getLong("propertyname_int"), 8);
    frames(2);
}

// The good path beside the test above: the fixture has already set the dependencies to available,
// so one frame and the join are enough to have the app and its crash reports running, with no
// complaint logged.
TEST_F(ServicesTest, ServicesStartWhenTheDependenciesAreThere) {
    e.createObject("Firebase")->addComponent<game::JFirebaseManager>();
    frames(1);
    kits::CloudApp::joinWorkers();
    EXPECT_TRUE(kits::CloudApp::started());
    EXPECT_TRUE(kits::CloudApp::crashReportingOn());
    EXPECT_EQ(logCount("Could not resolve all Firebase dependencies: UnavailableMissing"), 0);
}

TEST_F(ServicesTest, PushMessagesShowTheirSender) {
    engine::GameObject* g = e.createObject("Firebase");
    auto* text = e.createObject("Message", g)->addComponent<engine::Text>();
    auto* fm = g->addComponent<game::JFirebaseManager>();
    fm->messgeText = text;
    // Called directly so that the test needn't wait for the 1 s delay of the start sequence. The
    // message is delivered after this, when there is someone to receive it, and handled on the
    // next frame.
    fm->EnableMessaging();
    kits::Messaging::deliver({"Zevrando Games", {{"body", "ignored"}}});
    frames(1);
    EXPECT_TRUE(logHas("Received a new message from: Zevrando Games"));
    EXPECT_EQ(text->text, "Message Text Zevrando Games");
}

// Each function is tried with its exact question and with a near miss that differs in a capital, a
// blank or the whole text. The fallback texts differ from function to function, spelling and
// trailing blanks included, so they are compared as they stand and must not be unified.
TEST_F(ServicesTest, ChatResponderAnswersOnlyItsExactQuestions) {
    using game::Example;
    struct Case {
        std::string (*fn)(const std::string&);
        const char* question;
        const char* answer;
    } cases[] = {
        {Example::FunctionGiveAnswer, "Hi", "Hi"},
        {Example::FunctionGiveAnswer, "hi", "No Answer Available"},
        {Example::FunctionGiveAnswer2, "hello", "hello"},
        {Example::FunctionGiveAnswer2, "Hello", "No Answer Available"},
        {Example::FunctionGiveAnswer3, "How are you", "Fine"},
        {Example::FunctionGiveAnswer3, "How are you ", "No Answe Available"},
        {Example::FunctionGiveAnswer4, "Whare are you", "on the way"},
        {Example::FunctionGiveAnswer4, "", "No Answer Avalible"},
        {Example::FunctionGiveAnswer5, "What is time now", "12:30 PM"},
        {Example::FunctionGiveAnswer5, "what is time now", "No Answer avalible"},
        {Example::FunctionGiveAnswer6, "Add 2+2", "4"},
        {Example::FunctionGiveAnswer6, "Add 2 + 2", "Answer Not Avilable "},
        {Example::FunctinGiveAnswer7, "whare are you ", "At office"},
        {Example::FunctinGiveAnswer7, "whare are you", "No Answer Avalible"},
        {Example::FunctionGiveanswer8, "what abut you ", "I am also good "},
        {Example::FunctionGiveanswer8, "what abut you", "Not Answer Avalible"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.question), c.answer) << "\"" << c.question << "\"";

    // With two arguments this overload divides and drops the fraction towards zero: 7 / 2 gives 3
    // and -7 / 2 gives -3, not -4.
    EXPECT_EQ(Example::FunctionAddNumber(7, 2), 3);
    EXPECT_EQ(Example::FunctionAddNumber(-7, 2), -3);
    EXPECT_EQ(Example::FunctionAddNumber(7, 0), 0) << "a zero divisor gives 0";
    // The true quotient, 2147483648, is one more than a 32-bit integer can hold, and a plain
    // division would be undefined in C++. The expected result is the wrapped one, the same lowest
    // number again.
    EXPECT_EQ(Example::FunctionAddNumber(INT32_MIN, -1), INT32_MIN) << "wraps like 32-bit arithmetic";
    EXPECT_EQ(Example::FunctionAddNumber5(2, 7), 5);
    EXPECT_EQ(Example::FunctionAddNumber(1, 2, 3), 4);
    EXPECT_EQ(Example::FunctionAddnumber(1, 2, 3, 4), 6);
    EXPECT_EQ(Example::FunctionAddNumbers2(3, 10), -7);
    EXPECT_EQ(Example::FunctionAddNumber3(-4, 6), -24);
    // Adding 1 to the largest value must wrap to the lowest. Signed overflow is undefined in C++,
    // so the function can't rely on a plain int addition for this.
    EXPECT_EQ(Example::FunctionAddTwoNumber(INT32_MAX, 1), INT32_MIN);
    Example ex;
    EXPECT_EQ(ex.Function11(), 11);
    EXPECT_EQ(ex.Function30(), "we make");
}

// The speed is distance over time, and the rows sit at the edges of the allowed band: 40 and 70
// pass, while 35.5 and 71 bring the extra line about the law. That line comes before the speed,
// and a whole speed is printed without decimals.
TEST_F(ServicesTest, ChatResponderStartUpLog) {
    struct Case {
        float distance, time;
        bool braking;
        const char* speedLine;
    } cases[] = {
        {400, 10, false, "you are travelling at 40MPH."},
        {700, 10, false, "you are travelling at 70MPH."},
        {355, 10, true, "you are travelling at 35.5MPH."},
        {710, 10, true, "you are travelling at 71MPH."},
    };
    for (const auto& c : cases) {
        engine::Log::clear();
        engine::GameObject* g = e.createObject("Chat");
        auto* ex = g->addComponent<game::Example>();
        // Set after the component is added but before the first frame, since the start-up code
        // that reads the two fields runs in that frame.
        ex->distance = c.distance;
        ex->time = c.time;
        frames(1);
        std::vector<std::string> lines;
        for (const auto& l : engine::Log::lines()) lines.push_back(l.text);
        std::vector<std::string> want;
        if (c.braking) want.push_back("you are Braking law");
        // The lines after the speed are the same for each row, and the whole log is compared, so
        // their order and spelling count and any further line at start-up fails the test.
        want.insert(want.end(), {c.speedLine, "Return Type Function  11", "Return Type Function I", "Retun Type Function 8",
                                 "Retun Type Function Hi", "Retun Type Function 7", "Retun Type  Function Hello",
                                 "Retun Type Function 7", "Retun Type Function how are u"});
        EXPECT_EQ(lines, want) << c.speedLine;
        // The object goes before the next row, and the extra frame lets the removal take effect,
        // so the next log holds the lines of one responder.
        engine::Destroy(g);
        frames(1);
    }
}

TEST_F(ServicesTest, RandomAnimatorSwitchesAboutHalfOn) {
    engine::Random::seed(3);
    int on = 0;
    for (int i = 0; i < 200; ++i) {
        engine::GameObject* g = e.createObject("Prop");
        // The prop is switched off while it is put together, so the animator component wakes at
        // SetActive(true), when the animation is already there to be found. The animation starts
        // disabled, which means that each one counted was switched on by the component.
        g->SetActive(false);
        auto* anim = g->addComponent<engine::Animation>();
        anim->enabled = false;
        g->addComponent<game::JRandomAnimator>();
        g->SetActive(true);
        on += anim->enabled ? 1 : 0;
    }
    // Of 200 even draws about 100 come out on, with a standard deviation near 7, so 70 and 130 lie
    // more than four deviations away. The fixed seed also makes the count repeat from run to run.
    EXPECT_GT(on, 70);
    EXPECT_LT(on, 130);
    // Without an animation there is nothing to switch, and no number is drawn: a seeded run goes on
    // as if the prop were not there.
    engine::Random::seed(5);
    // The first number after seed 5 is kept as the reference. After seeding again and adding the
    // bare prop, the next draw must be that same number; had the component drawn one, the sequence
    // would be a step further on. The wide range makes a chance match unlikely.
    const int expected = engine::Random::range(0, 1 << 30);
    engine::Random::seed(5);
    engine::GameObject* bare = e.createObject("Bare");
    ASSERT_NE(bare->addComponent<game::JRandomAnimator>(), nullptr);
    EXPECT_EQ(bare->getComponent<engine::Animation>(), nullptr);
    EXPECT_EQ(engine::Random::range(0, 1 << 30), expected);
}

// The one-text argument of every ShowAd operation: a placement and two numbers, blanks around and
// between them free.
TEST(PlacementArgs, PlacementAndTwoBoundsOrNothing) {
    struct Case {
        const char* text;
        bool ok;
        const char* at;
        float x, y;
    } cases[] = {
        {"levelCom 0.45 0.85", true, "levelCom", 0.45f, 0.85f},
        {"  levelSel\t1   1.45 ", true, "levelSel", 1, 1.45f},
        {"paused 0 0", true, "paused", 0, 0},
        {"levelCom 0.45", false, "", 0, 0},
        {"levelCom 0.45 0.85 1", false, "", 0, 0},
        {"levelCom soon 0.85", false, "", 0, 0},
        {"\"levelCom 0.45 0.85", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        // The outputs start with values that no accepted row expects, so one that the parser fails
        // to write shows up in the comparisons.
        std::string at = "unset";
        float x = -1, y = -1;
        const std::size_t mark = engine::Log::total();
        EXPECT_EQ(game::parsePlacementArgs(c.text, "Menu.ShowAd", at, x, y), c.ok) << c.text;
        const std::vector<std::string> lines = engine::Log::since(mark);
        // A refused text must leave exactly one log line, naming the operation and quoting the
        // text unchanged. The outputs aren't compared for these rows, so the last three fields of
        // a refused row have no effect.
        if (!c.ok) {
            const std::string want = "Menu.ShowAd needs \"placement min max\", got \"" + std::string(c.text) + "\"";
            EXPECT_EQ(lines, std::vector<std::string>{want});
            continue;
        }
        EXPECT_TRUE(lines.empty()) << c.text;
        EXPECT_EQ(at, c.at) << c.text;
        EXPECT_FLOAT_EQ(x, c.x) << c.text;
        EXPECT_FLOAT_EQ(y, c.y) << c.text;
    }
}

}  // namespace
