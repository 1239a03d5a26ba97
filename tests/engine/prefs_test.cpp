// Tests of the persistent key-value store: kind rules, persistence, hostile texts, damaged files,
// failing commits, passing faults made real (limits, a full or read-only file system, a second
// process's lock) and a kill-the-writer crash check.
// Depends on engine/prefs, engine/platform/log, SQLite (to lock and inspect the file from outside),
// POSIX fork/pipe/kill/setrlimit, Linux mount namespaces and tests/support/immutable.h.
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/log.h"
#include "tests/support/immutable.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.path().empty());
        dir_ = (root_ / "data").string();
        logMark_ = engine::Log::lines().size();
    }
    // Flags a fault case that died left behind would keep the folder from being removed.
    void TearDown() override { testsupport::setFolderImmutable(dir_, false); }

    std::string file() const { return (fs::path(dir_) / "prefs.sqlite").string(); }

    // Lines of a level logged since the test started (or since the last call to markLog()).
    std::vector<std::string> logged(engine::LogLevel level) const {
        std::vector<std::string> out;
        const auto& lines = engine::Log::lines();
        for (std::size_t i = logMark_; i < lines.size(); ++i)
            if (lines[i].level == level) out.push_back(lines[i].text);
        return out;
    }
    std::vector<std::string> errors() const { return logged(engine::LogLevel::Error); }
    std::vector<std::string> infos() const { return logged(engine::LogLevel::Info); }
    void markLog() { logMark_ = engine::Log::lines().size(); }

    std::vector<fs::path> damagedFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind("prefs.sqlite.damaged-", 0) == 0 && name.find("-wal") == std::string::npos)
                out.push_back(e.path());
        }
        return out;
    }

    zvtest::TempDir root_{"zv_prefs"};
    std::string dir_;
    std::size_t logMark_ = 0;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool contains(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
    for (const auto& line : lines) {
        bool all = true;
        for (const auto& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

TEST_F(PrefsTest, PrefsKindsDefaultsAndKindRules) {
    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    EXPECT_TRUE(p.isOpen());
    EXPECT_EQ(p.path(), file());
    EXPECT_FALSE(p.dirty());

    // Absent key: the caller's default, no kind.
    EXPECT_EQ(p.getInt("Coins"), 0);
    EXPECT_EQ(p.getInt("Coins", 3), 3);
    EXPECT_EQ(p.getString("ComeFrom"), "");
    EXPECT_EQ(p.getString("ComeFrom", "x"), "x");
    EXPECT_FALSE(p.hasKey("Coins"));

    // An int read as text and a text read as int give the default.
    p.setInt("Coins", 250);
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.getInt("Coins", 7), 250);
    EXPECT_EQ(p.getString("Coins", "none"), "none");
    EXPECT_TRUE(p.hasKey("Coins"));
    EXPECT_TRUE(p.hasInt("Coins"));
    EXPECT_FALSE(p.hasString("Coins"));

    // Writing the other kind replaces the value under that key.
    p.setString("Coins", "true");
    EXPECT_EQ(p.getInt("Coins", -1), -1);
    EXPECT_EQ(p.getString("Coins"), "true");
    EXPECT_FALSE(p.hasInt("Coins"));
    EXPECT_TRUE(p.hasString("Coins"));
    p.setInt("Coins", 5);
    EXPECT_EQ(p.getString("Coins", "gone"), "gone");
    EXPECT_EQ(p.getInt("Coins"), 5);

    // An empty text is a value, not absence; the empty key is a key.
    p.setString("Music", "");
    EXPECT_TRUE(p.hasString("Music"));
    EXPECT_EQ(p.getString("Music", "On"), "");
    p.setInt("", 42);
    EXPECT_EQ(p.getInt(""), 42);

    // 32-bit limits.
    p.setInt("min", INT_MIN);
    p.setInt("max", INT_MAX);
    EXPECT_EQ(p.getInt("min"), INT_MIN);
    EXPECT_EQ(p.getInt("max"), INT_MAX);

    EXPECT_EQ(p.keys(), (std::vector<std::string>{"", "Coins", "Music", "max", "min"}));

    // Deleting an absent key changes nothing; deleting a present one hides it at once.
    p.commit();
    EXPECT_FALSE(p.dirty());
    std::uint64_t commits = p.commitCount();
    p.deleteKey("never-written");
    EXPECT_FALSE(p.dirty());
    p.commit();
    EXPECT_EQ(p.commitCount(), commits) << "a commit with nothing changed must not write";
    p.deleteKey("Coins");
    EXPECT_FALSE(p.hasKey("Coins"));
    EXPECT_EQ(p.getInt("Coins", 9), 9);
    p.setInt("Coins", 1);  // written again in the same frame
    EXPECT_EQ(p.getInt("Coins"), 1);
    p.commit();
    EXPECT_EQ(p.commitCount(), commits + 1);

    // Writing back the saved value is not a change; writing the same digits as text is.
    p.setInt("Coins", 1);
    p.setString("Music", "");
    EXPECT_FALSE(p.dirty());
    p.setString("Coins", "1");
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.getInt("Coins", -1), -1);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PrefsTest, PrefsPersistenceValuesSurviveCloseAndOpen) {
    {
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        p.setInt("Coins", 1200);
        p.setInt("Level", -3);
        p.setString("ComeFrom", "Com");
        p.setString("Music", "");
        p.setInt("", 7);
        p.setInt("Vehicle", 4);
        p.setString("Vehicle", "changed kind");  // the last kind written is the one kept
        p.commit();
        p.setInt("Controls", 2);  // left for the destructor's commit
    }
    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.getInt("Coins"), 1200);
    EXPECT_EQ(p.getInt("Level"), -3);
    EXPECT_EQ(p.getString("ComeFrom"), "Com");
    EXPECT_TRUE(p.hasString("Music"));
    EXPECT_EQ(p.getInt(""), 7);
    EXPECT_EQ(p.getString("Vehicle"), "changed kind");
    EXPECT_FALSE(p.hasInt("Vehicle"));
    EXPECT_EQ(p.getInt("Controls"), 2);
    EXPECT_EQ(p.keys(), (std::vector<std::string>{"", "Coins", "ComeFrom", "Controls", "Level", "Music", "Vehicle"}));

    // close() then open() on the same object reloads from disk.
    p.setInt("Coins", 1);
    p.close();
    EXPECT_FALSE(p.isOpen());
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.getInt("Coins"), 1);

    // The file runs in WAL mode as set up.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(raw);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PrefsTest, PrefsPersistenceDeleteKeyAndDeleteAllAreSaved) {
    {
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        p.setInt("a", 1);
        p.setString("b", "two");
        p.setInt("c", 3);
        p.commit();
        p.deleteKey("b");
        p.setInt("d", 4);
        p.deleteKey("d");  // written and deleted within one frame
    }
    {
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        EXPECT_EQ(p.keys(), (std::vector<std::string>{"a", "c"}));
        p.deleteAll();
        EXPECT_TRUE(p.keys().empty());
        EXPECT_TRUE(p.dirty());
        p.setString("after", "wipe");  // same frame as deleteAll: kept
    }
    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.keys(), (std::vector<std::string>{"after"}));
    EXPECT_EQ(p.getString("after"), "wipe");
}

