// The soak's coin ledger: every change of the coin balance (heard through GameData's coin
// observer) must be one of the amounts the game's rules pay or charge, and each must come with
// the evidence of its cause at that moment:
//   coin pickup        +10    a coin pickup of the level has just been collected
//   minutes reward     +250   the minutes reward's claim button is being pressed
//   sign-in credit     +250   the sign-in credit flag has just been set
//   rewarded video     +500   a rewarded video is on screen or ended moments ago
//   continue           -200   the continue offer's coin button is being pressed
//   vehicle bought     -price the buy button is being pressed; the price of the shown vehicle
//                             (car menu: the price table by class and number; bike menu: the
//                             price the scene gives the bike)
//   daily reward       +N     a day's claim button is being pressed; N is the button's amount
//   free credit        +1000, +200, +50   the app has just come back into focus (share,
//                             channel subscription, channel video)
// The balance saturates at 0 and 2,147,483,647: a credit may pay less than its amount, but only as
// much as reaches the limit. A change with no such cause, or a balance that moved without a
// change being heard, is a fault.
// Depends on engine/core, kits/ads (the ad on screen), game/progress/game_data.h,
// game/play/dollar_handler.h.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace soak {

// What the monkey is doing while its action runs (the operations a pressed button runs, with
// their arguments), and what it expects a purchase to cost.
struct Action {
    std::string kind;  // "tap", "key", "focus", "ad", "clock", "drive", ...
    std::vector<std::pair<std::string, std::string>> ops;
    int price = -1;  // the shown vehicle's price when the button buys it
    bool runs(const std::string& op) const;
    std::string argOf(const std::string& op) const;
    std::string text() const;
};

class CoinLedger {
public:
    CoinLedger();
    ~CoinLedger();
    CoinLedger(const CoinLedger&) = delete;
    CoinLedger& operator=(const CoinLedger&) = delete;

    // A new run of the game: the balance as stored when it starts.
    void beginRun(const std::string& runLabel);
    // The monkey's action, for the span of the call that performs it (null after it).
    void setAction(const Action* action) { action_ = action; }
    // Called before every frame, with whether focus comes back in it.
    void beforeFrame(bool focusReturns);
    // After every frame: the stored balance must be the one the heard changes add up to.
    void afterFrame();
    // A full-screen ad was ended by the monkey ("network kind").
    void adEnded(const std::string& what);

    bool ok() const { return problems_.empty(); }
    std::size_t changes() const { return changes_; }
    void report(std::ostream& out) const;

private:
    void heard(int before, int after);
    std::string causeOf(int before, int after, std::string& evidence);
    bool newlyCollectedCoin();
    void seeCollectedCoins();
    void problem(const std::string& text);

    const Action* action_ = nullptr;
    std::string run_;
    bool focusReturns_ = false;
    bool signInFlagBefore_ = false;
    std::vector<engine::Ref<engine::Component>> seenCoins_;
    int unpaidPickups_ = 0;
    std::string lastAd_;
    double lastAdEnd_ = -1e9;
    std::int64_t tracked_ = 0;
    std::int64_t credited_ = 0, debited_ = 0;
    std::size_t changes_ = 0;
    std::map<std::string, std::map<std::int64_t, int>> byCause_;  // cause -> amount -> times
    std::vector<std::string> problems_;
    std::vector<std::string> recent_;  // the last changes, for the report of a fault
};

// Price of vehicle `number` of a vehicle class in the car menu (1 rally, 2 retro, 3 bikes).
int carMenuPrice(int vehicleClass, int number);

}  // namespace soak
