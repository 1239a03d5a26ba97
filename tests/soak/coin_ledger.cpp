// The coin ledger: causes, evidence and the report.
#include "tests/soak/coin_ledger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "engine/core/engine.h"
#include "engine/time/time.h"
#include "game/play/dollar_handler.h"
#include "game/progress/game_data.h"
#include "kits/ads/ad_kit.h"

namespace soak {

namespace {

constexpr int kCoinPickup = 10;
constexpr int kMinutesReward = 250;
constexpr int kSignInCredit = 250;
constexpr int kVideoReward = 500;
constexpr int kContinuePrice = 200;
constexpr int kFreeCredits[] = {1000, 200, 50};
// A rewarded video's payout may come a little after the player closed it (its network's events
// arrive on a later frame).
constexpr double kVideoGrace = 2.0;

// Leaving out the first letter lets both "Rewarded" and "rewarded" match; an empty name matches
// neither.
bool rewardedKind(const std::string& what) { return what.find("ewarded") != std::string::npos; }

std::string signed_(long long v) { return (v > 0 ? "+" : "") + std::to_string(v); }

}  // namespace

bool Action::runs(const std::string& op) const {
    return std::any_of(ops.begin(), ops.end(), [&](const auto& o) { return o.first == op; });
}

// Gives the argument of the first matching operation; an operation that is absent and one without
// an argument both give an empty string.
std::string Action::argOf(const std::string& op) const {
    for (const auto& o : ops)
        if (o.first == op) return o.second;
    return {};
}

std::string Action::text() const {
    std::string s = kind;
    for (const auto& o : ops) s += " " + o.first + (o.second.empty() ? "" : "(" + o.second + ")");
    return s;
}

// The tables cover numbers 0 to 14, so the range check has to come before the lookup. Any class
// other than 1 or 2 reads the bike table. For example, class 2 number 3 costs 5000, number 15
// costs 500000 in every class, and number 26 gives -1.
int carMenuPrice(int vehicleClass, int number) {
    // Coin prices by vehicle number; 15 to 25 all cost 500000.
    static constexpr int rally[] = {0, 0, 6000, 8000, 120000, 140000, 150000, 200000, 250000, 300000, 320000, 380000,
                                    400000, 420000, 4500000};
    static constexpr int retro[] = {0, 0, 3500, 5000, 120000, 140000, 150000, 200000, 250000, 300000, 320000, 380000,
                                    400000, 420000, 4500000};
    static constexpr int bike[] = {0, 0, 5000, 9000, 120000, 140000, 150000, 200000, 250000, 300000, 320000, 380000,
                                   400000, 420000, 4500000};
    const int* table = vehicleClass == 1 ? rally : vehicleClass == 2 ? retro : bike;
    if (number < 0 || number > 25) return -1;
    return number <= 14 ? table[number] : 500000;
}

// The observer captures this ledger's address, so it must be removed before the ledger goes away,
// as the destructor does. A second ledger alive at the same time would take the observer over from
// the first.
CoinLedger::CoinLedger() {
    game::GameData::coinsObserver = [this](int before, int after) { heard(before, after); };
}

CoinLedger::~CoinLedger() { game::GameData::coinsObserver = nullptr; }

// Resets only what belongs to one run. The totals, causes and problems carry on, so the report
// covers all runs together. The far negative ad time keeps an ad of the previous run from
// explaining a payout in this one.
void CoinLedger::beginRun(const std::string& runLabel) {
    run_ = runLabel;
    tracked_ = game::GameData::GetCoins();
    seenCoins_.clear();
    unpaidPickups_ = 0;
    lastAd_.clear();
    lastAdEnd_ = -1e9;
    signInFlagBefore_ = game::GameData::flag("IsSignInGoogleCreditGet");
}

// The sign-in flag is sampled before the frame so that causeOf can tell a flag set during it from
// one that was already set.
void CoinLedger::beforeFrame(bool focusReturns) {
    focusReturns_ = focusReturns;
    signInFlagBefore_ = game::GameData::flag("IsSignInGoogleCreditGet");
}

void CoinLedger::afterFrame() {
    // Focus counts as evidence for a single frame only.
    focusReturns_ = false;
    const int stored = game::GameData::GetCoins();
    if (stored != tracked_) {
        problem("the balance moved from " + std::to_string(tracked_) + " to " + std::to_string(stored) +
                " without a coin change being made");
        // Adopting the stored balance reports one silent move once instead of again after every
        // later frame.
        tracked_ = stored;
    }
    // A pickup taken with the balance full pays nothing, and must not stand in for a later one.
    if (stored == game::GameData::kMaxCoins) {
        // The scan has to come before the reset: it records these pickups as seen, so a later scan
        // cannot count them again.
        seeCollectedCoins();
        unpaidPickups_ = 0;
    }
    signInFlagBefore_ = game::GameData::flag("IsSignInGoogleCreditGet");
}

void CoinLedger::adEnded(const std::string& what) {
    lastAd_ = what;
    // Taken from the same unscaled clock that causeOf measures the grace period with.
    lastAdEnd_ = engine::Time::unscaledTimeAsDouble();
}

// Two coins may be taken in one physics step: each collected pickup pays for one change.
bool CoinLedger::newlyCollectedCoin() {
    seeCollectedCoins();
    if (unpaidPickups_ <= 0) return false;
    --unpaidPickups_;
    return true;
}

void CoinLedger::seeCollectedCoins() {
    if (engine::Engine* e = engine::Engine::current())
        for (game::DollarHandler* d : e->findObjectsOfType<game::DollarHandler>(true))
            if (d->isCollected && std::none_of(seenCoins_.begin(), seenCoins_.end(), [d](const auto& r) { return r.get() == d; })) {
                seenCoins_.emplace_back(d);
                ++unpaidPickups_;
            }
    // A dead reference (a coin object gone with its scene) matches nothing; let them go.
    std::erase_if(seenCoins_, [](const auto& r) { return !r; });
}

// Tries the causes in turn and returns the first whose amount and evidence both fit, or an empty
// string. Evidence is what separates equal amounts, such as the two credits of 250.
std::string CoinLedger::causeOf(int before, int after, std::string& evidence) {
    const Action* a = action_;
    // The change an amount makes from this balance, saturated as the game saturates it.
    auto pays = [&](int amount) {
        // The sum is made in 64 bits so it cannot overflow before clamping. From a balance of 100,
        // an amount of -200 clamps to 0, so a change from 100 to 0 fits and is noted as "-200
        // saturated at the limit".
        if (game::GameData::ClampCoins(static_cast<std::int64_t>(before) + amount) != after) return false;
        if (static_cast<std::int64_t>(after) - before != amount) evidence = signed_(amount) + " saturated at the limit";
        return true;
    };
    // The amount is tested first because newlyCollectedCoin uses up a pickup; a change of another
    // size must leave it for its own +10.
    if (pays(kCoinPickup) && newlyCollectedCoin()) return "coin pickup";
    if (pays(kMinutesReward) && a && a->runs("OnClaim10Min")) return "minutes reward";
    if (pays(kSignInCredit) && !signInFlagBefore_ && game::GameData::flag("IsSignInGoogleCreditGet"))
        return "sign-in credit";
    if (pays(kVideoReward)) {
        const std::string up = kits::AdKit::fullScreenShowing();
        const double now = engine::Time::unscaledTimeAsDouble();
        if (rewardedKind(up)) {
            evidence += (evidence.empty() ? "" : ", ") + up + " on screen";
            return "rewarded video";
        }
        if (rewardedKind(lastAd_) && now - lastAdEnd_ <= kVideoGrace) {
            evidence += (evidence.empty() ? "" : ", ") + lastAd_ + " just closed";
            return "rewarded video";
        }
    }
    // A +500 that fitted by saturation but had no video behind it may have left its note here.
    evidence.clear();
    if (pays(-kContinuePrice) && a && a->runs("OnUseCoinsToContinue")) return "continue";
    // The price must match exactly, with no allowance for saturation, and the default price of -1
    // never counts as a purchase.
    if (a && (a->runs("BuyCarusingCoins") || a->runs("BuyBike")) && a->price > 0 && static_cast<std::int64_t>(after) - before == -a->price) {
        evidence = "price " + std::to_string(a->price);
        return "vehicle bought";
    }
    if (a && a->runs("OnClaimReward")) {
        // Text that is not a number gives 0, which the next check rejects.
        const int day = std::atoi(a->argOf("OnClaimReward").c_str());
        if (day > 0 && pays(day)) return "daily reward";
    }
    // Near the upper limit several amounts can fit; the first, +1000, is then the one named in the
    // evidence.
    if (focusReturns_ && std::any_of(std::begin(kFreeCredits), std::end(kFreeCredits), pays)) return "free credit";
    evidence.clear();
    return {};
}

// Runs inside the coin change itself, so the action, the ad on screen and the flags are still
// those of that moment.
void CoinLedger::heard(int before, int after) {
    ++changes_;
    // A wrapped balance would overflow an int difference.
    const std::int64_t delta = static_cast<std::int64_t>(after) - before;
    std::string evidence;
    std::string cause = causeOf(before, after, evidence);
    char line[256];
    std::snprintf(line, sizeof line, "%s frame %lld: %d -> %d (%s) %s%s%s", run_.c_str(),
                  static_cast<long long>(engine::Time::frameCount()), before, after, signed_(delta).c_str(),
                  cause.empty() ? "NO CAUSE" : cause.c_str(), evidence.empty() ? "" : ", ", evidence.c_str());
    recent_.push_back(std::string(line) + (action_ ? " [during " + action_->text() + "]" : ""));
    if (recent_.size() > 12) recent_.erase(recent_.begin());
    if (before != tracked_)
        problem("a change starts from " + std::to_string(before) + " while the ledger holds " + std::to_string(tracked_));
    // Follows the change even after a mismatch, so one fault does not make every later change look
    // wrong.
    tracked_ = after;
    if (cause.empty()) {
        problem(std::string("untraced coin change: ") + line + (action_ ? " during " + action_->text() : ""));
        return;
    }
    // Only traced changes reach the causes and sums, while the count of changes includes untraced
    // ones too.
    ++byCause_[cause][delta];
    if (delta > 0) credited_ += delta;
    else debited_ -= delta;
}

void CoinLedger::problem(const std::string& text) {
    // The cap bounds the report in a long soak; ok() stays false all the same, since entries are
    // never removed.
    if (problems_.size() < 50) problems_.push_back(text);
}

void CoinLedger::report(std::ostream& out) const {
    out << "ledger: " << changes_ << " coin changes, +" << credited_ << " / -" << debited_ << "\n";
    for (const auto& [cause, amounts] : byCause_) {
        out << "  " << cause << ":";
        for (const auto& [amount, times] : amounts) out << " " << times << " x " << signed_(amount);
        out << "\n";
    }
    if (problems_.empty()) {
        out << "ledger: every change traced to its cause\n";
        return;
    }
    out << "ledger: " << problems_.size() << " problem(s)\n";
    for (const std::string& p : problems_) out << "  LEDGER " << p << "\n";
    out << "  the last changes heard:\n";
    for (const std::string& r : recent_) out << "    " << r << "\n";
}

}  // namespace soak