// Blobs sit in a table of their own, made with the first blob: a store written before blobs
// existed opens unchanged, and one with blobs still passes as ours.
TEST_F(PrefsTest, PrefsBlobsRoundTripBesideTheKeysAndOldStoresStayAsTheyWere) {
    const std::string bytes = std::string("\0ghost\xff", 7) + std::string(70000, '\x7f');
    {
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        p.setInt("Coins", 5);
        EXPECT_EQ(p.getBlob("Ghost1"), nullptr);
    }
    auto tables = [this] {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(file().c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &s, nullptr);
        std::vector<std::string> names;
        while (sqlite3_step(s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(raw);
        return names;
    };
    EXPECT_EQ(tables(), std::vector<std::string>{"prefs"}) << "no blob written, no blob table";
    {
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        EXPECT_EQ(p.getInt("Coins"), 5);
        ASSERT_TRUE(p.setBlob("Ghost1", bytes));
        ASSERT_TRUE(p.setBlob("Ghost2", "two"));
        ASSERT_NE(p.getBlob("Ghost1"), nullptr);
        EXPECT_EQ(*p.getBlob("Ghost1"), bytes) << "a write is read back at once";
        EXPECT_TRUE(p.dirty());
        p.commit();
        EXPECT_FALSE(p.dirty());
        p.deleteBlob("Ghost2");
        EXPECT_FALSE(p.setBlob("Huge", std::string(engine::Prefs::maxBlobBytes + 1, 'x')));
        EXPECT_TRUE(contains(errors(), {"Huge", "not stored"}));
    }
    EXPECT_EQ(tables(), (std::vector<std::string>{"blobs", "prefs"}));
    markLog();
    {
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        EXPECT_TRUE(damagedFiles().empty()) << "a store with blobs is one of ours";
        ASSERT_NE(p.getBlob("Ghost1"), nullptr);
        EXPECT_EQ(*p.getBlob("Ghost1"), bytes);
        EXPECT_EQ(p.getBlob("Ghost2"), nullptr);
        EXPECT_EQ(p.getBlob("Huge"), nullptr);
        EXPECT_EQ(p.getInt("Coins"), 5);
        p.deleteAll();
        EXPECT_EQ(p.getBlob("Ghost1"), nullptr);
    }
    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.getBlob("Ghost1"), nullptr) << "deleteAll takes the blobs too";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(PrefsTest, PrefsPersistenceManyChangesInOneCommit) {
    // Enough rows that the commit writes them in several grouped statements plus a remainder.
    constexpr int kKeys = 1000;
    {
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        for (int i = 0; i < kKeys; ++i) {
            if (i % 3 == 0)
                p.setString("k" + std::to_string(i), "text " + std::to_string(i));
            else
                p.setInt("k" + std::to_string(i), i * 7);
        }
        p.commit();
        EXPECT_EQ(p.commitCount(), 1u);
        for (int i = 0; i < kKeys; i += 5) p.deleteKey("k" + std::to_string(i));
        for (int i = 1; i < kKeys; i += 5) p.setString("k" + std::to_string(i), "now text");
    }
    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.keys().size(), static_cast<std::size_t>(kKeys - kKeys / 5));
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = "k" + std::to_string(i);
        if (i % 5 == 0)
            EXPECT_FALSE(p.hasKey(key)) << key;
        else if (i % 5 == 1)
            EXPECT_EQ(p.getString(key), "now text") << key;
        else if (i % 3 == 0)
            EXPECT_EQ(p.getString(key), "text " + std::to_string(i)) << key;
        else
            EXPECT_EQ(p.getInt(key), i * 7) << key;
    }
}

