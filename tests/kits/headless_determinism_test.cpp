// Two headless runs of the same scenario script, in separate processes, end bit-identical: the
// script's `physics digest` journal line (a hash of every rigid body's exact pose and velocity
// bits) must be the same both times. The kit tests are built with the game program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/temp_dir.h"

namespace {

std::string runScript(const std::string& program, const std::string& script, const std::string& assets) {
    zvtest::TempDir dir("zv_kits_det");
    if (dir.path().empty()) return "no temp dir";
    std::string cmd = "'" + program + "' --headless --verbose --seed 3 --data-dir '" + dir.path() + "' --assets '" +
                      assets + "' --script '" + script + "' 2>&1";
    std::string digest, all;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[4096];
        while (fgets(line, sizeof line, p)) {
            std::string l(line);
            all += l;
            if (l.find("physics digest ") != std::string::npos) digest += l;
        }
        pclose(p);
    }
    return digest.empty() ? "no digest in: " + all.substr(0, 400) : digest;
}

}  // namespace

TEST(HeadlessDeterminism, SameScriptTwiceEndsBitIdentical) {
    std::string program = std::string(ZV_BINARY_DIR) + "/zevrando";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    std::string assets = std::string(ZV_SOURCE_DIR) + "/tests/kits/assets";
    for (const char* name : {"car_drive", "bike_ride"}) {
        std::string script = std::string(ZV_SOURCE_DIR) + "/tests/scenarios/kits/" + name + ".scn";
        std::string a = runScript(program, script, assets);
        std::string b = runScript(program, script, assets);
        SCOPED_TRACE(name);
        ASSERT_NE(a.find("physics digest "), std::string::npos) << a;
        EXPECT_EQ(a, b);
    }
}

// A level reloaded in the same run (a retry) replays exactly: a fresh physics world per scene.
TEST(HeadlessDeterminism, ReloadedSceneReplaysExactly) {
    std::string program = std::string(ZV_BINARY_DIR) + "/zevrando";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    std::string out = runScript(program, std::string(ZV_SOURCE_DIR) + "/tests/scenarios/kits/reload_replay.scn",
                                std::string(ZV_SOURCE_DIR) + "/tests/kits/assets");
    std::size_t first = out.find("physics digest ");
    ASSERT_NE(first, std::string::npos) << out;
    std::size_t end1 = out.find('\n', first);
    std::size_t second = out.find("physics digest ", end1);
    ASSERT_NE(second, std::string::npos) << out;
    std::size_t end2 = out.find('\n', second);
    EXPECT_EQ(out.substr(first, end1 - first), out.substr(second, end2 - second));
}
