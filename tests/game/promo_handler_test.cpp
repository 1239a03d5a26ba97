// The overlays' switchboard (JAdsHandler): which request opens which panel under which readiness
// flags and configuration flags, the canvas and camera, the close control, the store fallbacks.
// Content readiness is set directly here; the downloads behind it are tested in promo_catalogue_test.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui.h"
#include "game/ads/ads_data_helper.h"
#include "game/ads/j_ads.h"
#include "game/ads/j_ads_handler.h"
#include "game/promo/big_ad_2017.h"
#include "game/promo/j_more_game_list.h"
#include "game/promo/small_ad_2017.h"

namespace {

using engine::GameObject;

// Builds by hand the objects the handler switches: a canvas, a camera, one object per panel, and
// the three content components beside the handler. No frames are played; a test sets the readiness
// and configuration flags, calls a request and looks at which panels are active and whether canvas
// and camera are on. Most tests begin with allReady() and then take one condition away, so a
// refusal has a single cause. Links are read from the Journal, which SetUp clears because it
// outlives each test's engine.
struct HandlerTest : ::testing::Test {
    engine::Engine e;
    game::AdsDataHelper* config = nullptr;
    game::JAdsHandler* h = nullptr;
    game::JMoreGameList* list = nullptr;
    game::BigAd2017* big = nullptr;
    game::SmallAd2017* small = nullptr;
    engine::Canvas* canvas = nullptr;
    GameObject *camera = nullptr, *exitPage = nullptr, *exitPage2 = nullptr, *bigAd = nullptr, *smallAd = nullptr,
               *freeCredit = nullptr, *morePanel = nullptr, *moreClose = nullptr, *info1 = nullptr, *info2 = nullptr;
    engine::Image* adPic = nullptr;

    // Panels start inactive, so one found active after a request was opened by that request.
    GameObject* panel(const char* name, GameObject* parent, bool active = false) {
        GameObject* g = e.createObject(name, parent);
        g->SetActive(active);
        return g;
    }

    void SetUp() override {
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors));
        GameObject* root = e.createObject("Services");
        config = e.createObject("AdsDataHelper", root)->addComponent<game::AdsDataHelper>();
        GameObject* canvasObj = e.createObject("Canvas_Ads", root);
        canvasObj->addComponent<engine::RectTransform>();
        canvas = canvasObj->addComponent<engine::Canvas>();
        canvas->setEnabled(false);
        camera = panel("Camera_Ads", root);
        exitPage = panel("ExitPage", canvasObj);
        exitPage2 = panel("ExitPage2", canvasObj);
        bigAd = panel("BigAd", canvasObj);
        smallAd = panel("SmallAd", canvasObj);
        freeCredit = panel("FreeCreditPage", canvasObj);
        morePanel = panel("MoreGamesPanel", canvasObj);
        moreClose = panel("MoreGamesClose", canvasObj);
        info1 = panel("InfoBack", exitPage);
        info2 = panel("InfoText", exitPage);
        GameObject* pic = e.createObject("AdPic", smallAd);
        pic->addComponent<engine::RectTransform>();
        adPic = pic->addComponent<engine::Image>();

