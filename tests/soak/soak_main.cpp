// zevrando-soak: the seeded monkey over the whole game, headless (see monkey.h).
//   zevrando-soak [--seed N] [--minutes M | --hours H] [--data-dir DIR] [--assets DIR] [--coins N]
//                 [--verbose] [--read-only-half-way]
// Prints what was played and the coin ledger. Exit status 0: no fault found; 1: the ledger found
// one; 2: a bad command line; 77: skipped (the store cannot be made read-only here). A crash or a
// sanitizer report ends the process on its own.
// Depends on monkey.h, tests/support/immutable.h.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/soak/data_dir.h"
#include "tests/soak/monkey.h"
#include "tests/support/immutable.h"

namespace {

bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && out > 0 && out < 1e6;
}

int usage(const std::string& why) {
    if (!why.empty()) std::cerr << "zevrando-soak: " << why << "\n";
    std::cerr << "usage: zevrando-soak [--seed N] [--minutes M | --hours H] [--data-dir DIR] [--assets DIR] [--coins N]\n"
                 "                     [--verbose] [--read-only-half-way]\n"
                 "  --seed N       seed of the monkey and of the game (default 1)\n"
                 "  --minutes M    game time to play, in all runs of the game together (default 5)\n"
                 "  --hours H      the same in hours\n"
                 "  --data-dir DIR the stored progress: a new or empty folder, or one an earlier soak made,\n"
                 "                 which is emptied first (default: the soak's own folder under the temp dir)\n"
                 "  --assets DIR   the asset folder (default: the build's)\n"
                 "  --coins N      the coin balance the first run starts with (0 to 2147483647)\n"
                 "  --verbose      print every action\n"
                 "  --read-only-half-way  make the store's files immutable half-way through\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    soak::MonkeyOptions o;
    o.gameSeconds = 300;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        double v = 0;
        bool hasValue = i + 1 < argc;
        if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--seed" && hasValue && number(argv[i + 1], v) && v == static_cast<double>(static_cast<unsigned>(v))) {
            o.seed = static_cast<std::uint32_t>(v);
            ++i;
        } else if (a == "--minutes" && hasValue && number(argv[i + 1], v)) {
            o.gameSeconds = v * 60;
            ++i;
        } else if (a == "--hours" && hasValue && number(argv[i + 1], v)) {
            o.gameSeconds = v * 3600;
            ++i;
        } else if (a == "--data-dir" && hasValue) {
            o.dataDir = argv[++i];
        } else if (a == "--assets" && hasValue) {
            o.assets = argv[++i];
        } else if (a == "--coins" && hasValue) {
            char* end = nullptr;
            const long long n = std::strtoll(argv[i + 1], &end, 10);
            if (!end || *end != '\0' || end == argv[i + 1] || n < 0 || n > 2147483647)
                return usage(std::string("--coins needs a whole number from 0 to 2147483647, got \"") + argv[i + 1] + "\"");
            o.startCoins = n;
            ++i;
        } else if (a == "--read-only-half-way") {
            o.readOnlyHalfWay = true;
        } else if (a == "--help") {
            return usage("");
        } else {
            return usage("unknown or incomplete option \"" + a + "\"");
        }
    }
    std::error_code ec;
    if (o.dataDir.empty())
        o.dataDir = (std::filesystem::temp_directory_path(ec) / ("zevrando-soak-data-" + std::to_string(o.seed))).string();
    // Flags left by a read-only soak that was stopped, only in a folder the soak made.
    if (std::filesystem::exists(std::filesystem::path(o.dataDir) / soak::kDataDirMarker, ec))
        testsupport::setFolderImmutable(o.dataDir, false);
    if (std::string why; !soak::prepareDataDir(o.dataDir, why)) {
        std::cerr << "zevrando-soak: " << why << "\n";
        return 2;
    }
    soak::Monkey monkey(o, std::cout);
    return monkey.run();
}
