// The ad controller: waterfalls with each network ready, empty or absent; placements and page
// codes; pacing on the three clocks; initializeType "-1"; the OS version test; and the display
// network adapter's request rules.
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "tests/game/ads_world_test.h"

namespace {

using adstest::AdsWorld;
using adstest::Options;
using adstest::plan;
using kits::AdOutcome;

class AdsController : public AdsWorld {};

// Empty and Absent differ in effect: an empty network hands over to the next one in the waterfall,
// while an absent one ends it with no ad.
enum class Net { Ready, Empty, Absent };

// Sets both halves of a case: o says which networks take part, and fill() whether their requests
// are answered with an ad. It must run before boot(), which already makes the first requests.
void prepare(Options& o, Net google, Net reward, Net video) {
    o.google = google != Net::Absent;
    o.reward = reward != Net::Absent;
    o.video = video != Net::Absent;
    AdsWorld::fill("google", google == Net::Ready);
    AdsWorld::fill("reward", reward == Net::Ready);
    AdsWorld::fill("video", video == Net::Ready);
}

struct WaterfallCase {
    const char* handler;
    Net google, reward, video;
    const char* expected;  // the journal line, or "" for no ad
};

const char* netName(Net n) { return n == Net::Ready ? "Ready" : n == Net::Empty ? "Empty" : "Absent"; }

// The test's name: "ShowAdmob_googleReady_rewardEmpty_videoAbsent".
std::string caseName(const WaterfallCase& c) {
    // GoogleTest needs distinct names of letters, digits and underscores, so a handler may stand
    // in the table just once with the same three states.
    return std::string(c.handler) + "_google" + netName(c.google) + "_reward" + netName(c.reward) + "_video" +
           netName(c.video);
}

// The printed parameter (test lists, failures): what the case expects.
void PrintTo(const WaterfallCase& c, std::ostream* os) { *os << (*c.expected ? c.expected : "no ad"); }

// Compared with the journal as whole strings, so a change of wording there breaks the table and
// the tests that share these.
constexpr const char* kGoogle = "ad google interstitial shown";
constexpr const char* kReward = "ad reward interstitial shown";
constexpr const char* kVideo = "ad video display shown";

// The columns keep the order google, reward, video, whatever order the handler tries them in. Take
// ShowAdColony with Ready, Empty, Ready: reward is tried first and has nothing, video is next and
// shows, and google, though ready, is not reached. With reward Absent instead, nothing is shown
// although the other two are ready.
const WaterfallCase kWaterfalls[] = {
    // google, then reward, then video
    {"ShowAdmob", Net::Ready, Net::Ready, Net::Ready, kGoogle},
    {"ShowAdmob", Net::Empty, Net::Ready, Net::Ready, kReward},
    {"ShowAdmob", Net::Empty, Net::Empty, Net::Ready, kVideo},
    {"ShowAdmob", Net::Empty, Net::Empty, Net::Empty, ""},
    {"ShowAdmob", Net::Absent, Net::Ready, Net::Ready, ""},
    {"ShowAdmob", Net::Empty, Net::Absent, Net::Ready, ""},
    {"ShowLoadingAds", Net::Ready, Net::Ready, Net::Ready, kGoogle},
    {"ShowLoadingAds", Net::Empty, Net::Empty, Net::Ready, kVideo},
    {"ShowLoadingAds", Net::Absent, Net::Ready, Net::Ready, ""},
    // reward, then video, then google
    {"ShowAdColony", Net::Ready, Net::Ready, Net::Ready, kReward},
    {"ShowAdColony", Net::Ready, Net::Empty, Net::Ready, kVideo},
    {"ShowAdColony", Net::Ready, Net::Empty, Net::Empty, kGoogle},
    {"ShowAdColony", Net::Ready, Net::Absent, Net::Ready, ""},
    {"ShowAdColony", Net::Ready, Net::Empty, Net::Absent, ""},
    // video, then reward, then google
    {"ShowDirectAds", Net::Ready, Net::Ready, Net::Ready, kVideo},
    {"ShowDirectAds", Net::Ready, Net::Ready, Net::Empty, kReward},
    {"ShowDirectAds", Net::Ready, Net::Empty, Net::Empty, kGoogle},
    {"ShowDirectAds", Net::Empty, Net::Empty, Net::Empty, ""},
    {"ShowDirectAds", Net::Ready, Net::Ready, Net::Absent, ""},
    {"ShowDirectAds", Net::Ready, Net::Absent, Net::Empty, ""},
};

// TEST_P needs fixture and parameter in one class; WithParamInterface adds GetParam() to the
// AdsWorld fixture.
class AdsWaterfall : public AdsWorld, public ::testing::WithParamInterface<WaterfallCase> {};

TEST_P(AdsWaterfall, ShowsTheFirstReadyNetworkAndStopsAtAnAbsentOne) {
    const WaterfallCase& c = GetParam();
    Options o;
    prepare(o, c.google, c.reward, c.video);
    boot(o);
    // If the call itself fails, the ASSERT ends the case, so that a row expecting no ad cannot
    // pass because its handler did not run.
    ASSERT_TRUE(ctrl->callOperation(c.handler));
    const std::vector<std::string> ads = shown();
    if (*c.expected) {
        // Exactly one ad: a handler that shows one and still goes on down the waterfall fails
        // here. The ASSERT also guards ads[0].
        ASSERT_EQ(ads.size(), 1u);
        EXPECT_EQ(ads[0], c.expected);
    } else {
        // ads[0] is evaluated only when the expectation fails, and then the list has an element.
        EXPECT_TRUE(ads.empty()) << ads[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AdsWaterfall, ::testing::ValuesIn(kWaterfalls),
                         [](const ::testing::TestParamInfo<WaterfallCase>& i) { return caseName(i.param); });

TEST_F(AdsController, PlacementNamesSelectPageCodesExactly) {
    boot();
    // "levelSel" -> code "Admob": an unpaced member of the Show family.
    ctrl->ShowAd("levelSel");
    EXPECT_EQ(shown(), std::vector<std::string>{kGoogle});
    end(AdOutcome::Finished);
    mark();
    // "upgrade" -> "Ad": ShowAd takes a placement, so it is no handler; "settings" -> "0".
    for (const char* at : {"upgrade", "settings", "Loading", "LEVELSEL", "nowhere", ""}) ctrl->ShowAd(at);
    // Matching minds the case: "Loading" and "LEVELSEL" select nothing, although "loading" and
    // "levelSel" are placements.
    EXPECT_TRUE(shown().empty());
    // "gameWin" -> "DirectAds".
    ctrl->ShowAd("gameWin");
    EXPECT_EQ(shown(), std::vector<std::string>{kVideo});
}

TEST_F(AdsController, NothingIsShownBeforeTheConfigurationArrives) {
    engine::Settings::set("JAds.xmlUrlAndroid", "");
    // Built by hand instead of through boot(), because the checks need the moment before the
    // configuration has arrived.
    services = e.createObject("Services");
    calls = services->addComponent<game::JAllCalls>();
    helper = services->addComponent<game::AdsDataHelper>();
    ctrl = services->addComponent<game::JAdController>();
    ctrl->defaultServerData.text = plan();
    video = e.createObject("Video", services)->addComponent<game::JVideoAds>();
    video->Initialize();
    frames(1);
    // The helper component exists, but the controller has not taken it up yet. If it had, the
    // silence below would prove nothing about the wait.
    ASSERT_FALSE(ctrl->adsHelper) << "still fetching";
    mark();
    for (const char* at : {"gameWin", "loading", "Null"}) ctrl->ShowAd(at);
    ctrl->ShowLoadingAds();
    ctrl->GiveRewards();
    EXPECT_TRUE(shown().empty());
    ctrl->ShowDirectAds();  // reads no configuration
    EXPECT_EQ(shown(), std::vector<std::string>{kVideo});
}

TEST_F(AdsController, PacedHandlersUseTheirClocksAndGaps) {
    boot();
    const float parsedAt = ctrl->previousTime;
    EXPECT_GT(parsedAt, 0.f) << "clock A starts when the configuration arrives";
    // Clocks C and U stand at 0 until their first use, unlike clock A.
    EXPECT_EQ(ctrl->previousTimec, 0.f);
    EXPECT_EQ(ctrl->previousTimeu, 0.f);

    // Clock A: 120 s from the configuration.
    ctrl->ShowAd("levelCom");
    EXPECT_TRUE(shown().empty());
    advance(120);
    fill("google", false);
    fill("reward", false);
    fill("video", false);
    ctrl->ShowAd("levelCom");  // due, but no network has an ad: the gap is used up all the same
    EXPECT_TRUE(shown().empty());
    const float attempt = ctrl->previousTime;
    EXPECT_GE(attempt, parsedAt + 120);
    fill("google", true);
    fill("reward", true);
    fill("video", true);
    // A new request is answered on a later frame; without these the networks would still have
    // nothing to show.
    frames(2);
    advance(60);
    ctrl->ShowAd("levelFail");
    EXPECT_TRUE(shown().empty()) << "60 s after the attempt";
    // A call that comes too early must not restart the gap, or frequent calls would put the ad off
    // for ever.
    EXPECT_EQ(ctrl->previousTime, attempt);
    advance(61);
    ctrl->ShowAd("levelFail");
    ASSERT_EQ(shown().size(), 1u);
    end(AdOutcome::Finished);
    frames(2);
    mark();

    // "c" (clock C, due since the start) sets clock A: "ad" then waits a whole gap.
    advance(121);
    ctrl->ShowAd("menu");
    EXPECT_TRUE(shown().empty()) << "the c network shows nothing";
    // One "c" call stamps both clocks with the current time, although no ad was shown.
    EXPECT_FLOAT_EQ(ctrl->previousTime, engine::Time::time());
    EXPECT_FLOAT_EQ(ctrl->previousTimec, engine::Time::time());
    ctrl->ShowAd("levelCom");
    EXPECT_TRUE(shown().empty());

    // "apl" acts only when shouldShowAdcolony is "true", and otherwise leaves clock A alone.
    advance(121);
    const float beforeApl = ctrl->previousTime;
    ctrl->ShowAd("store");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(ctrl->previousTime, beforeApl);
    // The gap on clock A has already run out, so this switch alone held the ad back.
    ctrl->shouldShowAdcolony = "true";
    ctrl->ShowAd("store");
    EXPECT_EQ(shown(), std::vector<std::string>{kReward});
    EXPECT_FLOAT_EQ(ctrl->previousTime, engine::Time::time());
    end(AdOutcome::Finished);
    frames(2);
    mark();

    // Clock U: "ui" with the interstitial gap, "u" with the video gap.
    ctrl->ShowAd("paused");
    // Clock U still stood at 0 and 120 + 60 + 61 + 121 + 121 = 483 s have been advanced, so the
    // 120 s gap is long over.
    EXPECT_EQ(shown(), std::vector<std::string>{kVideo});
    end(AdOutcome::Finished);
    mark();
    advance(20);
    ctrl->ShowAd("other");
    EXPECT_TRUE(shown().empty()) << "20 s < 30 s on clock U";
    // 20 + 11 = 31 s since the "ui" ad: both codes share the clock, but "u" waits just the 30 s of
    // the video gap.
    advance(11);
    ctrl->ShowAd("other");
    EXPECT_EQ(shown(), std::vector<std::string>{"ad video rewardedVideo shown"});
    end(AdOutcome::Finished);
    mark();
    // The "u" ad stamped clock U as well, so "ui" now counts from there.
    advance(31);
    ctrl->ShowAd("paused");
    EXPECT_TRUE(shown().empty()) << "31 s < 120 s on clock U";
    // "Null" is the "ad" handler whatever the pages say, paced on clock A (set by "apl" 62 s ago).
    google->InitializeInterstisial();
    // Gives the interstitial just requested a frame to load, so that google, first in this
    // waterfall, can show once the gap is over.
    frames(1);
    ctrl->ShowAd("Null");
    EXPECT_TRUE(shown().empty());
    advance(60);
    ctrl->ShowAd("Null");
    EXPECT_EQ(shown(), std::vector<std::string>{kGoogle});
}

TEST_F(AdsController, NonRewardedVideoFallsBackToDirectAds) {
    fill("video", false);
    boot();
    // Passes the 30 s video gap but not the 120 s one: the fallback to DirectAds adds no gap of
    // its own.
    advance(31);
    ctrl->ShowAd("other");
    // google is ready too, but comes after reward in the DirectAds order.
    EXPECT_EQ(shown(), std::vector<std::string>{kReward}) << "video, then reward";
}

TEST_F(AdsController, InitializeTypeMinusOneStopsPlacementLoadingAndDirectAdsOnly) {
    boot();
    ctrl->initializeType = "-1";
    // Past the 120 s gap, so that pacing cannot be the reason for the silence.
    advance(121);
    ctrl->ShowAd("levelCom");
    ctrl->ShowAd("Null");
    ctrl->ShowAd("loading");
    ctrl->ShowDirectAds();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(logCount("Loading Ads Rejected"), 0) << "ShowAd stops before the loading handler";
    ctrl->ShowLoadingAds();
    EXPECT_EQ(logCount("Loading Ads Rejected"), 1);
    EXPECT_TRUE(shown().empty());
    ctrl->ShowBanner();
    frames(2);
    // The whole journal since the mark is compared here, so nothing but the banner may have been
    // recorded.
    EXPECT_EQ(engine::Journal::since(journalMark), std::vector<std::string>{"ad google banner shown"});
    mark();
    ctrl->GiveRewards();
    EXPECT_EQ(shown(), std::vector<std::string>{"ad video rewardedVideo shown"});
}

TEST_F(AdsController, LoadingAdsRejectedOnlyByOffInAnyCase) {
    Options o;
    o.config = plan("a:m|b:s|c:l|d:u|e:st|f:oFf|g:md|h:lc|i:lf|j:gw|k:p|l:o");
    boot(o);
    ctrl->ShowAd("loading");
    EXPECT_EQ(logCount("Loading Ads Rejected"), 1);
    EXPECT_TRUE(shown().empty());

    // Changed in place without a new parse: the controller reads the code from the helper at the
    // time of the call.
    helper->adsPages.loading = "";
    // Restarts the log count as well as the list of shown ads, which is why the 1 above can become
    // 0 below.
    mark();
    ctrl->ShowAd("loading");
    EXPECT_EQ(logCount("Loading Ads Rejected"), 0);
    std::vector<std::string> debug;
    for (const engine::LogLine& l : engine::Log::lines())
        if (l.level == engine::LogLevel::Error && l.text.rfind("Loading Ads ", 0) == 0) debug.push_back(l.text);
    // The log may hold earlier lines with the same prefix, so the last nine are compared. Without
    // this ASSERT, end() - 9 could point before the beginning.
    ASSERT_GE(debug.size(), 9u);
    const std::vector<std::string> last(debug.end() - 9, debug.end());
    // The order is menu, levelCom, levelFail, other, store, upgrade, paused, settings, loading,
    // not that of the parts; levelSel, modeSel and gameWin have no line among them. The loading
    // code is empty, so "Debug" follows "Loading Ads " directly.
    EXPECT_EQ(last, (std::vector<std::string>{"Loading Ads mDebug", "Loading Ads lcDebug", "Loading Ads lfDebug",
                                              "Loading Ads oDebug", "Loading Ads stDebug", "Loading Ads uDebug",
                                              "Loading Ads pDebug", "Loading Ads sDebug", "Loading Ads Debug"}));
    EXPECT_EQ(shown(), std::vector<std::string>{kGoogle});
}

TEST_F(AdsController, BannerFollowsTheFlagAndIsRequestedAfresh) {
    boot();
    EXPECT_FALSE(google->hasBanner()) << "CreatesAds creates none";
    ctrl->ShowBanner();
    ASSERT_TRUE(google->hasBanner());
    EXPECT_EQ(google->bannerView->position(), kits::DisplayBanner::Position::Top);
    frames(1);
    ctrl->HideBanner();
    // Hiding drops the banner, so the next ShowBanner has to request a new one, and the journal
    // gets a second "shown".
    EXPECT_FALSE(google->hasBanner());
    ctrl->ShowBanner();
    frames(1);
    EXPECT_EQ(engine::Journal::since(journalMark),
              (std::vector<std::string>{"ad google banner shown", "ad google banner hidden", "ad google banner shown"}));

    helper->showBanner = false;
    mark();
    ctrl->HideBanner();
    EXPECT_TRUE(google->hasBanner()) << "the flag off: the controller leaves the banner alone";
}

TEST_F(AdsController, RefusedDevicesNeverInitialiseTheNetworks) {
    Options o;
    o.os = "Android OS 5.0.2 / API-21 (LRX22G)";
    boot(o);
    EXPECT_FALSE(video->isInitialized);
    EXPECT_FALSE(kits::DisplayAds::initialized());
    // The sleep setting does not depend on the ads: it is made on a refused device too.
    EXPECT_EQ(engine::Application::sleepTimeout(), engine::Application::SleepNeverSleep);
}

TEST_F(AdsController, ShouldEnableAdsExamples) {
    boot();
    // The version must be above lowest, not equal to it: against 5, "5" and "5.0.2" are refused
    // and "5.1.1" passes, so the third number carries no weight. The comparison is numeric, since
    // "10" passes against 5. A text with no version to read, such as "Android OS / API-30" or "",
    // counts as enabled.
    struct {
        const char* os;
        float lowest;
        bool enabled;
    } cases[] = {
        {"Android OS 5.0.2 / API-21 (LRX22G)", 5, false},
        {"Android OS 5.1.1 / API-22 (LMY48B)", 5, true},
        {"Android OS 10 / API-29 (QKQ1)", 5, true},
        {"Android OS 5 / API-21", 5, false},
        {"Android OS 4.4.4 / API-19", 5, false},
        {"Android OS 8.1.0 / API-27", 8, true},
        {"Android OS 8.0.0 / API-26", 8, false},
        {"Android OS / API-30", 5, true},
        {"Linux 6.1 x86_64", 5, true},
        {"4.2", 5, false},
        {"7", 5, true},
        {"", 5, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.os);
        // Both inputs are read at the call, so one boot() serves the whole table.
        engine::Settings::set("platform.os", c.os);
        ctrl->lowestAndroidVersion = c.lowest;
        EXPECT_EQ(ctrl->ShouldEnableAds(), c.enabled);
    }
    // Clears the setting whichever row comes last in the table, so that no OS text is left behind.
    engine::Settings::set("platform.os", "");
}

// ---- the display network adapter --------------------------------------------------------------------

TEST_F(AdsController, InterstitialRequestsStartOnlyWhenNoneIsUnderWay) {
    fill("google", false);
    boot();
    ASSERT_FALSE(google->isInterstitialAdLoading) << "the first request failed";
    // Returns false for want of a loaded ad, but starts a new request on the way, which the
    // following checks look at.
    EXPECT_FALSE(google->ShowInterstitialAd());
    auto first = google->interstitial;
    EXPECT_TRUE(google->isInterstitialAdLoading);
    EXPECT_FALSE(google->ShowInterstitialAd());
    EXPECT_EQ(google->interstitial, first) << "the second found a request under way";
    frames(1);
    // One failure for two calls: the second did not start a request of its own.
    EXPECT_EQ(logCount("HandleFailedToReceiveAd event received with message: No fill"), 1);

    fill("google", true);
    // The interstitial at hand is the one that failed, so this call returns false and asks again;
    // the frame delivers the ad and the next call shows it.
    EXPECT_FALSE(google->ShowInterstitialAd());
    frames(1);
    EXPECT_TRUE(google->ShowInterstitialAd());
    EXPECT_EQ(shown(), std::vector<std::string>{kGoogle});
    end(AdOutcome::Skipped);
    EXPECT_EQ(logCount("HandleAdClosed event received"), 1);
    EXPECT_TRUE(google->interstitial->destroyed());
    // An interstitial serves once. Keeping the closed one lets the last check see that the new
    // request made another object.
    auto used = google->interstitial;
    EXPECT_FALSE(google->ShowInterstitialAd()) << "after a close: none loaded";
    EXPECT_NE(google->interstitial, used) << "a new request";
}

TEST_F(AdsController, EventsForAGoneAdapterAreDropped) {
    boot();
    EXPECT_TRUE(google->ShowInterstitialAd());
    // The ad is on the screen at this point and outlives its adapter. The frame after this lets
    // the destruction take effect before the ad ends.
    e.destroy(google->gameObject());
    frames(1);
    EXPECT_TRUE(end(AdOutcome::Finished));
    // A live adapter logs this line once on a close, as the test above shows; 0 means that the
    // event did not reach the destroyed one.
    EXPECT_EQ(logCount("HandleAdClosed event received"), 0);
}

}  // namespace
