// The coin ledger itself: it must pass what the rules pay with their evidence and flag every
// change without it, or with the wrong amount, and a balance moved behind its back.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/play/dollar_handler.h"
#include "game/progress/game_data.h"
#include "kits/ads/ad_kit.h"
#include "tests/soak/coin_ledger.h"

using game::GameData;
using soak::Action;
using soak::CoinLedger;

namespace {

// GameData reads and writes the balance through the engine's prefs, so the engine is declared
// before the ledger. The 10000 coins are stored before beginRun, which makes them the starting
// balance and not an unexplained change.
struct Ledger : ::testing::Test {
    engine::Engine e;
    CoinLedger ledger;
    void SetUp() override {
        e.prefs().setInt("Coins", 10000);
        ledger.beginRun("test");
    }
    std::string report() const {
        std::ostringstream s;
        ledger.report(s);
        return s.str();
    }
    // Changes the balance the way the game does, through SetCoins. The action is attached only for
    // the length of that call, so it cannot serve as evidence for the next change.
    void add(int amount, const Action* during = nullptr) {
        ledger.setAction(during);
        GameData::SetCoins(GameData::GetCoins() + amount);
        ledger.setAction(nullptr);
    }
    // Builds the same kind of Action the monkey passes when it clicks a button, with a single
    // operation.
    static Action tap(const char* op, const char* arg = "", int price = -1) {
        Action a;
        a.kind = "tap";
        a.ops.emplace_back(op, arg);
        a.price = price;
        return a;
    }
};

// Each piece of evidence is put in place just before the change it explains, so the order of the
// lines matters. The purchase is checked against the action's price, the day's claim against the
// operation's argument.
TEST_F(Ledger, PassesEachCauseWithItsEvidence) {
    auto* coin = e.createObject("Coin")->addComponent<game::DollarHandler>();
    coin->isCollected = true;
    add(10);
    Action claim = tap("OnClaim10Min"), pay = tap("OnUseCoinsToContinue"), buy = tap("BuyCarusingCoins", "", 5000),
           day = tap("OnClaimReward", "300");
    add(250, &claim);
    add(-200, &pay);
    add(-5000, &buy);
    add(300, &day);
    ledger.adEnded("video rewardedVideo");
    add(500);
    // True stands for the app getting its focus back in this frame, which is what explains the
    // 1000 coins.
    ledger.beforeFrame(true);
    add(1000);
    ledger.afterFrame();
    e.prefs().setString("IsSignInGoogleCreditGet", "true");
    add(250);
    ledger.afterFrame();
    EXPECT_TRUE(ledger.ok()) << report();
    EXPECT_EQ(ledger.changes(), 8u);
    EXPECT_NE(report().find("coin pickup: 1 x +10"), std::string::npos) << report();
}

TEST_F(Ledger, FlagsChangesWithoutTheirCause) {
    struct Case {
        const char* what;
        int amount;
        Action action;
    } cases[] = {
        {"a coin without a collected pickup", 10, {}},
        {"the minutes reward's amount without its button", 250, {}},
        {"the claim paying the wrong amount", 500, tap("OnClaim10Min")},
        {"a purchase at another price", -4999, tap("BuyCarusingCoins", "", 5000)},
        {"a day's claim with another amount", 200, tap("OnClaimReward", "300")},
        {"a video's amount with no video", 500, {}},
        {"a credit while the app keeps its focus", 1000, {}},
        {"an amount no rule pays", 123, tap("OnPlayCom")},
    };
    for (const Case& c : cases) {
        CoinLedger fresh;
        fresh.beginRun(c.what);
        // An empty kind marks a case without any action, which reaches the ledger as null.
        fresh.setAction(c.action.kind.empty() ? nullptr : &c.action);
        GameData::SetCoins(GameData::GetCoins() + c.amount);
        fresh.setAction(nullptr);
        EXPECT_FALSE(fresh.ok()) << c.what;
    }
}

// A pickup of 10 on 2147483640 would give 2147483650, three above the largest int. Only the limit
// itself passes, a gain of 7; wrapping gives -2147483646, and stopping at 2147483646 gains just 6.
TEST_F(Ledger, ACreditAtTheLimitPaysUpToItAndNoFurther) {
    struct Case {
        const char* what;
        long long to;  // the balance the pickup leaves
        bool ok;
    } cases[] = {
        {"saturated at the limit", 2147483647, true},
        {"wrapped past the limit", -2147483646, false},
        {"stopped short of the limit", 2147483646, false},
    };
    for (const Case& c : cases) {
        e.prefs().setInt("Coins", 2147483640);
        CoinLedger fresh;
        fresh.beginRun(c.what);
        auto* coin = e.createObject("Coin")->addComponent<game::DollarHandler>();
        coin->isCollected = true;
        GameData::SetCoins(static_cast<int>(c.to));
        EXPECT_EQ(fresh.ok(), c.ok) << c.what;
    }
}

// The amount is one a rewarded video may pay, so the kind of ad alone must decide.
TEST_F(Ledger, AnInterstitialIsNoVideoReward) {
    ledger.adEnded("google interstitial");
    add(500);
    EXPECT_FALSE(ledger.ok());
}

TEST_F(Ledger, AVideoPaysOnlyMomentsAfterItClosed) {
    ledger.adEnded("reward rewarded");
    for (int i = 0; i < 3; ++i) e.frame(1.0);
    add(500);
    EXPECT_FALSE(ledger.ok()) << "three seconds after the video closed";
}

// Writing the pref directly bypasses SetCoins, so the ledger can notice only when afterFrame
// compares balances.
TEST_F(Ledger, FlagsABalanceMovedBehindItsBack) {
    e.prefs().setInt("Coins", 5000);
    ledger.afterFrame();
    EXPECT_FALSE(ledger.ok());
    EXPECT_NE(report().find("without a coin change being made"), std::string::npos) << report();
}

// The arguments are the car mode and the car's index, as actionFor passes them. The same index
// costs 5000 in mode 3 and 3500 in mode 2; -1 differs from the price 0.
TEST(CarMenuPrices, FollowThePriceTable) {
    EXPECT_EQ(soak::carMenuPrice(3, 1), 0);
    EXPECT_EQ(soak::carMenuPrice(3, 2), 5000);
    EXPECT_EQ(soak::carMenuPrice(2, 2), 3500);
    EXPECT_EQ(soak::carMenuPrice(1, 3), 8000);
    EXPECT_EQ(soak::carMenuPrice(1, 14), 4500000);
    EXPECT_EQ(soak::carMenuPrice(2, 20), 500000);
    EXPECT_EQ(soak::carMenuPrice(1, 26), -1);
}

}  // namespace
