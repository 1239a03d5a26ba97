// The soak's monkey: plays the whole game headless for a stretch of game time with random input,
// seeded, the way an impatient player would: taps live buttons it can reach (now and then any
// live one), holds the pedals and arrows, turns the wheel and tilts in a level, presses keys
// (the back key most), leaves and re-enters the app, moves the device clock, closes or skips the
// full-screen ads and changes what the ad networks have to give, lets the autopilot ride now and
// then, and closes and restarts the game every few minutes on the same data folder (the bike
// menu in every third run). The coin ledger checks every coin change on the way.
// Depends on app/scenario_runner.h (the game's start-up), engine, kits/ads, kits/vehicle, the
// game's play and front-end headers, coin_ledger.h.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/soak/coin_ledger.h"

namespace soak {

struct MonkeyOptions {
    std::uint32_t seed = 1;
    double gameSeconds = 300;  // in all runs together
    std::string dataDir;
    std::string assets;        // empty: the build's asset folder
    bool verbose = false;      // print every action
    long long startCoins = -1; // 0 or more: the balance stored before the first run starts
    // The store's files become immutable half-way (root included), so the rest is played on a
    // store that cannot be written: the values live in memory, a restart shows what was saved.
    bool readOnlyHalfWay = false;
};

class Monkey {
public:
    Monkey(MonkeyOptions options, std::ostream& out);
    // Plays until the game time is used up. 0: no fault found; 1: the ledger found one;
    // 77: the store could not be made read-only here.
    int run();

private:
    struct Run;
    void playRun(int index, double seconds);
    void act(Run& r);
    void tapButton(Run& r);
    void drive(Run& r);
    void pressKey(Run& r);
    void leaveApp(Run& r);
    void moveClock(Run& r);
    void handleAds(Run& r);
    void toggleAutopilot(Run& r);
    void makeStoreReadOnly(Run& r);
    void checkReadOnlyStore(Run& r);
    double uniform(double lo, double hi);
    int pick(int n);
    bool chance(double p);
    void count(const std::string& what) { ++actions_[what]; }

    MonkeyOptions options_;
    std::ostream& out_;
    std::mt19937 rng_;
    CoinLedger ledger_;
    double played_ = 0;
    long long frames_ = 0;
    std::map<std::string, int> actions_;
    std::map<std::string, int> scenes_;
    std::map<std::string, int> taps_;
    int levelsFinished_ = 0;
    bool storeReadOnly_ = false;
    int coinsWhenReadOnly_ = 0;
    std::string readOnlyRefused_;  // why the store could not be made read-only
    std::vector<std::string> storeProblems_;
};

}  // namespace soak