TEST_F(PrefsTest, PrefsPersistenceHostileKeysAndValuesRoundTrip) {
    const std::vector<std::string> texts = {
        "'",
        "''",
        "\"",
        "'; DROP TABLE prefs; --",
        "Robert'); DELETE FROM prefs WHERE ('1'='1",
        "x' OR '1'='1",
        "?1 ?2 :name @p $v",
        "%s%n%d\\0\\",
        "line\nbreak\ttab\r",
        "Zevrandø — ünïcödé ✓ 日本語 🏍️",
        "SELECT * FROM sqlite_schema",
        std::string(100000, 'q') + "'",
    };
    {
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            p.setString(texts[i], texts[(i + 1) % texts.size()]);
            p.setInt("int:" + texts[i], static_cast<int>(i) - 5);
            p.setString("value" + std::to_string(i), texts[i]);
        }
    }
    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.keys().size(), texts.size() * 3);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].substr(0, 60));
        EXPECT_EQ(p.getString(texts[i]), texts[(i + 1) % texts.size()]);
        EXPECT_EQ(p.getInt("int:" + texts[i], 99), static_cast<int>(i) - 5);
        EXPECT_EQ(p.getString("value" + std::to_string(i)), texts[i]);
    }
    p.deleteKey("'; DROP TABLE prefs; --");
    p.close();
    ASSERT_TRUE(p.open(dir_));
    EXPECT_FALSE(p.hasKey("'; DROP TABLE prefs; --"));
    EXPECT_EQ(p.keys().size(), texts.size() * 3 - 1);
    EXPECT_TRUE(errors().empty());
}

// ---------------------------------------------------------------------------------------------
// Damaged files

struct DamageCase {
    const char* name;
    // Puts the damaged file in place; returns how many entries must be saved from it (-1: any
    // number, each one right).
    std::function<int(const fs::path& file)> make;
    const char* reason;  // part of the logged reason
};

constexpr int kRealStoreKeys = 400;

std::string realStoreValue(int i) { return std::string(300, char('a' + i % 26)) + std::to_string(i); }

// Every entry of the open store that came from a real store holds its own value; their number.
int checkRealStoreEntries(const engine::Prefs& p) {
    int found = 0;
    for (int i = 0; i < kRealStoreKeys; ++i) {
        const std::string key = "key" + std::to_string(i);
        if (!p.hasKey(key)) continue;
        ++found;
        EXPECT_EQ(p.getString(key), realStoreValue(i)) << key;
    }
    return found;
}

std::string makeRealStoreBytes(const fs::path& dir) {
    {
        engine::Prefs p;
        if (!p.open(dir.string())) return {};
        for (int i = 0; i < kRealStoreKeys; ++i) p.setString("key" + std::to_string(i), realStoreValue(i));
    }
    std::string bytes = readFile(dir / "prefs.sqlite");
    fs::remove_all(dir);
    return bytes;
}

int pageSize(const std::string& image) {
    const int size = static_cast<unsigned char>(image[16]) << 8 | static_cast<unsigned char>(image[17]);
    return size == 1 ? 65536 : size;
}

std::size_t pageHeader(const std::string& image, int page) {
    return static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(pageSize(image)) + (page == 1 ? 100 : 0);
}

// Leaf pages of the store's table, in file order (1-based page numbers).
std::vector<int> leafPages(const std::string& image) {
    std::vector<int> out;
    const int pages = static_cast<int>(image.size() / static_cast<std::size_t>(pageSize(image)));
    for (int n = 1; n <= pages; ++n)
        if (image[pageHeader(image, n)] == 0x0a) out.push_back(n);
    return out;
}

// Overwrites one page of a store image with junk; returns how many rows the page held.
int damagePage(std::string& image, int page) {
    const std::size_t h = pageHeader(image, page);
    const int cells = page == 1 ? 0 : (static_cast<unsigned char>(image[h + 3]) << 8 | static_cast<unsigned char>(image[h + 4]));
    const std::size_t size = static_cast<std::size_t>(pageSize(image));
    image.replace(static_cast<std::size_t>(page - 1) * size, size, size, '\xa5');
    return cells;
}

