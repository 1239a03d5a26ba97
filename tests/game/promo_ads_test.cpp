// The big and small promotion ads without a server: the small banner's picture changes, the big
// ad's once-per-run store link, and reloading the big ad from the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui.h"
#include "game/ads/j_ads.h"
#include "game/promo/big_ad_2017.h"
#include "game/promo/j_more_game_list.h"
#include "game/promo/small_ad_2017.h"

namespace {

// Drives the small and big ad components by calling their methods directly, with no frames played
// and a catalogue filled by hand. Each game's picture is a strip of its own width, so a test can
// read the shown game back from the sprite and compare it with the store link the button opens.
// Links are read from the Journal, which outlives the engine of a single test, so it is cleared
// before each tap whose link is checked.
engine::Sprite solid(int w) {
    auto p = std::make_shared<engine::Picture>();
    p->width = w;
    p->height = 1;
    p->rgba.assign(static_cast<std::size_t>(w) * 4, 255);
    return engine::Sprite::fromPicture(p);
}

struct PromoAdsTest : ::testing::Test {
    engine::Engine e;
    game::JMoreGameList* list = nullptr;
    game::SmallAd2017* small = nullptr;
    game::BigAd2017* big = nullptr;
    engine::Image* adPic = nullptr;
    engine::Button* adButton = nullptr;

    void SetUp() override {
        std::vector<std::string> errors;
        // Settings are shared by the whole process, so loading the file here also puts back an
        // address that an earlier test changed with Settings::set. If it fails, the ASSERT leaves
        // SetUp and gtest skips the test body.
        ASSERT_TRUE(engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors));
        engine::GameObject* h = e.createObject("AdsHandler");
        list = h->addComponent<game::JMoreGameList>();
        small = h->addComponent<game::SmallAd2017>();
        big = h->addComponent<game::BigAd2017>();
        engine::GameObject* pic = e.createObject("AdPic", h);
        pic->addComponent<engine::RectTransform>();
        adPic = pic->addComponent<engine::Image>();
        adButton = pic->addComponent<engine::Button>();
        small->adPic = adPic;
        // The counter is static and survives the engine. Left at 1 by an earlier test, it would
        // make the store link look used already.
        game::BigAd2017::noOfClickDone = 0;
        engine::Journal::clear();
    }
    // A catalogue of games "g0".."gN-1" whose pictures are solid strips of width 10 + index;
    // `missing` games have no picture.
    void catalogue(int n, std::vector<int> missing = {}) {
        // The game list and the sprite list run in parallel by index, so a missing picture still
        // takes a slot as an empty sprite. catalogue(3, {1, 2}) gives one strip of width 10
        // followed by two empty sprites.
        list->_UnInstalledList.clear();
        list->moreGameSprite.clear();
        for (int i = 0; i < n; ++i) {
            game::JMoreGameClass g;
            g.gameId = "g" + std::to_string(i);
            g.marketUrl = "market://details?id=com.zevrando.g" + std::to_string(i);
            list->_UnInstalledList.push_back(g);
            const bool gone = std::find(missing.begin(), missing.end(), i) != missing.end();
            list->moreGameSprite.push_back(gone ? engine::Sprite{} : solid(10 + i));
        }
        list->fetchedList = list->_UnInstalledList;
    }
    std::string tapped() {
        // Clearing first means that only this click's links count. The result is the last link
        // opened, or an empty string when the click opened none.
        engine::Journal::clear();
        adButton->click();
        std::string last;
        for (const auto& l : engine::Journal::lines())
            if (l.rfind("url ", 0) == 0) last = l.substr(4);
        return last;
    }
};

TEST_F(PromoAdsTest, SmallBannerDoesNothingBeforeItHasAPicture) {
    catalogue(3);
    // The count is set by hand so that an empty count cannot be the reason nothing is drawn. What
    // is lacking is a first picture from SetPics.
    small->currentMoreGameCount = 3;
    small->GetANewPic();
    small->DeTween();
    EXPECT_TRUE(adPic->sprite.empty());
    EXPECT_TRUE(adButton->listeners().empty());
}

