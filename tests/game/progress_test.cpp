// Progress store keys and encodings, first-run defaults, and the facade's credits.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"
#include "game/common/instances.h"
#include "game/progress/game_data.h"
#include "game/progress/pref_set_up_manager.h"
#include "game/services/j_all_calls.h"
#include "game/services/j_notification.h"

using game::GameData;

namespace {

// Runs the progress store and the services facade on a new engine for each test. GameData is
// static and works on the running engine's preferences, so tests write through one side and read
// through the other to pin down key names, defaults and substitutions. FacadeTest extends this
// fixture with the services object and a cleared platform journal; its tests ask for a credit,
// simulate leaving the game and returning, and then check coins, toasts and opened pages.
struct ProgressTest : ::testing::Test {
    engine::Engine e;
    engine::Prefs& prefs() { return e.prefs(); }
};

TEST_F(ProgressTest, UnlockTestsNeverReadTheStoreForOneOrLess) {
    for (int n : {1, 0, -3})
        for (int m : {1, 2, 3}) {
            EXPECT_TRUE(GameData::IsLevelUnlock(n, m));
            EXPECT_TRUE(GameData::IsVehicleUnlock(n, m));
        }
    // An empty key list shows that the twelve-odd calls above left nothing behind in the store,
    // not even a default.
    EXPECT_TRUE(prefs().keys().empty());
    EXPECT_FALSE(GameData::IsLevelUnlock(2, 1));
    GameData::UnlockLevel(2, 1);
    EXPECT_TRUE(GameData::IsLevelUnlock(2, 1));
    EXPECT_FALSE(GameData::IsLevelUnlock(2, 2)) << "another mode is another key";
    GameData::UnLockVehicle(2, 3);
    EXPECT_FALSE(GameData::IsVehicleUnlock(2, 1));
    EXPECT_EQ(prefs().getString("IsVehicleUnlock2OfMode3"), "true");
}

// The time mark of the minutes reward is the game clock at the first use of the progress in this
// run of the game (each engine is a run; earlier tests of this program used it already).
TEST_F(ProgressTest, StartTimeIsTheClockAtTheFirstUseInTheRun) {
    for (int i = 0; i < 12; ++i) e.frame(0.25);
    // The mark is static, so it is cleared to -1, meaning not yet taken. The clock stands at 12 x
    // 0.25 = 3 s here; four more frames make the first use fall at 4 s, and the eight after that
    // must not move it.
    GameData::startTime = -1;
    prefs().setInt("Coins", 5);  // the store itself is not the progress class
    for (int i = 0; i < 4; ++i) e.frame(0.25);
    EXPECT_EQ(GameData::GetComeFrom(), "");
    EXPECT_FLOAT_EQ(GameData::startTime, 4.0f);
    for (int i = 0; i < 8; ++i) e.frame(0.25);
    EXPECT_EQ(GameData::GetCoins(), 5);
    EXPECT_TRUE(GameData::IsLevelUnlock(1, 1));
    EXPECT_FLOAT_EQ(GameData::startTime, 4.0f) << "only the first use marks it";
}

TEST_F(ProgressTest, CompositeKeysAreWrittenWithoutSeparators) {
    // The fixed text between the numbers keeps level 10 of mode 1 apart from level 1 of mode 10.
    // The spellings, including the double f in the best-score key, are what saved games are stored
    // under, so changing one would lose that progress.
    struct Case {
        std::string key, expected;
    } cases[] = {
        {GameData::levelUnlockKey(10, 1), "IsLevelUnlock10OfMode1"},
        {GameData::levelUnlockKey(1, 10), "IsLevelUnlock1OfMode10"},
        {GameData::vehicleUnlockKey(4, 3), "IsVehicleUnlock4OfMode3"},
        {GameData::levelStarKey(5, 1), "CurrentLevelStar5OfMode1"},
        {GameData::levelBestKey(5, 1), "LevelBest5OffMode1"},
        {GameData::watchKey(3, "Car"), "WatchNTypeOf3Car"},
        {GameData::levelUnlockKey(-2, 1), "IsLevelUnlock-2OfMode1"},
    };
    for (auto& c : cases) EXPECT_EQ(c.key, c.expected);
    // The one-f form of the best score is never read back.
    prefs().setInt("LevelBest5OfMode1", 900);
    EXPECT_EQ(GameData::GetLevelBest(5, 1), 0);
    // Argument orders differ: the best score comes first, before level and mode, while the star
    // setter takes the level, then the stars, then the mode.
    GameData::SetLevelBest(5700, 3, 1);
    EXPECT_EQ(prefs().getInt("LevelBest3OffMode1"), 5700);
    GameData::SetCurrentLevelStar(3, 2, 1);
    EXPECT_EQ(GameData::GetCurrentLevelStar(3, 1), 2);
}

TEST_F(ProgressTest, ReadsWithSubstitutionAndDefaults) {
    EXPECT_EQ(GameData::GetLevel(), 1);
    EXPECT_EQ(GameData::GetVehicleNo(), 1);
    EXPECT_EQ(GameData::GetCarMode(), 3);
    // Only a stored 0 is replaced by 1. 7 and -2 come back unchanged, so the readers do not clamp
    // to a valid range.
    for (int stored : {0, 7, -2}) {
        GameData::SetLevel(stored);
        GameData::SetVehicleNo(stored);
        EXPECT_EQ(GameData::GetLevel(), stored == 0 ? 1 : stored);
        EXPECT_EQ(GameData::GetVehicleNo(), stored == 0 ? 1 : stored);
    }
    GameData::SetCarMode(0);
    EXPECT_EQ(GameData::GetCarMode(), 0) << "only an absent key reads as 3";
    GameData::SetCoins(-50);
    EXPECT_EQ(GameData::GetCoins(), -50);
    // The comparison is exact, so upper case does not count as true.
    GameData::SetCanSavePlayerTo("TRUE");
    EXPECT_FALSE(GameData::canSavePlayer());
    GameData::SetCanSavePlayerTo("true");
    EXPECT_TRUE(GameData::canSavePlayer());
}

TEST_F(ProgressTest, MultiArgumentOperationsByName) {
    const engine::TypeInfo* t = engine::Registry::find("GameData");
    ASSERT_NE(t, nullptr);
    // Arguments arrive as one string split at spaces or commas: "4 3 1" is level 4, three stars,
    // mode 1. The target is null because these operations are static.
    t->findOp("SetCurrentLevelStar")->call(nullptr, engine::OpArg::of(std::string("4 3 1")));
    EXPECT_EQ(GameData::GetCurrentLevelStar(4, 1), 3);
    t->findOp("SetLevelBest")->call(nullptr, engine::OpArg::of(std::string("120,4, 1")));  // commas too
    EXPECT_EQ(GameData::GetLevelBest(4, 1), 120);
    t->findOp("UnlockLevel")->call(nullptr, engine::OpArg::of(std::string("9")));  // one number: refused
    EXPECT_FALSE(prefs().hasKey("IsLevelUnlock9OfMode1"));
}

TEST_F(ProgressTest, FirstRunDefaultsOnceUnlessTheGuardGoes) {
    // A fixed device clock lets the stored dates be compared exactly. It is static, so the reset
    // at the end gives later tests the normal clock back.
    engine::DeviceClock::pin(1'800'000'000);
    auto* g = e.createObject("Setup");
    // The defaults are written while the component is being added; no frame runs before the
    // checks.
    g->addComponent<game::PrefSetUpManager>();
    EXPECT_EQ(prefs().getInt("FirstTime"), 1);
    EXPECT_EQ(prefs().getInt("Level"), 1);
    EXPECT_EQ(prefs().getString("Sound"), "On");
    EXPECT_EQ(prefs().getString("DailyReward"), engine::DeviceClock::format(1'800'000'000));
    EXPECT_EQ(prefs().getString("Bonus2NextTime"), engine::DeviceClock::format(1'800'000'000 + 24 * 3600));
    EXPECT_EQ(prefs().getString("VipSession"), engine::DeviceClock::format(1'800'000'000 + 38 * 3600));

    prefs().setString("Sound", "Off");
    prefs().setInt("Level", 6);
    e.createObject("Setup2")->addComponent<game::PrefSetUpManager>();
    EXPECT_EQ(prefs().getString("Sound"), "Off") << "a second start writes nothing";

    // This key is the only guard. Once it is gone, the next start overwrites the player's choices:
    // sound goes from Off to On and level 6 back to 1.
    prefs().deleteKey("FirstTime");
    e.createObject("Setup3")->addComponent<game::PrefSetUpManager>();
    EXPECT_EQ(prefs().getString("Sound"), "On");
    EXPECT_EQ(prefs().getInt("Level"), 1);
    engine::DeviceClock::reset();
}

// Toasts of the real notification service, read back from the platform journal ("toast <text>").
using game::JNotification;
std::vector<std::string> toasts() {
    std::vector<std::string> out;
    // Journal order is kept, so back() on the result is the latest toast. The six characters cut
    // off are the "toast " prefix.
    for (const auto& l : engine::Journal::lines())
        if (l.rfind("toast ", 0) == 0) out.push_back(l.substr(6));
    return out;
}

struct FacadeTest : ProgressTest {
    game::JAllCalls* calls = nullptr;
    void SetUp() override {
        std::vector<std::string> errors;
        // The channel page address comes from these settings. A failed assertion here also keeps
        // the test body from running.
        ASSERT_TRUE(engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors));
        // The journal is shared by the whole program, so lines from earlier tests would otherwise
        // be read as this test's toasts.
        engine::Journal::clear();
        calls = e.createObject("Services")->addComponent<game::JAllCalls>();
        e.frame(1.0 / 60);
    }
    // Plays the player leaving and coming back. One frame delivers the loss of focus, the given
    // seconds pass as frames, and a last frame lets the return be handled, which is when a pending
    // credit is decided.
    void away(double seconds) {
        e.queueFocus(false);
        e.frame(1.0 / 60);
        for (int i = 0; i < int(seconds * 60); ++i) e.frame(1.0 / 60);
        e.queueFocus(true);
        e.frame(1.0 / 60);
    }
};

TEST_F(FacadeTest, ForwardsToAbsentTargetsDoNothing) {
    calls->SignInGoogle();
    calls->ShowBigAd();
    calls->GiveRewards();
    // The services these calls forward to were never created, so getting through them without a
    // crash is the main result.
    calls->ToastMessage("nobody listens");
    EXPECT_FALSE(calls->IsConnectedWithGoogle());
    EXPECT_EQ(game::JAllCalls::instance.get(), calls);
}

TEST_F(FacadeTest, GroupShareEarlyReturnIsRefusedOnceThenPaid) {
    e.createObject("Toasts")->addComponent<JNotification>();
    calls->WhatsAppGroupShareToGetCoins();
    away(1);
    EXPECT_EQ(GameData::GetCoins(), 0);
    EXPECT_EQ(toasts().back(), "Must Share With Group, Try Again");
    // Just as short an absence as the first, but a second attempt is accepted and pays 1000.
    calls->WhatsAppGroupShareToGetCoins();
    away(1);
    EXPECT_EQ(GameData::GetCoins(), 1000);
    EXPECT_TRUE(game::JAllCalls::IsWhatsAppGroupCreditGet());
    calls->WhatsAppGroupShareToGetCoins();
    // The answer comes at the click itself, before any absence, and no new credit is left pending.
    EXPECT_EQ(toasts().back(), "Already Rewarded for sharing");
    away(10);
    EXPECT_EQ(GameData::GetCoins(), 1000) << "no pending credit: nothing paid";
}

TEST_F(FacadeTest, NormalShareAfterTenSecondsPays200) {
    calls->WhatsAppNormalShareToGetCoins();
    away(10);
    EXPECT_EQ(GameData::GetCoins(), 200) << "paid silently without the toast service";
    // The pending credit is cleared once paid, so a later return has nothing to pay again.
    EXPECT_EQ(calls->freeCreditType, "");
}

TEST_F(FacadeTest, ChannelPageTwoEarlyReturnsCountAsSubscribedWithoutCoins) {
    calls->OnYoutubeSubscribeClick();
    ASSERT_FALSE(engine::Journal::lines().empty());
    // Opening a page is journaled as "url " and the address, so the test can check it without a
    // browser.
    EXPECT_EQ(engine::Journal::lines().back(), "url " + engine::Settings::get("JAds.youTubeSubUrl"));
    away(1);
    EXPECT_FALSE(game::JAllCalls::IsSubscribeChannel());
    calls->OnYoutubeSubscribeClick();
    away(1);
    // The second early return marks the channel as subscribed, yet pays nothing.
    EXPECT_TRUE(game::JAllCalls::IsSubscribeChannel());
    EXPECT_EQ(GameData::GetCoins(), 0);
    // Taken as done, the credit is not paid later either: the channel page is not even opened.
    const std::size_t opened = engine::Journal::lines().size();
    calls->OnYoutubeSubscribeBy();
    away(5);
    EXPECT_EQ(GameData::GetCoins(), 0);
    EXPECT_EQ(engine::Journal::lines().size(), opened);
}

TEST_F(FacadeTest, PlacementRequestWaitsWithinItsBounds) {
    // Equal bounds wait exactly that long; without a live ad controller nothing happens.
    calls->ShowAdAt("levelCom", 0.5f, 0.5f);
    EXPECT_EQ(e.routines().count(), 1u);
    // Half a second is 30 frames: after 29 the routine must still be waiting, and after 31 it must
    // have ended.
    for (int i = 0; i < 29; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(e.routines().count(), 1u);
    for (int i = 0; i < 2; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(e.routines().count(), 0u);
}

}  // namespace