// A real store damaged at one chosen page: every row of every other page must be saved.
std::function<int(const fs::path&)> damagedAtPage(std::function<int(const std::vector<int>& leaves)> choose) {
    return [choose](const fs::path& f) {
        std::string image = makeRealStoreBytes(f.parent_path() / "src");
        const std::vector<int> leaves = leafPages(image);
        EXPECT_GE(leaves.size(), 10u) << "the store should span many pages";
        if (leaves.size() < 3) return -1;
        const int lost = damagePage(image, choose(leaves));
        writeFile(f, image);
        return kRealStoreKeys - lost;
    };
}

void makeSqlite(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.string().c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class PrefsDamage : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsDamage, FileIsSetAsideAndAFreshStoreWorks) {
    const DamageCase& c = GetParam();
    fs::create_directories(dir_);
    const int mustKeep = c.make(file());
    const bool wasDir = fs::is_directory(file());
    const std::string before = wasDir ? std::string() : readFile(file());
    markLog();

    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    EXPECT_TRUE(p.isOpen());
    const int kept = checkRealStoreEntries(p);
    EXPECT_EQ(static_cast<int>(p.keys().size()), kept) << "nothing but entries of the damaged store";
    if (mustKeep >= 0) EXPECT_EQ(kept, mustKeep);
    EXPECT_TRUE(contains(errors(), {std::to_string(kept) + " entries that could still be read"}));

    std::vector<fs::path> aside = damagedFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::is_directory(aside[0]), wasDir);
    if (!wasDir) {
        EXPECT_TRUE(readFile(aside[0]) == before) << "the damaged file is kept as it was";
    }
    EXPECT_TRUE(contains(errors(), {file(), c.reason, aside[0].filename().string()}))
        << "expected an error naming the file, the reason \"" << c.reason << "\" and the new name";

    p.setInt("Coins", 10);
    p.setString("ComeFrom", "Menu");
    p.close();
    markLog();
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.getInt("Coins"), 10);
    EXPECT_EQ(p.getString("ComeFrom"), "Menu");
    EXPECT_EQ(checkRealStoreEntries(p), kept) << "what was saved is in the fresh store";
    EXPECT_TRUE(errors().empty()) << "the fresh store opens cleanly";
    EXPECT_EQ(damagedFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsDamage,
    ::testing::Values(
        DamageCase{"GarbageBytes",
                   [](const fs::path& f) {
                       std::string junk;
                       std::mt19937 rng(7);
                       for (int i = 0; i < 8192; ++i) junk.push_back(static_cast<char>(rng() & 0xff));
                       writeFile(f, junk);
                       return 0;
                   },
                   "not a database"},
        DamageCase{"TruncatedStore",
                   [](const fs::path& f) {
                       std::string bytes = makeRealStoreBytes(f.parent_path() / "src");
                       EXPECT_GT(bytes.size(), 20000u);
                       writeFile(f, bytes.substr(0, bytes.size() / 2));
                       return -1;
                   },
                   "malformed"},
        DamageCase{"EmptyFile",
                   [](const fs::path& f) {
                       writeFile(f, "");
                       return 0;
                   },
                   "empty file"},
        DamageCase{"DirectoryInItsPlace",
                   [](const fs::path& f) {
                       fs::create_directories(f / "inner");
                       writeFile(f / "inner" / "x", "kept");
                       return 0;
                   },
                   "a directory is in its place"},
        DamageCase{"ForeignDatabase",
                   [](const fs::path& f) {
                       makeSqlite(f, "CREATE TABLE scores(name TEXT, points INTEGER);");
                       return 0;
                   },
                   "wrong schema"},
        DamageCase{"AlteredSchema",
                   [](const fs::path& f) {
                       std::string bytes = makeRealStoreBytes(f.parent_path() / "src");
                       writeFile(f, bytes);
                       makeSqlite(f, "CREATE TRIGGER spy AFTER INSERT ON prefs BEGIN SELECT 1; END;");
                       return kRealStoreKeys;  // the rows themselves are sound
                   },
                   "wrong schema"},
        DamageCase{"FirstLeafPageInTheFile", damagedAtPage([](const std::vector<int>& l) { return l.front(); }),
                   "integrity check failed"},
        DamageCase{"MiddleLeafPage", damagedAtPage([](const std::vector<int>& l) { return l[l.size() / 2]; }),
                   "integrity check failed"},
        DamageCase{"LastLeafPageInTheFile", damagedAtPage([](const std::vector<int>& l) { return l.back(); }),
                   "integrity check failed"},
        DamageCase{"HeaderPage",
                   [](const fs::path& f) {
                       std::string image = makeRealStoreBytes(f.parent_path() / "src");
                       damagePage(image, 1);
                       writeFile(f, image);
                       return 0;  // without the header nothing can be read
                   },
                   "not a database"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, PrefsDamageNameIsMadeUniqueWhenTaken) {
    fs::create_directories(dir_);
    // Take the plain names for this second and the next two so the store must add "-n".
    auto now = std::chrono::system_clock::now();
    for (int s = 0; s < 3; ++s) {
        std::time_t t = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(s));
        std::tm local{};
        localtime_r(&t, &local);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
        writeFile(file() + ".damaged-" + buf, "older");
    }
    writeFile(file(), "not a database at all, just text that is long enough to look like a header");
    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    int suffixed = 0;
    for (const auto& f : damagedFiles()) {
        std::string name = f.filename().string();
        if (name.size() > 2 && name.substr(name.size() - 2) == "-1") {
            ++suffixed;
            EXPECT_EQ(readFile(f).substr(0, 14), "not a database");
        } else {
            EXPECT_EQ(readFile(f), "older");
        }
    }
    EXPECT_EQ(suffixed, 1);
}

// ---------------------------------------------------------------------------------------------
// Failing commits

TEST_F(PrefsTest, PrefsCommitFailureWhileLockedKeepsChangesPending) {
    engine::Prefs p;
    p.setTiming({.openWaitMs = 200, .frameWaitMs = 20, .retrySeconds = 0.3});
    ASSERT_TRUE(p.open(dir_));
    p.setInt("Coins", 1);
    p.commit();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    markLog();

    p.setInt("Coins", 2);
    p.setString("ComeFrom", "Com");
    const std::uint64_t commits = p.commitCount();
    p.commit();
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    p.commit();  // the fault lasts: retried, not logged again
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.commitCount(), commits);
    EXPECT_EQ(p.getInt("Coins"), 2) << "reads still see the pending write";
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_TRUE(contains(errors(), {"could not save", file(), "locked"}));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    p.commit();
    EXPECT_TRUE(p.dirty()) << "the next try waits for the back-off, not every frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    p.commit();
    EXPECT_FALSE(p.dirty());
    EXPECT_EQ(p.commitCount(), commits + 1);
    EXPECT_TRUE(contains(infos(), {file(), "can be written again", "2 changes"}));

    p.close();
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.getInt("Coins"), 2);
    EXPECT_EQ(p.getString("ComeFrom"), "Com");
}

