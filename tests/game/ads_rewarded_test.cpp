// The rewarded chain link by link, the event texts of the rewarded-interstitial network, and the
// rule that one video pays out at most once whatever its network reports.
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "kits/ads/reward_ads.h"
#include "kits/ads/video_ads.h"
#include "tests/game/ads_world_test.h"

namespace {

using adstest::AdsWorld;
using adstest::Options;
using adstest::plan;
using kits::AdOutcome;

class AdsRewarded : public AdsWorld {};

TEST(AdsRewardedEvents, WhichTextsPayOut) {
    struct {
        const char* ev;
        bool pays;
    } cases[] = {
        {"REWARDAPPROVEDINFO", true},
        {"REWARDAPPROVEDINFO|10|coins", true},
        {"REWARDAPPROVEDINFO and HIDDENREWARDED", true},  // the approval test comes first
        {"REWARDAPPROVED", true},
        {"DISPLAYEDREWARDED", false},  // a skipped video is displayed too
        {"HIDDENREWARDED", false},
        {"HIDDENREWARDED REWARDAPPROVED", false},  // the nothing-tests come before the plain approval
        {"LOADEDREWARDED", false},
        {"LOADREWARDEDFAILED DISPLAYEDREWARDED", false},
        {"VIDEOBEGANREWARDED", false},
        {"USERCLOSEDEARLYREWARDED", false},
        {"REWARDTIMEOUT", false},
        {"DISPLAYEDINTER", false},
        {"HIDDENINTER", false},
        {"rewardapprovedinfo", false},
        {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(game::JRewardVideoHandler::paysOut(c.ev), c.pays) << c.ev;
}

TEST_F(AdsRewarded, VideoNetworkFirstFinishPaysSkipDoesNot) {
    boot();
    calls->GiveRewards();
    EXPECT_EQ(shown(), std::vector<std::string>{"ad video rewardedVideo shown"});
    EXPECT_EQ(kits::AdKit::fullScreenFormat(), kits::AdFormat::Rewarded) << "shown as a rewarded ad";
    ASSERT_TRUE(end(AdOutcome::Finished));
    EXPECT_EQ(payouts(), 1);
    EXPECT_EQ(engine::Journal::since(journalMark).back(), "ad video rewardedVideo closed finished");

    mark();
    calls->GiveRewards();
    ASSERT_TRUE(end(AdOutcome::Skipped));
    frames(2);
    EXPECT_EQ(payouts(), 0);
    // A result reported again for the same video, or with no video shown, pays nothing.
    video->HandleShowResults(kits::ShowResult::Finished);
    EXPECT_EQ(payouts(), 0);
}

TEST_F(AdsRewarded, VideoEmptyRewardNetworkShowsAndPaysOnce) {
    fill("video", false);
    boot();
    calls->GiveRewards();
    EXPECT_EQ(shown(), std::vector<std::string>{"ad reward rewarded shown"});
    frames(1);  // DISPLAYEDREWARDED arrives: no video watched yet
    EXPECT_EQ(payouts(), 0);
    ASSERT_TRUE(end(AdOutcome::Finished));  // then REWARDAPPROVEDINFO|10|coins
    frames(1);
    EXPECT_EQ(payouts(), 1) << "the approval pays";
    // The same approval again pays nothing: one payout per video.
    reward->onAppLovinEventReceived("REWARDAPPROVEDINFO|10|coins");
    EXPECT_EQ(payouts(), 1);
    EXPECT_EQ(logCount("this video has paid out already"), 1);

    // The network preloads the next one by itself; skipped, it pays nothing.
    frames(2);
    mark();
    calls->GiveRewards();
    EXPECT_EQ(shown(), std::vector<std::string>{"ad reward rewarded shown"});
    frames(1);
    end(AdOutcome::Skipped);
    frames(1);
    EXPECT_EQ(payouts(), 0) << "displayed and skipped: nothing watched";
}

TEST_F(AdsRewarded, StrayEventTextsPayNothing) {
    boot();
    reward->gameObject()->SendMessage("onAppLovinEventReceived", engine::OpArg::of("REWARDAPPROVEDINFO|10|coins"));
    reward->onAppLovinEventReceived("DISPLAYEDREWARDED");
    EXPECT_EQ(payouts(), 0);
}

TEST_F(AdsRewarded, OnlyTheGoogleNetworkReadyShowsItsVideoEachTimeOnce) {
    fill("video", false);
    fill("reward", false);
    boot();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        mark();
        calls->GiveRewards();
        EXPECT_EQ(shown(), std::vector<std::string>{"ad google rewarded shown"});
        ASSERT_TRUE(end(AdOutcome::Finished));
        EXPECT_EQ(payouts(), 1);
        // After a show the shared object is empty: the next request loads, the one after shows.
        mark();
        calls->GiveRewards();
        EXPECT_TRUE(shown().empty());
        EXPECT_TRUE(google->isRewardedVideoLoading);
        frames(1);
        EXPECT_FALSE(google->isRewardedVideoLoading);
    }
}

TEST_F(AdsRewarded, NothingReadyStartsALoadAndCallsNothing) {
    fill("video", false);
    fill("reward", false);
    fill("google", false);
    boot();
    ASSERT_FALSE(google->isRewardedVideoLoading) << "the first load failed";
    calls->GiveRewards();
    EXPECT_TRUE(google->isRewardedVideoLoading);
    frames(2);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(payouts(), 0);
    EXPECT_FALSE(kits::AdKit::fullScreenBusy());
}

TEST_F(AdsRewarded, WithoutTheChartboostLinkTheChainStopsAfterTheVideoNetwork) {
    fill("video", false);
    Options o;
    o.chartboost = false;
    boot(o);
    calls->GiveRewards();
    EXPECT_TRUE(shown().empty()) << "reward and google have videos, but are never asked";
    EXPECT_FALSE(google->isRewardedVideoLoading);
}

TEST_F(AdsRewarded, FlagOffStopsTheOrdinaryEntryButNotTheCrashContinue) {
    Options o;
    o.config = plan("a:0", "i:120|v:30", false);
    boot(o);
    calls->GiveRewards();
    EXPECT_TRUE(shown().empty());
    video->GiveRewards();  // the level controller's direct entry
    EXPECT_EQ(shown(), std::vector<std::string>{"ad video rewardedVideo shown"});
    end(AdOutcome::Finished);
    EXPECT_EQ(payouts(), 1);

    // With the video network empty the direct entry reaches JChartboost and stops at the next link.
    fill("video", false);
    mark();
    video->GiveRewards();
    frames(2);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(payouts(), 0);
}

TEST_F(AdsRewarded, AbsentVideoAdapterEndsTheOrdinaryEntryAndLosesOtherRewards) {
    Options o;
    o.video = false;
    boot(o);
    calls->GiveRewards();
    EXPECT_TRUE(shown().empty());
    // A reward network video watched while JVideoAds is gone pays nobody.
    calls->ShowRewardedAdApplovin();
    EXPECT_EQ(shown(), std::vector<std::string>{"ad reward rewarded shown"});
    end(AdOutcome::Finished);
    frames(1);
    EXPECT_EQ(payouts(), 0);
}

TEST_F(AdsRewarded, NonRewardedVideoBeforeInitialisationShowsNothingAtAll) {
    Options o;
    o.os = "Android OS 4.4 / API-19";  // refused: the controller initialises nothing
    boot(o);
    ASSERT_FALSE(video->isInitialized);
    video->ShowAds();
    EXPECT_TRUE(video->isInitialized) << "it initialised instead";
    EXPECT_TRUE(shown().empty()) << "not even the direct-ads fallback";
    video->ShowAds();
    EXPECT_EQ(shown(), std::vector<std::string>{"ad video rewardedVideo shown"});
    EXPECT_EQ(kits::AdKit::fullScreenFormat(), kits::AdFormat::Interstitial)
        << "the same placement, shown as a plain video: it promises no reward";
    end(AdOutcome::Finished);
    EXPECT_EQ(payouts(), 0) << "a non-rewarded video pays nothing";
}

TEST_F(AdsRewarded, UnsupportedPlatformPassesStraightOn) {
    engine::Application::setPlatform("Desktop");
    fill("reward", false);
    boot();
    EXPECT_FALSE(video->isInitialized);
    EXPECT_FALSE(video->ShowInterstialAd());
    calls->GiveRewards();
    EXPECT_EQ(shown(), std::vector<std::string>{"ad google rewarded shown"});
    engine::Application::setPlatform("Android");
}

}  // namespace