        GameObject* ho = e.createObject("AdsHandler", root);
        // The three content components are added before the handler because it looks for them as
        // it wakes. The panels are plain fields and can be filled in afterwards.
        list = ho->addComponent<game::JMoreGameList>();
        big = ho->addComponent<game::BigAd2017>();
        small = ho->addComponent<game::SmallAd2017>();
        small->adPic = adPic;
        h = ho->addComponent<game::JAdsHandler>();  // finds the three siblings when it wakes
        h->canvas_Ads = canvas;
        h->camera_Ads = camera;
        h->exitPage = exitPage;
        h->exitpage2 = exitPage2;
        h->bigAd = bigAd;
        h->smallAd = smallAd;
        h->freeCreditPage = freeCredit;
        // The more-games overlay is two objects, panel and close control, that must appear and
        // vanish together.
        h->moreGameContent = {morePanel, moreClose};
        h->exitPageInfoContent = {info1, info2};
        game::BigAd2017::noOfClickDone = 0;
        engine::Journal::clear();
    }

    // Everything a request may need: content ready and every flag on.
    void allReady() {
        // Each flag is assigned anew, so calling this again undoes what a test spoiled. Open
        // panels, closeUrl and the clickable flag are not touched.
        list->isExitPicReady = list->isMoreGameReady = true;
        big->canShow = small->canShow = true;
        config->exitGame.showAds = config->bigAdGame.showAds = true;
        config->showCBanner = true;
        // Entry 0 is the control entry, and its showAds switches the whole more-games overlay. The
        // other two only give the list some length.
        config->moreGameList.assign(3, game::MoreGameDetail{});
        config->moreGameList[0].showAds = true;
        game::JMoreGameClass g;
        g.marketUrl = "market://details?id=com.zevrando.trucktrials";
        // The big ad's link comes from this list: ShowCBigAds copies it to closeUrl.
        big->_UnInstalledList = {g};
    }
    // Canvas and camera are switched as a pair, so one without the other does not count as shown.
    bool canvasShown() const { return canvas->enabled && camera->activeSelf(); }
    bool journalHas(const std::string& line) const {
        for (const auto& l : engine::Journal::lines())
            if (l == line) return true;
        return false;
    }
};

TEST_F(HandlerTest, AttachesToItsSiblingsWhenItWakes) {
    EXPECT_EQ(h->_bigAd2017.get(), big);
    EXPECT_EQ(h->_smallAd2017.get(), small);
    EXPECT_EQ(h->_moreGame2017.get(), list);
    EXPECT_EQ(game::JAdsHandler::instance.get(), h);
}

// Each request, with one of its conditions missing, shows nothing and leaves the canvas off;
// with all of them it shows its panel on the canvas.
TEST_F(HandlerTest, EachOverlayNeedsItsContentAndItsFlag) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and get the fixture as an argument, so the table can be
        // written apart from the test object. The test body belongs to a class derived from
        // HandlerTest, so *this fits the parameter.
        std::function<void(HandlerTest&)> spoil;
        const char* request;  // the handler's operation
        const char* shown;    // the panel it opens, by name
    };
    const Case cases[] = {
        {"exit page without its picture", [](HandlerTest& t) { t.list->isExitPicReady = false; }, "ShowExitPage", "ExitPage"},
        {"exit page with the exit game off", [](HandlerTest& t) { t.config->exitGame.showAds = false; }, "ShowExitPage", "ExitPage"},
        {"second exit page without icons", [](HandlerTest& t) { t.list->isMoreGameReady = false; }, "ShowExitPage2", "ExitPage2"},
        {"second exit page with the exit game off, many games", [](HandlerTest& t) {
             t.config->exitGame.showAds = false;
             // Forty entries with the control entry on: a long list must not make up for the exit
             // game being switched off.
             t.config->moreGameList.assign(40, game::MoreGameDetail{});
             t.config->moreGameList[0].showAds = true;
         }, "ShowExitPage2", "ExitPage2"},
        {"big ad with an empty more-games list", [](HandlerTest& t) { t.config->moreGameList.clear(); }, "ShowCBigAds", "BigAd"},
        {"big ad with its game off", [](HandlerTest& t) { t.config->bigAdGame.showAds = false; }, "ShowCBigAds", "BigAd"},
        {"big ad without a picture", [](HandlerTest& t) { t.big->canShow = false; }, "ShowCBigAds", "BigAd"},
        {"small banner without a picture", [](HandlerTest& t) { t.small->canShow = false; }, "ShowCBannerAds", "SmallAd"},
        {"small banner switched off", [](HandlerTest& t) { t.config->showCBanner = false; }, "ShowCBannerAds", "SmallAd"},
    };
    // Each case runs twice, once with its condition missing and once with everything ready.
    // Without the second half, a request that never opened its panel would pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        allReady();
        c.spoil(*this);
        GameObject* shown = canvas->gameObject()->findChild(c.shown);
        ASSERT_NE(shown, nullptr);
        // Requests go by name through callOperation, so the names themselves are tested along with
        // the methods.
        h->callOperation(c.request);
        EXPECT_FALSE(shown->activeSelf());
        EXPECT_FALSE(canvasShown());
        allReady();
        h->callOperation(c.request);
        EXPECT_TRUE(shown->activeSelf());
        EXPECT_TRUE(canvasShown());
        h->HideAll();
        // HideAll leaves the second exit page active. Were it not switched off here, the next case
        // for that page would find it active before asking and fail.
        exitPage2->SetActive(false);
    }
}

