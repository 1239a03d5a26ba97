// Persistent key-value store on SQLite: an in-memory map that answers every read, plus a list of
// the entries changed since the last commit, written in one transaction per commit().
// Depends on SQLite3, POSIX stat and engine/platform/log.h.
//
// The file holds one WITHOUT ROWID table keyed by the key text, marked with an application id and
// a schema version. A new file is built under a temporary name and renamed into place, so a file
// at the final name that lacks the schema is always damage, never a half-made store.
#include "engine/prefs/prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>
#include <unordered_map>

#include "engine/platform/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite";
constexpr int kApplicationId = 0x5A565046;  // "ZVPF": tells our files from other databases
constexpr int kSchemaVersion = 1;
// Another process holding the write lock should not stall a frame for long; a busy commit just
// fails and is retried on the next frame.
constexpr int kBusyTimeoutMs = 20;
// Rows per REPLACE statement: one statement per row costs about as much again in statement
// overhead as the row itself, so big commits go in groups.
constexpr std::size_t kRowsPerStatement = 64;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs ("
    "key TEXT NOT NULL PRIMARY KEY, "
    "kind INTEGER NOT NULL, "
    "int_value INTEGER, "
    "text_value TEXT, "
    "CHECK ((kind = 1 AND text_value IS NULL AND int_value BETWEEN -2147483648 AND 2147483647) OR "
    "(kind = 2 AND int_value IS NULL AND text_value IS NOT NULL))"
    ") WITHOUT ROWID";

enum class Kind : int { Deleted = 0, Int = 1, Text = 2 };

struct Entry {
    Kind kind = Kind::Deleted;  // Deleted: removed since the last commit, still to be deleted on disk
    int intValue = 0;
    std::string text;
    bool dirty = false;
};

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using EntryMap = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
using Node = EntryMap::value_type;

enum class AttachResult { Ok, Damaged, Failed };

// Errors that say nothing about the file itself: try later instead of moving the file aside.
bool isTransient(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
           primary == SQLITE_INTERRUPT;
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

bool exists(const std::string& p) {
    struct stat st{};
    return ::lstat(p.c_str(), &st) == 0;
}

void removeQuietly(const std::string& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

}  // namespace

struct Prefs::Impl {
    std::string dataDir;
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* beginStmt = nullptr;
    sqlite3_stmt* commitStmt = nullptr;
    sqlite3_stmt* rollbackStmt = nullptr;
    sqlite3_stmt* replaceStmt = nullptr;       // one row
    sqlite3_stmt* replaceGroupStmt = nullptr;  // kRowsPerStatement rows
    sqlite3_stmt* deleteStmt = nullptr;
    sqlite3_stmt* deleteAllStmt = nullptr;
    dev_t fileDev = 0;
    ino_t fileIno = 0;
    bool lost = false;  // the store was open and its file went away; commit() tries to make it again

    EntryMap entries;
    std::vector<Node*> dirtyList;  // node pointers stay valid across rehashing
    bool wipe = false;             // deleteAll() since the last commit
    std::uint64_t commits = 0;
    std::uint64_t failedInRow = 0;
    std::string lastError;

    const Entry* find(std::string_view key) const {
        auto it = entries.find(key);
        if (it == entries.end() || it->second.kind == Kind::Deleted) return nullptr;
        return &it->second;
    }

    // Writing back the value a saved entry already holds needs no commit. Only while a store is
    // open: a clean entry then matches the file.
    bool unchanged(std::string_view key, Kind kind, int intValue, std::string_view text) const {
        if (!db) return false;
        auto it = entries.find(key);
        if (it == entries.end() || it->second.dirty || it->second.kind != kind) return false;
        return kind == Kind::Int ? it->second.intValue == intValue : it->second.text == text;
    }

    Entry& touch(std::string_view key) {
        auto it = entries.find(key);
        if (it == entries.end()) it = entries.emplace(std::string(key), Entry{}).first;
        if (!it->second.dirty) {
            it->second.dirty = true;
            dirtyList.push_back(&*it);
        }
        return it->second;
    }

    void rebuildDirtyList() {
        dirtyList.clear();
        for (auto& node : entries)
            if (node.second.dirty) dirtyList.push_back(&node);
    }

    // After the file was lost: write the whole map again into whatever store comes next.
    void markAllForRewrite() {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.kind == Kind::Deleted) {
                it = entries.erase(it);
            } else {
                it->second.dirty = true;
                ++it;
            }
        }
        rebuildDirtyList();
        wipe = true;
    }

    std::string errorText() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    void closeDb() {
        for (sqlite3_stmt** s :
             {&beginStmt, &commitStmt, &rollbackStmt, &replaceStmt, &replaceGroupStmt, &deleteStmt, &deleteAllStmt}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    }

    // Builds an empty store under a temporary name and renames it into place.
    bool createFresh(std::string& reason) {
        const std::string tmp = path + ".new";
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) removeQuietly(tmp + suffix);
        sqlite3* fresh = nullptr;
        int rc = sqlite3_open_v2(tmp.c_str(), &fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        bool ok = rc == SQLITE_OK;
        if (ok) {
            std::string sql = std::string("BEGIN; ") + kCreateTable + "; PRAGMA application_id = " +
                              std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                              std::to_string(kSchemaVersion) + "; COMMIT;";
            ok = sqlite3_exec(fresh, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        if (!ok) reason = "cannot create " + tmp + ": " + (fresh ? sqlite3_errmsg(fresh) : "out of memory");
        if (sqlite3_close_v2(fresh) != SQLITE_OK && ok) {
            ok = false;
            reason = "cannot close " + tmp;
        }
        if (!ok) {
            removeQuietly(tmp);
            return false;
        }
        // A log left from a file that is gone must not be replayed into the new one.
        removeQuietly(path + "-wal");
        removeQuietly(path + "-shm");
        if (std::rename(tmp.c_str(), path.c_str()) != 0) {
            reason = "cannot move " + tmp + " into place: " + std::strerror(errno);
            removeQuietly(tmp);
            return false;
        }
        return true;
    }

    // Renames a damaged file (and its write-ahead log) aside so it can be looked at later.
    bool setAside(const std::string& why, std::string& reason) {
        const std::string base = path + ".damaged-" + timeStamp();
        std::string aside = base;
        for (int n = 1; exists(aside) || exists(aside + "-wal"); ++n) {
            if (n > 9999) {
                reason = "no free name to keep the damaged file aside";
                return false;
            }
            aside = base + "-" + std::to_string(n);
        }
        if (std::rename(path.c_str(), aside.c_str()) != 0) {
            reason = "cannot move the damaged file " + path + " aside (" + why + "): " + std::strerror(errno);
            return false;
        }
        if (exists(path + "-wal") && std::rename((path + "-wal").c_str(), (aside + "-wal").c_str()) != 0)
            removeQuietly(path + "-wal");
        removeQuietly(path + "-shm");
        Log::error("prefs: the store file " + path + " is damaged (" + why + "); it was moved aside to " + aside +
                   " and a fresh store is used");
        return true;
    }

    // Opens the existing file at `path`, checks it is one of our stores and intact, and (when
    // `loadInto` is given) reads every entry.
    AttachResult openExisting(std::string& reason, EntryMap* loadInto) {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) {
            reason = std::string("cannot read the file: ") + std::strerror(errno);
            return AttachResult::Damaged;
        }
        if (S_ISDIR(st.st_mode)) {
            reason = "a directory is in its place";
            return AttachResult::Damaged;
        }
        if (!S_ISREG(st.st_mode)) {
            reason = "not a regular file";
            return AttachResult::Damaged;
        }
        if (st.st_size == 0) {
            reason = "empty file";
            return AttachResult::Damaged;
        }
        AttachResult r = openChecked(reason, loadInto);
        if (r != AttachResult::Ok) {
            closeDb();
            return r;
        }
        if (::stat(path.c_str(), &st) != 0) {
            reason = std::string("the file went away while opening: ") + std::strerror(errno);
            closeDb();
            return AttachResult::Failed;
        }
        fileDev = st.st_dev;
        fileIno = st.st_ino;
        return AttachResult::Ok;
    }

    AttachResult sqliteFailure(int rc, const std::string& what, std::string& reason) {
        reason = what + ": " + errorText();
        return isTransient(rc) ? AttachResult::Failed : AttachResult::Damaged;
    }

    static std::string replaceSql(std::size_t rows) {
        std::string sql = "REPLACE INTO prefs (key, kind, int_value, text_value) VALUES ";
        for (std::size_t i = 0; i < rows; ++i) sql += i ? ", (?, ?, ?, ?)" : "(?, ?, ?, ?)";
        return sql;
    }

    AttachResult setupFailure(const std::string& what, std::string& reason) {
        reason = what + ": " + errorText();
        return AttachResult::Failed;
    }

    AttachResult openChecked(std::string& reason, EntryMap* loadInto) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return sqliteFailure(rc, "cannot open", reason);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);

        // Integrity: report the first problem found.
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        std::string check = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        if (rc != SQLITE_ROW) return sqliteFailure(rc, "unreadable", reason);
        if (check != "ok") {
            reason = "integrity check failed: " + check;
            return AttachResult::Damaged;
        }

        AttachResult r = checkSchema(reason);
        if (r != AttachResult::Ok) return r;
        if (loadInto) {
            r = load(*loadInto, reason);
            if (r != AttachResult::Ok) return r;
        }
        // Only a file known to be ours is switched over, so a foreign file moved aside stays as it was.
        // WAL with synchronous=NORMAL: a commit appends to the log and returns without fsync; the
        // data sits in the OS cache, so a killed or crashed game process loses nothing that
        // commit() returned for, and the checksummed log never leaves a torn transaction. Only a
        // power cut can drop the last few commits (still without corrupting the file). FULL would
        // fsync on every frame's commit, which phone flash cannot afford at frame rate.
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        // From here on the file has proven sound: a failure leaves it alone instead of moving it aside.
        if (rc != SQLITE_ROW) return setupFailure("cannot switch to WAL", reason);
        if (mode != "wal") Log::warn("prefs: " + path + " runs in journal mode " + mode + " instead of wal");
        if (!exec("PRAGMA synchronous = NORMAL")) return setupFailure("cannot set up", reason);

        if (!prepare("BEGIN IMMEDIATE", &beginStmt) || !prepare("COMMIT", &commitStmt) ||
            !prepare("ROLLBACK", &rollbackStmt) ||
            !prepare(replaceSql(1).c_str(), &replaceStmt) ||
            !prepare(replaceSql(kRowsPerStatement).c_str(), &replaceGroupStmt) ||
            !prepare("DELETE FROM prefs WHERE key = ?1", &deleteStmt) ||
            !prepare("DELETE FROM prefs", &deleteAllStmt))
            return setupFailure("cannot prepare statements", reason);
        return AttachResult::Ok;
    }

    AttachResult readPragmaInt(const char* sql, int& out, std::string& reason) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) out = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        if (rc != SQLITE_ROW) return sqliteFailure(rc, "cannot read the schema", reason);
        return AttachResult::Ok;
    }

    AttachResult checkSchema(std::string& reason) {
        int appId = 0;
        int version = 0;
        AttachResult r = readPragmaInt("PRAGMA application_id", appId, reason);
        if (r == AttachResult::Ok) r = readPragmaInt("PRAGMA user_version", version, reason);
        if (r != AttachResult::Ok) return r;
        if (appId != kApplicationId) {
            reason = "wrong schema: not a store of this game (application id " + std::to_string(appId) + ")";
            return AttachResult::Damaged;
        }
        if (version != kSchemaVersion) {
            reason = "wrong schema: version " + std::to_string(version) + ", expected " + std::to_string(kSchemaVersion);
            return AttachResult::Damaged;
        }
        // Exactly our one table, as we create it: no other tables, views or triggers.
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &s, nullptr);
        int objects = 0;
        bool tableOk = false;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(s)) != SQLITE_ROW) break;
            ++objects;
            auto text = [s](int col) {
                const unsigned char* t = sqlite3_column_text(s, col);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
            };
            if (text(0) == "table" && text(1) == "prefs" && text(2) == kCreateTable) tableOk = true;
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return sqliteFailure(rc, "cannot read the schema", reason);
        if (!tableOk || objects != 1) {
            reason = "wrong schema: the prefs table is missing or differs";
            return AttachResult::Damaged;
        }
        return AttachResult::Ok;
    }

    AttachResult load(EntryMap& out, std::string& reason) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, kind, int_value, text_value FROM prefs", -1, &s, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(s)) != SQLITE_ROW) break;
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            Entry e;
            if (sqlite3_column_int(s, 1) == static_cast<int>(Kind::Int)) {
                e.kind = Kind::Int;
                e.intValue = sqlite3_column_int(s, 2);  // the table's check keeps it in 32 bits
            } else {
                e.kind = Kind::Text;
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
                e.text.assign(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 3)));
            }
            out.insert_or_assign(std::move(key), std::move(e));
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) {
            out.clear();
            return sqliteFailure(rc, "cannot read the entries", reason);
        }
        return AttachResult::Ok;
    }

    // Opens the store at `path`, creating it when absent and replacing it when damaged.
    AttachResult attach(std::string& reason, EntryMap* loadInto) {
        if (!exists(path) && !createFresh(reason)) return AttachResult::Failed;
        AttachResult r = openExisting(reason, loadInto);
        if (r != AttachResult::Damaged) return r;
        std::string why = reason;
        if (!setAside(why, reason)) return AttachResult::Failed;
        if (loadInto) loadInto->clear();
        if (!createFresh(reason)) return AttachResult::Failed;
        r = openExisting(reason, loadInto);
        if (r == AttachResult::Damaged) r = AttachResult::Failed;  // a store we just made: give up
        return r;
    }

    bool makeDataDir(std::string& reason) {
        std::error_code ec;
        fs::create_directories(dataDir.empty() ? fs::path(".") : fs::path(dataDir), ec);
        if (ec) {
            reason = "cannot create the data folder " + dataDir + ": " + ec.message();
            return false;
        }
        return true;
    }

    // The file may be deleted or replaced under us; writes would then go to an unlinked inode.
    bool stillInPlace() const {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0 && st.st_dev == fileDev && st.st_ino == fileIno;
    }

    bool reattach(std::string& reason) {
        if (!makeDataDir(reason)) return false;
        if (attach(reason, nullptr) != AttachResult::Ok) return false;
        lost = false;
        Log::info("prefs: store file " + path + " made again; all values are written to it");
        return true;
    }

    bool step(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    // Binds one row at parameter offset `base` (0-based) of a REPLACE statement.
    static void bindRow(sqlite3_stmt* stmt, int base, const Node& node) {
        const std::string& key = node.first;
        const Entry& e = node.second;
        sqlite3_bind_text64(stmt, base + 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(stmt, base + 2, static_cast<int>(e.kind));
        if (e.kind == Kind::Int) {
            sqlite3_bind_int(stmt, base + 3, e.intValue);
            sqlite3_bind_null(stmt, base + 4);
        } else {
            sqlite3_bind_null(stmt, base + 3);
            sqlite3_bind_text64(stmt, base + 4, e.text.data(), e.text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }

    bool writePending(std::string& err) {
        if (!step(beginStmt)) {
            err = errorText();
            return false;
        }
        bool ok = !wipe || step(deleteAllStmt);
        std::vector<const Node*> group;
        group.reserve(kRowsPerStatement);
        auto flush = [&](bool partial) {
            if (group.size() == kRowsPerStatement) {
                for (std::size_t r = 0; r < group.size(); ++r) bindRow(replaceGroupStmt, static_cast<int>(r * 4), *group[r]);
                ok = ok && step(replaceGroupStmt);
                group.clear();
            } else if (partial) {
                for (const Node* node : group) {
                    bindRow(replaceStmt, 0, *node);
                    ok = ok && step(replaceStmt);
                }
                group.clear();
            }
        };
        for (std::size_t i = 0; ok && i < dirtyList.size(); ++i) {
            const Node& node = *dirtyList[i];
            if (node.second.kind == Kind::Deleted) {
                sqlite3_bind_text64(deleteStmt, 1, node.first.data(), node.first.size(), SQLITE_STATIC, SQLITE_UTF8);
                ok = step(deleteStmt);
                continue;
            }
            group.push_back(&node);
            flush(false);
        }
        flush(true);
        if (ok) ok = step(commitStmt);
        if (!ok) err = errorText();
        sqlite3_clear_bindings(replaceStmt);
        sqlite3_clear_bindings(replaceGroupStmt);
        sqlite3_clear_bindings(deleteStmt);
        if (!ok && !sqlite3_get_autocommit(db)) step(rollbackStmt);
        return ok;
    }

    void commitDone() {
        for (Node* node : dirtyList) {
            if (node->second.kind == Kind::Deleted) {
                auto it = entries.find(node->first);
                entries.erase(it);
            } else {
                node->second.dirty = false;
            }
        }
        dirtyList.clear();
        wipe = false;
        ++commits;
        if (failedInRow > 0)
            Log::info("prefs: changes saved to " + path + " after " + std::to_string(failedInRow) + " failed attempts");
        failedInRow = 0;
        lastError.clear();
    }

    // Logs when saving starts failing or fails in a new way, not on every frame of a lasting fault.
    void commitFailed(const std::string& err) {
        ++failedInRow;
        if (failedInRow == 1 || err != lastError)
            Log::error("prefs: could not save " + std::to_string(dirtyList.size()) + " changes to " + path + " (" + err +
                       "); they are kept and saving is retried");
        lastError = err;
    }
};

Prefs::Prefs() : impl_(std::make_unique<Impl>()) {}

Prefs::~Prefs() { close(); }

bool Prefs::open(const std::string& dataDir) {
    close();
    Impl& m = *impl_;
    m.dataDir = dataDir;
    m.path = ((dataDir.empty() ? fs::path(".") : fs::path(dataDir)) / kFileName).string();
    m.lost = false;
    std::string reason;
    EntryMap loaded;
    if (!m.makeDataDir(reason) || m.attach(reason, &loaded) != AttachResult::Ok) {
        m.closeDb();
        Log::error("prefs: no store can be made at " + m.path + " (" + reason + "); values are kept in memory only");
        return false;
    }
    // Changes made while no store was open win over the file.
    if (m.wipe) loaded.clear();
    for (Node* node : m.dirtyList) loaded.insert_or_assign(node->first, node->second);
    m.entries = std::move(loaded);
    m.rebuildDirtyList();
    m.failedInRow = 0;
    m.lastError.clear();
    return true;
}

void Prefs::close() {
    Impl& m = *impl_;
    if (!m.db && !m.lost) return;
    commit();
    if (dirty()) Log::error("prefs: closing " + m.path + " with " + std::to_string(m.dirtyList.size()) + " unsaved changes");
    m.closeDb();
    m.lost = false;
}

bool Prefs::isOpen() const { return impl_->db != nullptr; }

const std::string& Prefs::path() const { return impl_->path; }

int Prefs::getInt(std::string_view key, int defaultValue) const {
    const Entry* e = impl_->find(key);
    return e && e->kind == Kind::Int ? e->intValue : defaultValue;
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) const {
    const Entry* e = impl_->find(key);
    return e && e->kind == Kind::Text ? e->text : std::string(defaultValue);
}

bool Prefs::hasKey(std::string_view key) const { return impl_->find(key) != nullptr; }

bool Prefs::hasInt(std::string_view key) const {
    const Entry* e = impl_->find(key);
    return e && e->kind == Kind::Int;
}

bool Prefs::hasString(std::string_view key) const {
    const Entry* e = impl_->find(key);
    return e && e->kind == Kind::Text;
}

void Prefs::setInt(std::string_view key, int value) {
    if (impl_->unchanged(key, Kind::Int, value, {})) return;
    Entry& e = impl_->touch(key);
    e.kind = Kind::Int;
    e.intValue = value;
    e.text.clear();
}

void Prefs::setString(std::string_view key, std::string_view value) {
    if (impl_->unchanged(key, Kind::Text, 0, value)) return;
    Entry& e = impl_->touch(key);
    e.kind = Kind::Text;
    e.intValue = 0;
    e.text.assign(value);
}

void Prefs::deleteKey(std::string_view key) {
    if (!impl_->find(key)) return;
    Entry& e = impl_->touch(key);
    e.kind = Kind::Deleted;
    e.intValue = 0;
    e.text.clear();
}

void Prefs::deleteAll() {
    impl_->entries.clear();
    impl_->dirtyList.clear();
    impl_->wipe = true;
}

std::vector<std::string> Prefs::keys() const {
    std::vector<std::string> out;
    out.reserve(impl_->entries.size());
    for (const auto& [key, e] : impl_->entries)
        if (e.kind != Kind::Deleted) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

void Prefs::commit() {
    Impl& m = *impl_;
    if (!dirty()) return;
    std::string reason;
    if (m.db && !m.stillInPlace()) {
        Log::error("prefs: the store file " + m.path + " was removed or replaced while open");
        m.closeDb();
        m.lost = true;
        m.markAllForRewrite();
    }
    if (!m.db) {
        if (!m.lost) return;  // memory only
        if (!m.reattach(reason)) {
            m.commitFailed(reason);
            return;
        }
    }
    if (m.writePending(reason))
        m.commitDone();
    else
        m.commitFailed(reason);
}

bool Prefs::dirty() const { return impl_->wipe || !impl_->dirtyList.empty(); }

std::uint64_t Prefs::commitCount() const { return impl_->commits; }

}  // namespace engine
