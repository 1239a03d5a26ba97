// The soak's data folder: it empties only a folder it made itself and refuses any other that
// holds something, touching nothing there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/soak/data_dir.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct DataDir : ::testing::Test {
    zvtest::TempDir dir{"zv-soak-dir"};
    const fs::path base = dir.path();
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    static bool prepare(const fs::path& p, std::string* why = nullptr) {
        std::string error;
        bool ok = soak::prepareDataDir(p.string(), error);
        EXPECT_EQ(ok, error.empty()) << error;
        if (why) *why = error;
        return ok;
    }
};

TEST_F(DataDir, MakesOrTakesAnEmptyFolderAndEmptiesOnlyItsOwn) {
    const fs::path fresh = base / "new" / "deeper";
    ASSERT_TRUE(prepare(fresh));
    EXPECT_TRUE(fs::exists(fresh / soak::kDataDirMarker));
    // A run's leftovers go before the next run; the folder stays the soak's.
    write(fresh / "prefs.sqlite", "x");
    write(fresh / "sub" / "f", "x");
    ASSERT_TRUE(prepare(fresh));
    EXPECT_FALSE(fs::exists(fresh / "prefs.sqlite"));
    EXPECT_FALSE(fs::exists(fresh / "sub"));
    EXPECT_TRUE(fs::exists(fresh / soak::kDataDirMarker));

    const fs::path empty = base / "empty";
    fs::create_directories(empty);
    ASSERT_TRUE(prepare(empty));
    EXPECT_TRUE(fs::exists(empty / soak::kDataDirMarker));
}

TEST_F(DataDir, RefusesAFolderWithFilesItDidNotMakeAndTouchesNothing) {
    const fs::path home = base / "home";
    write(home / "thesis.txt", "years of work");
    write(home / "photos" / "a.jpg", "x");
    std::string why;
    EXPECT_FALSE(prepare(home, &why));
    EXPECT_NE(why.find("holds files the soak did not make"), std::string::npos) << why;
    EXPECT_TRUE(fs::exists(home / "thesis.txt"));
    EXPECT_TRUE(fs::exists(home / "photos" / "a.jpg"));
    EXPECT_FALSE(fs::exists(home / soak::kDataDirMarker));

    const fs::path file = base / "a-file";
    write(file, "x");
    EXPECT_FALSE(prepare(file, &why));
    EXPECT_NE(why.find("is not a folder"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_regular_file(file));
    // A link to someone's folder is not a folder the soak made.
    fs::create_directory_symlink(home, base / "link");
    EXPECT_FALSE(prepare(base / "link", &why));
    EXPECT_TRUE(fs::exists(home / "thesis.txt"));
}

}  // namespace