TEST_F(HandlerTest, ShowingOneOverlayHidesTheOthers) {
    allReady();
    // The overlays follow one another with no HideAll between them, so each request has to close
    // its predecessor itself.
    h->ShowCBigAds();
    EXPECT_EQ(h->closeUrl, "market://details?id=com.zevrando.trucktrials") << "the big ad hands over its store link";
    h->ShowExitPage();
    EXPECT_FALSE(bigAd->activeSelf());
    EXPECT_TRUE(exitPage->activeSelf());
    h->ShowMoreGame();
    EXPECT_FALSE(exitPage->activeSelf());
    EXPECT_TRUE(morePanel->activeSelf() && moreClose->activeSelf());
    h->ShowCBannerAds();
    EXPECT_FALSE(morePanel->activeSelf() || moreClose->activeSelf());
    EXPECT_TRUE(smallAd->activeSelf());
}

TEST_F(HandlerTest, FreeCreditOpensOverTheBigAd) {
    allReady();
    h->ShowCBigAds();
    h->ShowFreeCredit();
    EXPECT_TRUE(bigAd->activeSelf()) << "nothing is hidden first";
    EXPECT_TRUE(freeCredit->activeSelf());
    EXPECT_TRUE(canvasShown());
    // One call must close both layers, the credit page and the big ad beneath it, along with
    // canvas and camera.
    h->HideAll();
    EXPECT_FALSE(freeCredit->activeSelf() || bigAd->activeSelf() || canvasShown());
}

TEST_F(HandlerTest, HideAllLeavesTheSecondExitPageUntilTheNextOverlay) {
    allReady();
    h->ShowExitPage2();
    h->HideAll();
    EXPECT_FALSE(canvas->enabled);
    EXPECT_FALSE(camera->activeSelf());
    EXPECT_TRUE(exitPage2->activeSelf()) << "it vanishes with the canvas only";
    // The leftover panel would otherwise reappear together with the canvas, so opening another
    // overlay has to switch it off.
    h->ShowExitPage();
    EXPECT_FALSE(exitPage2->activeSelf());
}

