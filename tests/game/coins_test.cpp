// The coin balance at its limits: the saturating arithmetic itself, then every place of the game
// that pays or charges coins, run in its real scene from a balance at the top and at the bottom of
// the range, with the scene's coin counter checked against the stored balance after each change.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_zevrando.h"
#include "game/frontend/sign_in_page.h"
#include "game/play/dollar_handler.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"
#include "game/rewards/daily_reward.h"
#include "game/rewards/j_free_credit.h"
#include "game/services/j_all_calls.h"

using game::GameData;

namespace {

TEST(CoinArithmetic, SaturatesAtBothEndsAndNeverSellsOnCredit) {
    struct Case {
        int balance, amount, after;
    } adds[] = {
        {2147483640, 10, INT_MAX}, {INT_MAX, 500, INT_MAX},   {INT_MAX, INT_MAX, INT_MAX}, {0, 250, 250},
        {100, -250, 0},            {0, INT_MIN, 0},           {INT_MAX, INT_MIN, 0},       {-5, 10, 5},
        {-2147483646, 10, 0},  // a balance wrapped by an older build is taken as empty
    };
    engine::Engine e;
    for (const Case& c : adds) {
        e.prefs().setInt("Coins", c.balance);
        EXPECT_EQ(GameData::AddCoins(c.amount), c.after) << c.balance << " + " << c.amount;
        EXPECT_EQ(GameData::GetCoins(), c.after);
    }
    struct Spend {
        int balance, price;
        bool paid;
        int after;
    } spends[] = {
        {5000, 5000, true, 0},  {4999, 5000, false, 4999}, {INT_MAX, INT_MAX, true, 0},
        {INT_MAX, 4500000, true, INT_MAX - 4500000},        {0, 0, true, 0},
        {10, -5, false, 10},    {INT_MAX, INT_MIN, false, INT_MAX}, {-3940, 200, false, -3940},
    };
    for (const Spend& s : spends) {
        e.prefs().setInt("Coins", s.balance);
        EXPECT_EQ(GameData::CanAfford(s.price), s.paid) << s.balance << " for " << s.price;
        EXPECT_EQ(GameData::SpendCoins(s.price), s.paid) << s.balance << " for " << s.price;
        EXPECT_EQ(GameData::GetCoins(), s.after);
    }
}

// Each source and sink of coins in its scene. `amount` is what a source pays, or minus the price
// a sink charges; `go` makes the game pay or charge it the way the player would get it.
struct CoinsInScenes : ::testing::Test {
    engine::Engine e;
    std::string oldRoot = engine::SceneIO::assetRoot();
    game::JAllCalls* calls = nullptr;

    void SetUp() override { engine::SceneIO::setAssetRoot(ZV_ASSET_DIR); }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }

    void load(const std::string& scene, int balance) {
        // A fresh player each time: no credit paid, no vehicle bought yet.
        e.prefs().deleteAll();
        e.prefs().setInt("Coins", balance);
        ASSERT_TRUE(e.loadSceneNow(scene)) << scene;
        // The services facade lives on the splash scene's service object, which these scenes lack.
        engine::GameObject* s = e.createObject("Services");
        s->survivesSceneLoads = false;
        calls = s->addComponent<game::JAllCalls>();
        for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
    }
    // The coin counter the scene shows, or null when it has none.
    const std::string* counter(const std::string& scene) const {
        engine::Text* t = nullptr;
        if (scene == "Menu" && game::Menu::instance) t = game::Menu::instance->coinsTxt.get();
        if (scene == "MenuZevrando" && game::MenuZevrando::instance) t = game::MenuZevrando::instance->CoinText.get();
        if (scene == "InGame" && game::GameManager::instance) t = game::GameManager::instance->CoinText.get();
        return t ? &t->text : nullptr;
    }
    void comeBack(const std::string& pending, bool panel) {
        const float away = engine::Time::time() - 30;
        if (panel) {
            game::JFreeCredit* f = game::JFreeCredit::instance.get();
            ASSERT_NE(f, nullptr);
            f->freeCreditType = pending;
            f->nativeOutTime = away;
            f->OnApplicationFocus(true);
        } else {
            calls->freeCreditType = pending;
            calls->nativeOutTime = away;
            calls->OnApplicationFocus(true);
        }
    }
    game::GameManager* gm() const { return game::GameManager::instance.get(); }
};