TEST_F(PromoAdsTest, SmallBannerStartsWithTheFirstGameThenDrawsAnother) {
    catalogue(4);
    small->SetPics(list->moreGameSprite[0], list->_UnInstalledList[0].marketUrl);
    EXPECT_TRUE(small->canShow);
    EXPECT_EQ(small->currentMoreGameCount, 4);
    EXPECT_EQ(tapped(), "market://details?id=com.zevrando.g0");
    // The fixed seed makes the 40 draws repeatable, so finding all four games does not depend on
    // luck.
    engine::Random::seed(11);
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        small->Close();
        // The width gives the index back: a strip 12 wide is game g2, whose link must then be the
        // one tapped.
        const int shown = adPic->sprite.width() - 10;
        seen.insert(shown);
        // The count catches what the link check cannot: with old actions left in place, tapped()
        // would still return just the last link.
        EXPECT_EQ(adButton->listeners().size(), 1u) << "the old tap action goes";
        EXPECT_EQ(tapped(), "market://details?id=com.zevrando.g" + std::to_string(shown));
    }
    EXPECT_EQ(seen.size(), 4u) << "every game comes up";
}

TEST_F(PromoAdsTest, SmallBannerKeepsItsPictureWhenTheDrawHasNone) {
    // Only game 0 has a picture, so a draw either lands on it or finds an empty sprite. Both must
    // leave width 10 and g0's link, whatever the random order.
    catalogue(3, {1, 2});
    small->SetPics(list->moreGameSprite[0], list->_UnInstalledList[0].marketUrl);
    for (int i = 0; i < 30; ++i) {
        small->DeTween();
        EXPECT_EQ(adPic->sprite.width(), 10);
        EXPECT_EQ(tapped(), "market://details?id=com.zevrando.g0");
    }
}

TEST_F(PromoAdsTest, SmallBannerOfOneGameAlwaysDrawsIt) {
    catalogue(1);
    // Width 99 and this link exist nowhere in the catalogue, so width 10 and g0 afterwards prove
    // that the draw replaced both picture and link.
    small->SetPics(solid(99), "market://details?id=com.zevrando.first");
    small->GetANewPic();
    EXPECT_EQ(adPic->sprite.width(), 10);
    EXPECT_EQ(tapped(), "market://details?id=com.zevrando.g0");
}

TEST_F(PromoAdsTest, BigAdOpensTheDevelopersPageOncePerRun) {
    big->OnClickAble();
    EXPECT_TRUE(engine::Journal::lines().empty()) << "not clickable";
    big->canclickable = true;
    // Two calls give one journal line. The final count of 1 also shows that the refused call
    // before them was not counted.
    big->OnClickAble();
    big->OnClickAble();
    ASSERT_EQ(engine::Journal::lines().size(), 1u);
    EXPECT_EQ(engine::Journal::lines()[0], "url " + game::JAds::moreGameUrlAndroid());
    EXPECT_EQ(game::BigAd2017::noOfClickDone, 1);
}

TEST_F(PromoAdsTest, BigAdReloadNeedsAGameFromTheCatalogue) {
    big->fetchedList = {game::JMoreGameClass{"market://details?id=com.zevrando.big", "big", "", "icon"}};
    big->_UnInstalledList = big->fetchedList;
    list->_UnInstalledList.clear();
    big->CallBackFinishWork();
    EXPECT_EQ(big->_UnInstalledList.size(), 1u);
    EXPECT_EQ(big->_UnInstalledList[0].gameId, "big") << "an empty catalogue leaves the big ad as it was";
    catalogue(2);
    // Two games are on offer, yet the big ad takes just the first and its list stays at size 1.
    big->CallBackFinishWork();
    ASSERT_EQ(big->_UnInstalledList.size(), 1u);
    EXPECT_EQ(big->_UnInstalledList[0].gameId, "g0");
    // This goes back to the big ad's own fetchedList, which the callback left alone, so "big"
    // returns in place of g0.
    big->StarCheckingUnInStallGames();
    EXPECT_EQ(big->_UnInstalledList[0].gameId, "big");
}

TEST_F(PromoAdsTest, BigAdAddressesEncodeTheIdentifier) {
    engine::Settings::set("JAds.imagePathUrl", "http://127.0.0.1:1/mobilegames/datagames/imgads/");
    big->playMod = "Landscape";
    // The space becomes %20 and each slash %2F, while the dots stay. The identifier is therefore
    // one path segment and its "/../" cannot act as a step up. Only the first address adds "BigAd"
    // and the play mode, and "icon" appears in neither.
    game::JMoreGameClass g{"", "truck trials/../x", "", "icon"};
    EXPECT_EQ(big->firstAddress(g), "http://127.0.0.1:1/mobilegames/datagames/imgads/truck%20trials%2F..%2FxBigAdLandscape.jpg");
    EXPECT_EQ(big->secondAddress(g), "http://127.0.0.1:1/mobilegames/datagames/imgads/truck%20trials%2F..%2Fx.jpg");
}

}  // namespace
