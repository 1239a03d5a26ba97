// The rides the level suites go through: every level with each class's first vehicle.
#pragma once
#include <ostream>
#include <utility>
#include <vector>

namespace levelrides {

struct Ride {
    int level;
    int carMode;  // 1 rally, 2 retro, 3 bike
    const char* name;
};

inline void PrintTo(const Ride& r, std::ostream* os) { *os << "level " << r.level << " on " << r.name; }

inline std::vector<Ride> allRides() {
    std::vector<Ride> out;
    for (int n = 1; n <= 22; ++n)
        for (auto [mode, name] : {std::pair{3, "bike_1"}, std::pair{1, "rally_1"}, std::pair{2, "retro_1"}})
            out.push_back({n, mode, name});
    return out;
}

}  // namespace levelrides