TEST_F(CoinsInScenes, EverySourceAndSinkAtBothLimits) {
    using Go = std::function<void(CoinsInScenes&)>;
    struct Row {
        const char* what;
        const char* scene;
        int amount;
        Go go;
    } rows[] = {
        {"coin pickup", "InGame", 10,
         [](CoinsInScenes& t) {
             auto* coin = t.e.createObject("Coin")->addComponent<game::DollarHandler>();
             engine::GameObject* body = t.e.createObject("colBody");
             body->tag = "Player";
             coin->OnTriggerEnter(*body->addComponent<engine::BoxCollider>());
         }},
        {"daily reward, car menu", "Menu", 100,
         [](CoinsInScenes& t) { t.e.findObjectOfType<game::DailyReward>(true)->OnClaimReward(100); }},
        {"daily reward, bike menu", "MenuZevrando", 300,
         [](CoinsInScenes& t) { t.e.findObjectOfType<game::DailyReward>(true)->OnClaimReward(300); }},
        {"sign-in credit", "SignInPage", 250,
         [](CoinsInScenes&) { game::SignInPage::instance->OnCallBackSignWithGoogle(); }},
        {"group share", "Menu", 1000, [](CoinsInScenes& t) { t.comeBack("WhatsAppGroup", false); }},
        {"normal share", "Menu", 200, [](CoinsInScenes& t) { t.comeBack("WhatsAppNormal", false); }},
        {"channel credit, level selection and shop", "Menu", 1000, [](CoinsInScenes& t) { t.comeBack("YouTube", false); }},
        {"channel credit, free-credit panel", "Menu", 1000, [](CoinsInScenes& t) { t.comeBack("YouTubeBy", true); }},
        {"channel video, free-credit panel", "Menu", 50, [](CoinsInScenes& t) { t.comeBack("YouTubeVideo", true); }},
        {"shop coin video", "Menu", 500,
         [](CoinsInScenes&) {
             game::Menu::instance->rewardFor = "Coins";
             game::Menu::instance->OnCallBackVideo();
         }},
        {"failed-reward video", "InGame", 500,
         [](CoinsInScenes& t) {
             t.gm()->rewardFor = "Coins";
             t.gm()->OnCallBackVideo();
         }},
        {"minutes reward video", "InGame", 500,
         [](CoinsInScenes& t) {
             t.gm()->rewardFor = "XCoins";
             t.gm()->OnCallBackVideo();
         }},
        {"minutes reward claim", "InGame", 250,
         [](CoinsInScenes& t) {
             t.gm()->OnLevelCompleted();
             GameData::startTime = -1000;  // the last offer was long ago
             t.gm()->OnPlayCom();
             t.gm()->OnClaim10Min();
         }},
        {"car bought", "Menu", -5000,
         [](CoinsInScenes&) {
             GameData::SetCarMode(3);
             game::Menu::instance->indexBike = 2;
             ASSERT_EQ(game::Menu::instance->GetPrice(), 5000);
             game::Menu::instance->BuyCarusingCoins();
         }},
        {"bike bought", "MenuZevrando", -5000,
         [](CoinsInScenes&) {
             game::MenuZevrando* z = game::MenuZevrando::instance.get();
             z->bikeIndex = 2;
             ASSERT_EQ(z->bikePrices.at(2), 5000);
             z->BuyBike();
         }},
        {"continue", "InGame", -200,
         [](CoinsInScenes& t) {
             t.gm()->isPageThere = true;
             t.gm()->OnSaveMe();
             t.gm()->OnUseCoinsToContinue();
         }},
    };
    for (const Row& r : rows) {
        // A source from the top of the range and from nothing; a sink from the top, from exactly
        // its price and from one coin short of it.
        struct Start {
            long long balance, after;
        };
        std::vector<Start> starts;
        if (r.amount > 0) starts = {{INT_MAX - 3, INT_MAX}, {INT_MAX, INT_MAX}, {0, r.amount}};
        else starts = {{INT_MAX, INT_MAX + static_cast<long long>(r.amount)}, {-r.amount, 0}, {-r.amount - 1, -r.amount - 1}};
        for (const Start& s : starts) {
            SCOPED_TRACE(std::string(r.what) + " from " + std::to_string(s.balance));
            load(r.scene, static_cast<int>(s.balance));
            if (HasFatalFailure()) return;
            r.go(*this);
            EXPECT_EQ(GameData::GetCoins(), s.after);
            if (const std::string* shown = counter(r.scene)) {
                EXPECT_EQ(*shown, std::to_string(s.after)) << "the counter on screen";
            }
        }
    }
}

}  // namespace
