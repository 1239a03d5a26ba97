// The level controller's tables and formulas: time per level, the countdown text, the run score and
// its clamps, the achievements of a completion, the lucky-box shuffle, the star images lit and the
// choice of a list entry for a stored number.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>

#include "game/play/game_manager.h"

using game::GameManager;

namespace {

// The table is keyed by the stored number as it is, not by the level that ends up being played.
// Numbers outside the list therefore still have a time: 0 gives 145 s, while -1, 22 and both int
// limits give 340 s.
TEST(InGameRules, TimePerLevelFollowsTheRawStoredLevel) {
    struct Case {
        int raw;
        float seconds;
    } cases[] = {{0, 145},  {1, 180},  {2, 180},  {3, 180},  {4, 240},  {5, 220},  {6, 220},  {7, 220},
                 {8, 200},  {9, 280},  {10, 360}, {11, 280}, {12, 280}, {13, 280}, {14, 280}, {15, 280},
                 {16, 300}, {17, 300}, {18, 300}, {19, 300}, {20, 300}, {21, 340}, {22, 340}, {-1, 340},
                 {INT_MIN, 340}, {INT_MAX, 340}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::LevelSeconds(c.raw), c.seconds) << "level " << c.raw;
}

// Fractions are cut off, not rounded: 125.7 becomes 125 s and shows 2:05, and 59.999 stays at
// 0:59. Minutes are not padded and may take two digits, as in 10:00.
TEST(InGameRules, CountdownShowsWholeMinutesAndTwoDigitSeconds) {
    struct Case {
        float left;
        const char* shown;
    } cases[] = {{125.7f, "2:05"}, {9.99f, "0:09"}, {60.0f, "1:00"}, {59.999f, "0:59"},
                 {0.4f, "0:00"},   {360.0f, "6:00"}, {145.0f, "2:25"}, {600.5f, "10:00"}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::TimerDisplay(c.left), c.shown) << c.left;
}

// Seconds are cut to whole ones before the multiplication, so 95.8 s with 3 stars gives 95 * 3 *
// 20 = 5700. A negative time scores 0, and a product too large for an int stops at INT_MAX.
TEST(InGameRules, ScoreIsWholeSecondsTimesStarsTimesTwenty) {
    struct Case {
        double seconds;
        int stars, score;
    } cases[] = {{95.8, 3, 5700}, {95.8, 2, 3800}, {0.99, 3, 0},  {1.0, 3, 60}, {-4.0, 3, 0},
                 {200.0, 0, 0},   {180.2, 5, 18000}, {1e12, 3, INT_MAX}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::RunScore(c.seconds, c.stars), c.score) << c.seconds;
    // The sum is formed in 64 bits by the caller; added as plain ints it would overflow before the
    // clamp could see it.
    EXPECT_EQ(GameManager::ClampedTotal(static_cast<std::int64_t>(INT_MAX) + 5700), INT_MAX);
    EXPECT_EQ(GameManager::ClampedTotal(static_cast<std::int64_t>(INT_MIN) - 1), INT_MIN);
    EXPECT_EQ(GameManager::ClampedTotal(-250), -250) << "a negative stored total is kept as it is";
}

// The lists are compared as vectors, so order counts: level 15 with vehicle3 set must give 3 and
// then 7, not the reverse.
TEST(InGameRules, AchievementsInTheirTestOrder) {
    using V = std::vector<int>;
    struct Case {
        int level;
        bool vehicle3;
        V expected;
    } cases[] = {{1, false, {1}},  {12, false, {2}}, {15, false, {3}}, {10, false, {3}}, {8, false, {4}},
                 {6, false, {5}},  {4, false, {6}},  {15, true, {3, 7}}, {2, true, {7}}, {3, false, {}},
                 {0, false, {}},   {1, true, {1, 7}}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::AchievementsFor(c.level, c.vehicle3), c.expected) << c.level;
}

TEST(InGameRules, LuckyOrderTableAndEveryPlaceEquallyUnlucky) {
    std::map<int, std::array<int, 3>> table = {{1, {1, 2, 3}}, {2, {2, 1, 3}}, {3, {3, 2, 1}},
                                               {4, {3, 1, 2}}, {5, {1, 3, 2}}, {6, {2, 3, 1}}};
    std::set<std::array<int, 3>> distinct;
    int unluckyAt[4] = {0, 0, 0, 0};
    for (auto& [r, order] : table) {
        EXPECT_EQ(GameManager::LuckyOrder(r), order) << "r = " << r;
        distinct.insert(order);
        // An order is indexed by box and holds places, so order[2] is where box 3 lands. Over the
        // six draws that is 3, 3, 1, 2, 2, 1: each place twice.
        ++unluckyAt[order[2]];  // box 3 is the unlucky one
    }
    EXPECT_EQ(distinct.size(), 6u) << "the six draws are the six orders";
    EXPECT_EQ(unluckyAt[1], 2);
    EXPECT_EQ(unluckyAt[2], 2);
    EXPECT_EQ(unluckyAt[3], 2);
}

TEST(InGameRules, StarImagesLitAndListEntriesChosen) {
    struct Stars {
        int count, images, lit;
    } stars[] = {{3, 3, 3}, {2, 3, 2}, {5, 3, 3}, {0, 3, 0}, {-1, 3, 0}, {4, 0, 0}};
    // The count is held between 0 and the number of images: 5 stars on 3 images light 3, and -1
    // lights none.
    for (const Stars& s : stars) EXPECT_EQ(GameManager::StarsToLight(s.count, s.images), s.lit) << s.count;

    struct Entry {
        int number;
        std::size_t size;
        bool present;
        int played;
    } entries[] = {{3, 23, true, 3}, {22, 23, true, 22}, {23, 23, true, 1}, {0, 23, true, 1},
                   {-5, 23, true, 1}, {4, 23, false, 1}, {1, 1, false, 1}};
    // A number is kept only when it lies from 1 to size - 1 and its entry is present: of 23
    // entries, 22 is kept and 23 falls back to 1. The answer can be 1 even for a list of size 1,
    // so it does not prove that the entry exists.
    for (const Entry& e : entries) EXPECT_EQ(GameManager::EntryOrFirst(e.number, e.size, e.present), e.played) << e.number;
}

}  // namespace