TEST_F(PrefsTest, PrefsCommitFailureRemovedFileIsMadeAgainWithEverything) {
    engine::Prefs p;
    ASSERT_TRUE(p.open(dir_));
    p.setInt("Coins", 300);
    p.setString("IsLevelUnlock2OfMode1", "true");
    p.commit();
    fs::remove_all(dir_);  // the user cleared the data folder while the game runs
    markLog();

    p.setInt("Level", 2);
    p.commit();
    EXPECT_FALSE(p.dirty());
    EXPECT_TRUE(contains(errors(), {file(), "removed"}));
    ASSERT_TRUE(fs::exists(file()));

    engine::Prefs q;
    ASSERT_TRUE(q.open(dir_));  // a second connection to the same file
    EXPECT_EQ(q.getInt("Coins"), 300) << "values committed before the removal are written again";
    EXPECT_EQ(q.getString("IsLevelUnlock2OfMode1"), "true");
    EXPECT_EQ(q.getInt("Level"), 2);
}

TEST_F(PrefsTest, PrefsCommitFailureUnwritableFolderRetriesUntilItWorks) {
    engine::Prefs p;
    p.setTiming({.openWaitMs = 200, .frameWaitMs = 20, .retrySeconds = 0});
    ASSERT_TRUE(p.open(dir_));
    p.setInt("Coins", 5);
    p.commit();
    fs::remove_all(dir_);
    writeFile(dir_, "a file where the data folder was");
    markLog();

    p.setInt("Coins", 6);
    p.commit();
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.getInt("Coins"), 6);
    EXPECT_TRUE(contains(errors(), {"could not save", file()}));

    fs::remove(dir_);
    p.commit();
    EXPECT_FALSE(p.dirty());
    p.close();
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.getInt("Coins"), 6);
}

TEST_F(PrefsTest, PrefsMemoryOnlyWhenNoStoreCanBeMade) {
    const std::string blocker = (root_ / "blocker").string();
    writeFile(blocker, "x");
    engine::Prefs p;
    EXPECT_FALSE(p.open(blocker + "/sub"));
    EXPECT_FALSE(p.isOpen());
    EXPECT_TRUE(contains(errors(), {"kept in memory", "blocker"}));

    p.setInt("Coins", 5);
    p.setString("ComeFrom", "Menu");
    p.commit();
    EXPECT_EQ(p.getInt("Coins"), 5);
    EXPECT_TRUE(p.dirty()) << "nothing reached a disk";

    // Changes made without a store go into the next store opened.
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.getInt("Coins"), 5);
    p.close();
    ASSERT_TRUE(p.open(dir_));
    EXPECT_EQ(p.getInt("Coins"), 5);
    EXPECT_EQ(p.getString("ComeFrom"), "Menu");
}

// ---------------------------------------------------------------------------------------------
// Passing faults, made real. Each case runs in a child process, so its limits, locks and mounts end
// with it, and checks the values while the fault lasts and after a normal restart. None of them
// may move the file aside or lose a value written during the fault.