TEST_F(HandlerTest, MoreGamesFallsBackToTheDevelopersStorePage) {
    const std::string devPage = "url " + game::JAds::moreGameUrlAndroid();
    struct Case {
        const char* what;
        std::function<void(HandlerTest&)> spoil;
    } cases[] = {
        {"icons not arrived yet", [](HandlerTest& t) { t.list->isMoreGameReady = false; }},
        {"empty more-games list", [](HandlerTest& t) { t.config->moreGameList.clear(); }},
        {"control entry off", [](HandlerTest& t) { t.config->moreGameList[0].showAds = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        allReady();
        c.spoil(*this);
        // Each round expects the same line, so one left by the previous round would hide a missing
        // link.
        engine::Journal::clear();
        h->ShowMoreGame();
        EXPECT_TRUE(journalHas(devPage));
        EXPECT_FALSE(morePanel->activeSelf());
        EXPECT_FALSE(canvasShown());
    }
    // The counter-check: with nothing spoiled the panel opens and the store page stays closed, so
    // the fallback is not simply taken each time.
    allReady();
    engine::Journal::clear();
    h->ShowMoreGame();
    EXPECT_FALSE(journalHas(devPage));
    EXPECT_TRUE(morePanel->activeSelf());
}

TEST_F(HandlerTest, CloseControlOpensTheStoreOnceWhenClickable) {
    allReady();
    // With this flag on, the first press opens closeUrl, raises noOfTimeClose to 1 and leaves the
    // ad up. The second press finds the count used and closes the ad.
    big->canclickable = true;
    h->ShowCBigAds();
    h->OnCloseBigAd();
    EXPECT_TRUE(journalHas("url market://details?id=com.zevrando.trucktrials"));
    EXPECT_TRUE(bigAd->activeSelf()) << "the first press keeps the ad";
    EXPECT_EQ(h->noOfTimeClose, 1);
    h->OnCloseBigAd();
    EXPECT_FALSE(bigAd->activeSelf());
    EXPECT_FALSE(canvasShown());
    // Later showings close at the first press.
    h->ShowCBigAds();
    // The count is not reset by a new showing, so this press closes at once. The Journal is
    // cleared to prove that no link opens again.
    engine::Journal::clear();
    h->OnCloseBigAd();
    EXPECT_FALSE(bigAd->activeSelf());
    EXPECT_TRUE(engine::Journal::lines().empty());
}

TEST_F(HandlerTest, CloseControlClosesAtOnceWhenNotClickable) {
    allReady();
    h->ShowCBigAds();
    h->OnCloseBigAd();
    EXPECT_FALSE(bigAd->activeSelf());
    // The press closed the ad without being counted, so the single store link is still unused.
    EXPECT_EQ(h->noOfTimeClose, 0);
}

TEST_F(HandlerTest, LinksFromTheConfigurationGoThroughTheAllowList) {
    h->OpenUrl("javascript:alert(1)");
    h->closeUrl = "file:///etc/passwd";
    allReady();
    // This must come after allReady(), which fills the list; with a game in it, ShowCBigAds would
    // replace the closeUrl set above.
    big->_UnInstalledList.clear();  // keeps the hostile closeUrl
    big->canclickable = true;
    h->ShowCBigAds();
    h->OnCloseBigAd();
    // The Journal is not cleared in between, so this one check covers both the direct call and the
    // link opened by the close control.
    EXPECT_TRUE(engine::Journal::lines().empty()) << "nothing outside http, https and market opens";
}

TEST_F(HandlerTest, BannerPositionForCompletionAndFailure) {
    for (const char* type : {"Com", "Fail"}) {
        // Back to the origin in each round, so the second type must move the banner itself and
        // cannot pass on the position left by the first.
        adPic->rectTransform()->setAnchoredPosition({0, 0});
        h->ChangePositionOfCBanner(type);
        EXPECT_EQ(adPic->rectTransform()->anchoredPosition(), engine::Vec2(115, -47)) << type;
    }
    adPic->rectTransform()->setAnchoredPosition({3, 4});
    // The type is matched by case: "com" is not "Com". The start at (3, 4) differs from both the
    // origin and the target, so any move would show.
    h->ChangePositionOfCBanner("com");
    EXPECT_EQ(adPic->rectTransform()->anchoredPosition(), engine::Vec2(3, 4));
}

TEST_F(HandlerTest, InfoButtonTogglesTheInformationTogether) {
    exitPage->SetActive(true);
    h->OnShowInfoExitPage();
    EXPECT_TRUE(info1->activeSelf() && info2->activeSelf());
    h->OnShowInfoExitPage();
    EXPECT_FALSE(info1->activeSelf() || info2->activeSelf());
    // Element 0 decides for all.
    info2->SetActive(true);
    // Before this call the first element is off and the second on. Toggling each on its own would
    // give on and off; taking the opposite of element 0 for both switches both on.
    h->OnShowInfoExitPage();
    EXPECT_TRUE(info1->activeSelf() && info2->activeSelf());
}

}  // namespace