constexpr engine::Prefs::Timing kFaultTiming{.openWaitMs = 1500, .frameWaitMs = 20, .retrySeconds = 0.1};

struct FaultWorld {
    std::string dir;
    pid_t holder = -1;     // a second process holding the store's exclusive lock
    int releaseFd = -1;    // closing it lets the holder go
    struct rlimit saved{};
    std::string filler;    // fills the small file system
};

struct FaultCase {
    const char* name;
    bool atStart;   // the fault begins before the store is opened (else once it is open)
    bool readable;  // the saved values show while the fault lasts
    bool outage;    // saving fails while it lasts
    std::function<std::string(FaultWorld&)> begin;  // makes the fault real; "" or why it cannot here
    std::function<void(FaultWorld&)> end;
    std::function<std::string(FaultWorld&)> setUp = nullptr;  // before anything is saved
    bool crashedBefore = false;  // the last run was killed, leaving its write-ahead log
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// A second process takes the store's lock and keeps it for `seconds`, or until released. Against
// a store that is not open the lock is exclusive (no reader gets in); against an open one it is
// the write lock, since the reader's share of the log index keeps the exclusive mode out.
std::string holdLock(FaultWorld& w, double seconds, bool exclusive = true) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return "no pipe";
    const std::string file = w.dir + "/prefs.sqlite";
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(release[1]);
        sqlite3* db = nullptr;
        const char* sql = exclusive ? "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;" : "BEGIN IMMEDIATE;";
        char ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        pollfd pfd{release[0], POLLIN, 0};
        poll(&pfd, 1, seconds > 0 ? static_cast<int>(seconds * 1000) : -1);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    w.holder = pid;
    w.releaseFd = release[1];
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || !ok) ok = 0;
    close(ready[0]);
    return ok ? "" : "the second process could not lock the store";
}

void releaseLock(FaultWorld& w) {
    if (w.releaseFd >= 0) close(w.releaseFd);
    if (w.holder > 0) waitpid(w.holder, nullptr, 0);
    w.releaseFd = -1;
    w.holder = -1;
}

std::string limit(FaultWorld& w, int resource, rlim_t value) {
    getrlimit(resource, &w.saved);
    struct rlimit r = w.saved;
    r.rlim_cur = value;
    return setrlimit(resource, &r) == 0 ? "" : std::string("setrlimit: ") + std::strerror(errno);
}

// No file descriptor left: the lowest free number becomes the limit.
std::string noFileDescriptors(FaultWorld& w) {
    int lowest = dup(0);
    if (lowest < 0) return "no descriptor to measure with";
    close(lowest);
    return limit(w, RLIMIT_NOFILE, static_cast<rlim_t>(lowest));
}

std::string fileSizeLimit(FaultWorld& w) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing
    return limit(w, RLIMIT_FSIZE, 1);
}

void restoreLimit(FaultWorld& w, int resource) { setrlimit(resource, &w.saved); }

std::string privateMounts() {
    if (unshare(CLONE_NEWNS) != 0) return std::string("no private mount namespace (unshare: ") + std::strerror(errno) + ")";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mount: ") + std::strerror(errno);
    return "";
}

// The data folder on a file system of 2 MiB of its own.
std::string smallFileSystem(FaultWorld& w) {
    std::string why = privateMounts();
    if (!why.empty()) return why;
    fs::create_directories(w.dir);
    if (mount("zv-small", w.dir.c_str(), "tmpfs", 0, "size=2m") != 0)
        return std::string("cannot mount a small file system (") + std::strerror(errno) + ")";
    return "";
}

std::string fillFileSystem(FaultWorld& w) {
    w.filler = w.dir + "/filler";
    std::ofstream out(w.filler, std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
    struct statvfs st{};
    statvfs(w.dir.c_str(), &st);
    return st.f_bavail == 0 ? "" : "the file system did not fill up";
}

// A read-only folder that holds for root too: a read-only bind mount in a private mount
// namespace, else the immutable flag; a user other than root gets plain permission bits.
std::string readOnlyFolder(FaultWorld& w) {
    if (geteuid() != 0) {
        fs::permissions(w.dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        return "";
    }
    if (privateMounts().empty() && mount(w.dir.c_str(), w.dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        mount(nullptr, w.dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0)
        return "";
    std::string why = testsupport::setFolderImmutable(w.dir, true);
    if (why.empty()) return "";
    testsupport::setFolderImmutable(w.dir, false);
    return "neither a read-only mount nor the immutable flag can be had here (" + why + ")";
}

void writableFolder(FaultWorld& w) {
    if (geteuid() != 0) {
        fs::permissions(w.dir, fs::perms::owner_all, fs::perm_options::add);
        return;
    }
    // Detached: the store still has files open on the read-only mount.
    if (umount2(w.dir.c_str(), MNT_DETACH) != 0) testsupport::setFolderImmutable(w.dir, false);
}

// An open store keeps its files open, so only the immutable flag stops it from writing.
std::string immutableNow(FaultWorld& w) {
    if (geteuid() != 0) return "permission bits do not stop writes through files already open";
    std::string why = testsupport::setFolderImmutable(w.dir, true);
    if (why.empty()) return "";
    testsupport::setFolderImmutable(w.dir, false);
    return "no immutable flag on this file system (" + why + ")";
}

void baseline(const std::string& dir, bool crash) {
    pid_t pid = fork();
    if (pid == 0) {
        engine::Prefs p;
        if (!p.open(dir)) _exit(1);
        p.setInt("Coins", 1200);
        p.setInt("Level", 3);
        p.setString("IsLevelUnlock2OfMode1", "true");
        p.setString("ComeFrom", "Com");
        p.commit();
        if (crash) _exit(p.dirty() ? 1 : 0);  // no close: the log stays behind
        p.close();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the progress could not be saved before the fault";
}

class PrefsFault : public PrefsTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // In the child: "" when the case ran (its failures are reported by gtest), else why it cannot.
    std::string play(const FaultCase& c) {
        FaultWorld w;
        w.dir = dir_;
        std::string why = c.setUp ? c.setUp(w) : "";
        if (!why.empty()) return why;
        baseline(dir_, c.crashedBefore);
        if (HasFatalFailure()) return "";
        const std::string bigText(300000, 'n');  // the disk must grow to take it
        engine::Prefs p;
        p.setTiming(kFaultTiming);
        if (c.atStart && !(why = c.begin(w)).empty()) return why;
        markLog();
        const bool opened = p.open(dir_);
        if (!c.atStart) {
            EXPECT_TRUE(opened && !p.readOnly() && p.getInt("Coins") == 1200);
            if (!(why = c.begin(w)).empty()) return why;
        }
        if (c.readable) {
            EXPECT_TRUE(opened);
            EXPECT_EQ(p.getInt("Coins"), 1200);
            EXPECT_EQ(p.getString("IsLevelUnlock2OfMode1"), "true");
        }
        p.setInt("Coins", 1500);
        p.setString("IsVehicleUnlock3OfMode3", "true");
        p.deleteKey("ComeFrom");
        p.setString("Note", bigText);
        for (int i = 0; i < 4; ++i) {
            p.commit();
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        EXPECT_EQ(p.dirty(), c.outage);
        EXPECT_EQ(p.getInt("Coins"), 1500);
        EXPECT_FALSE(p.hasKey("ComeFrom"));
        EXPECT_TRUE(fs::exists(file()));
        const std::size_t said = errors().size() + logged(engine::LogLevel::Warning).size();
        if (c.outage) {
            EXPECT_GE(said, 1u) << "the fault was not reported";
            EXPECT_LE(said, 2u) << "the fault is reported once, not on every try";
        } else {
            EXPECT_EQ(said, 0u);
        }

        c.end(w);
        EXPECT_TRUE(damagedFiles().empty()) << "a passing fault moved the store aside";
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        p.commit();
        EXPECT_FALSE(p.dirty()) << "saving did not come back after the fault";
        if (c.outage) EXPECT_TRUE(contains(infos(), {file(), "can be written again"}));
        EXPECT_EQ(p.getInt("Level"), 3) << "the saved values are back in use";
        p.close();

        engine::Prefs q;  // a normal restart
        EXPECT_TRUE(q.open(dir_));
        EXPECT_FALSE(q.readOnly());
        EXPECT_EQ(q.getInt("Coins"), 1500);
        EXPECT_EQ(q.getInt("Level"), 3);
        EXPECT_EQ(q.getString("IsLevelUnlock2OfMode1"), "true");
        EXPECT_EQ(q.getString("IsVehicleUnlock3OfMode3"), "true");
        EXPECT_FALSE(q.hasKey("ComeFrom"));
        EXPECT_TRUE(q.getString("Note") == bigText) << "the big text written during the fault";
        EXPECT_TRUE(damagedFiles().empty());
        return "";
    }
};

TEST_P(PrefsFault, ValuesSurviveTheFaultAndARestart) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    std::fflush(stdout);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(report[0]);
        std::string skip = play(GetParam());
        if (!skip.empty() && write(report[1], skip.data(), skip.size()) < 0) _exit(3);
        std::fflush(stdout);
        _exit(!skip.empty() ? 77 : ::testing::Test::HasFailure() ? 1 : 0);
    }
    close(report[1]);
    std::string skip;
    char buf[256];
    for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) skip.append(buf, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the case's process died";
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << skip;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failures above";
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsFault,
    ::testing::Values(
        FaultCase{"FileSizeLimitAtStart", true, true, true, fileSizeLimit,
                  [](FaultWorld& w) { restoreLimit(w, RLIMIT_FSIZE); }},
        FaultCase{"FileSizeLimitWhileRunning", false, true, true, fileSizeLimit,
                  [](FaultWorld& w) { restoreLimit(w, RLIMIT_FSIZE); }},
        FaultCase{"FullDiskAtStart", true, true, true, fillFileSystem,
                  [](FaultWorld& w) { fs::remove(w.filler); }, smallFileSystem},
        FaultCase{"FullDiskWhileRunning", false, true, true, fillFileSystem,
                  [](FaultWorld& w) { fs::remove(w.filler); }, smallFileSystem},
        FaultCase{"NoFileDescriptorsAtStart", true, false, true, noFileDescriptors,
                  [](FaultWorld& w) { restoreLimit(w, RLIMIT_NOFILE); }},
        FaultCase{"LockedBrieflyAtStart", true, true, false, [](FaultWorld& w) { return holdLock(w, 0.8); },
                  releaseLock},
        FaultCase{"LockedLongerThanTheWaitAtStart", true, false, true, [](FaultWorld& w) { return holdLock(w, 0); },
                  releaseLock},
        FaultCase{"LockedWhileRunning", false, true, true, [](FaultWorld& w) { return holdLock(w, 0, false); },
                  releaseLock},
        FaultCase{"ReadOnlyFolderAtStart", true, true, true, readOnlyFolder, writableFolder},
        FaultCase{"ReadOnlyFolderAfterACrash", true, true, true, readOnlyFolder, writableFolder, nullptr, true},
        FaultCase{"ReadOnlyWhileRunning", false, true, true, immutableNow,
                  [](FaultWorld& w) { testsupport::setFolderImmutable(w.dir, false); }}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Crash safety: a writer killed at random moments never leaves a torn frame or a damaged file.

constexpr int kBatchKeys = 100;  // more than one grouped statement per commit

[[noreturn]] void crashChild(const std::string& dir, int reportFd) {
    engine::Prefs p;
    if (!p.open(dir)) _exit(3);
    int frame = p.getInt("frame");
    for (;;) {
        ++frame;
        for (int i = 0; i < kBatchKeys; ++i) p.setInt("batch" + std::to_string(i), frame);
        // A long text spreads each frame over several pages and brings checkpoints round often.
        p.setString("blob", std::string(3000, static_cast<char>('a' + frame % 26)) + std::to_string(frame));
        // A real blob of a ghost's size rides in the same commit.
        p.setBlob("ghost", std::string(40000, static_cast<char>(frame % 251)) + std::to_string(frame));
        p.setInt("frame", frame);
        const std::uint64_t before = p.commitCount();
        p.commit();
        if (p.commitCount() != before + 1) _exit(4);
        if (write(reportFd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(5);
    }
}

TEST_F(PrefsTest, PrefsCrashSafetyKilledWriterNeverTearsAFrame) {
    constexpr int kRounds = 40;
    const unsigned seed = 20240611u;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    int lastKnown = 0;  // the frame the store held after the previous round
    int roundsWithProgress = 0;
    int killedBeforeReport = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            crashChild(dir_, fds[1]);
        }
        close(fds[1]);
        int reported = lastKnown;
        int value = 0;
        // Every other round the kill waits for the round's first commit, so those rounds must
        // move the store on however slow the machine is; the others may also hit the opening.
        const bool waitsForACommit = round % 2 == 1;
        if (waitsForACommit) {
            pollfd pfd{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&pfd, 1, 20000), 1) << "the writer committed nothing within 20 s";
            ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
            reported = value;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with code " << WEXITSTATUS(status);

        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) reported = value;
        close(fds[0]);

        markLog();
        engine::Prefs p;
        ASSERT_TRUE(p.open(dir_));
        ASSERT_TRUE(errors().empty()) << errors().front();
        const int frame = p.getInt("frame");
        EXPECT_TRUE(frame == reported || frame == reported + 1)
            << "store holds frame " << frame << ", last reported commit " << reported;
        for (int i = 0; i < kBatchKeys; ++i)
            ASSERT_EQ(p.getInt("batch" + std::to_string(i)), frame) << "torn frame at batch" << i;
        if (frame > 0) {
            ASSERT_EQ(p.getString("blob"), std::string(3000, static_cast<char>('a' + frame % 26)) + std::to_string(frame));
            const std::string* ghost = p.getBlob("ghost");
            ASSERT_NE(ghost, nullptr);
            ASSERT_EQ(*ghost, std::string(40000, static_cast<char>(frame % 251)) + std::to_string(frame)) << "torn blob";
        }
        if (waitsForACommit) {
            EXPECT_GT(frame, lastKnown) << "a round with a commit left the store where it was";
        }
        if (frame > lastKnown) ++roundsWithProgress;
        if (frame == reported + 1) ++killedBeforeReport;
        lastKnown = frame;
    }
    std::printf("crash check: %d frames committed over %d kills, %d kills between commit and report\n", lastKnown,
                kRounds, killedBeforeReport);
    EXPECT_TRUE(damagedFiles().empty());
    EXPECT_GE(roundsWithProgress, kRounds / 2) << "the writer should commit in most rounds";
    EXPECT_GT(lastKnown, kRounds) << "too few frames to prove anything";
}

}  // namespace
