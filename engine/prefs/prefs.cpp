// Persistent key-value store on SQLite: an in-memory map that answers every read, plus a list of
// the entries changed since the last commit, written in one transaction per commit().
// Depends on SQLite3, POSIX stat, engine/platform/log.h and engine/core (the module that hands
// each engine its store).
//
// The file holds one WITHOUT ROWID table keyed by the key text, marked with an application id and
// a schema version. A new file is built under a temporary name and renamed into place, so a file
// at the final name that lacks the schema is always damage, never a half-made store.
//
// Only proof of damage (SQLite's CORRUPT or NOTADB, a failed integrity check, a file that is not
// our store) moves a file aside, and then only after its readable rows went into the fresh store.
// Every other failure (full disk, I/O error, no file descriptors, no write permission, a lock)
// leaves the file alone: the store is read read-only where it can be, changes wait in memory, and
// commit() tries again once per Timing::retrySeconds.
#include "engine/prefs/prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/platform/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite";
constexpr int kApplicationId = 0x5A565046;  // "ZVPF": tells our files from other databases
constexpr int kSchemaVersion = 1;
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
// Blobs (kilobytes each) live in a rowid table: WITHOUT ROWID suits small rows only. Its key index
// is SQLite's own.
constexpr const char* kCreateBlobTable = "CREATE TABLE blobs (key TEXT NOT NULL PRIMARY KEY, data BLOB NOT NULL)";
constexpr const char* kBlobIndex = "sqlite_autoindex_blobs_1";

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

// A blob as last read from the file or written since: absent ones are kept too, so a key asked for
// every frame is read once.
struct BlobEntry {
    std::string data;
    bool present = false;
    bool dirty = false;
};
using BlobMap = std::unordered_map<std::string, BlobEntry, KeyHash, std::equal_to<>>;
using Node = EntryMap::value_type;

enum class AttachResult { Ok, Damaged, Failed };

// The only error codes that prove the file itself is damaged; every other one passes.
bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Another process holds the file: reading it without its locks could see a half-written state.
bool isLock(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// file: URI of a path, every byte outside the unreserved set escaped.
std::string fileUri(const std::string& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : p) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string columnText(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
             : std::string();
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
    enum class Access { ReadWrite, ReadOnly, Immutable };

    std::string dataDir;
    std::string path;
    Timing timing;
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
    // The file that last passed the integrity check: a retry during an outage need not check it again.
    bool checkedKnown = false;
    dev_t checkedDev = 0;
    ino_t checkedIno = 0;
    bool wanted = false;    // open() was called: commit() keeps trying to use the store
    bool readOnly = false;  // db is open for reading only
    std::string readOnlyWhy;
    bool loaded = false;  // entries hold what the file holds, plus the pending changes
    bool lost = false;    // the store was open and its file went away; commit() makes it again
    bool failing = false;  // the last try to use the store failed: tries are spaced out
    double nextTry = 0;
    int failRc = SQLITE_OK;  // of the last failed open or read
    EntryMap rescued;        // rows read from a damaged file that could not be replaced yet

    EntryMap entries;
    std::vector<Node*> dirtyList;  // node pointers stay valid across rehashing
    bool wipe = false;             // deleteAll() since the last commit
    mutable BlobMap blobs;
    std::size_t dirtyBlobs = 0;
    bool blobWipe = false;   // every blob on disk is to go (deleteAll, or a file made again)
    bool blobTable = false;  // the open file has the blob table
    std::uint64_t commits = 0;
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

    bool dirty() const { return wipe || !dirtyList.empty() || dirtyBlobs > 0 || blobWipe; }

    BlobEntry& touchBlob(std::string_view key) {
        auto it = blobs.find(key);
        if (it == blobs.end()) it = blobs.emplace(std::string(key), BlobEntry{}).first;
        if (!it->second.dirty) {
            it->second.dirty = true;
            ++dirtyBlobs;
        }
        return it->second;
    }

    const BlobEntry* findBlob(std::string_view key) const {
        auto it = blobs.find(key);
        if (it != blobs.end()) return &it->second;
        BlobEntry e;
        if (db && blobTable && !blobWipe) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT data FROM blobs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
                sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
                int rc = sqlite3_step(s);
                if (rc == SQLITE_ROW) {
                    const void* p = sqlite3_column_blob(s, 0);
                    e.data.assign(static_cast<const char*>(p ? p : ""), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
                    e.present = true;
                } else if (rc != SQLITE_DONE) {
                    // Not remembered as absent: a later read may succeed.
                    Log::error("prefs: cannot read the blob " + std::string(key) + " from " + path + ": " + sqlite3_errmsg(db));
                    sqlite3_finalize(s);
                    return nullptr;
                }
            }
            sqlite3_finalize(s);
        }
        return &blobs.emplace(std::string(key), std::move(e)).first->second;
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
        for (auto it = blobs.begin(); it != blobs.end();) {
            if (!it->second.present && !it->second.dirty) {
                it = blobs.erase(it);
                continue;
            }
            if (!it->second.dirty) ++dirtyBlobs;
            it->second.dirty = true;
            ++it;
        }
        blobWipe = true;
    }

    // The file's entries become the values, except where changes are pending: those win.
    void adopt(EntryMap fromFile) {
        if (wipe) fromFile.clear();
        for (Node* node : dirtyList) fromFile.insert_or_assign(node->first, node->second);
        entries = std::move(fromFile);
        rebuildDirtyList();
    }

    // Rows saved from a damaged file that is still in place: kept as pending changes so they reach
    // whatever store comes next, under any change made since.
    void adoptRescued() {
        if (!wipe)
            for (auto& [key, e] : rescued) {
                auto it = entries.find(key);
                if (it != entries.end() && it->second.dirty) continue;
                Entry& t = touch(key);
                t.kind = e.kind;
                t.intValue = e.intValue;
                t.text = e.text;
            }
        rescued.clear();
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
        readOnly = false;
        blobTable = false;
    }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    }

    static void configure(sqlite3* c, int busyMs) {
        sqlite3_extended_result_codes(c, 1);
        sqlite3_busy_timeout(c, busyMs);
        // Reading a file made elsewhere must not run functions its schema names.
        sqlite3_db_config(c, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }

    // Opens `file` with the given access; on failure `out` is null and the error text is returned.
    static int openFile(const std::string& file, Access access, sqlite3** out, std::string& error) {
        int flags = SQLITE_OPEN_NOMUTEX;
        std::string name = file;
        if (access == Access::ReadWrite) {
            flags |= SQLITE_OPEN_READWRITE;
        } else {
            flags |= SQLITE_OPEN_READONLY;
        }
        // A WAL file cannot be read without its shared-memory index, which a read-only folder
        // cannot hold; a file with no log to replay can be read as immutable instead.
        if (access == Access::Immutable) {
            flags |= SQLITE_OPEN_URI;
            name = fileUri(file) + "?mode=ro&immutable=1";
        }
        int rc = sqlite3_open_v2(name.c_str(), out, flags, nullptr);
        if (rc != SQLITE_OK) {
            error = *out ? sqlite3_errmsg(*out) : "out of memory";
            sqlite3_close_v2(*out);
            *out = nullptr;
        }
        return rc;
    }

    bool walIsEmpty() const {
        struct stat st{};
        return ::stat((path + "-wal").c_str(), &st) != 0 || st.st_size == 0;
    }

    // Builds a store under the name `tmp` holding `rows`, ready to be renamed into place.
    bool buildFresh(const std::string& tmp, const EntryMap& rows, std::string& reason) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) removeQuietly(tmp + suffix);
        sqlite3* fresh = nullptr;
        int rc = sqlite3_open_v2(tmp.c_str(), &fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        bool ok = rc == SQLITE_OK;
        if (ok) {
            std::string sql = std::string("BEGIN; ") + kCreateTable + "; PRAGMA application_id = " +
                              std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                              std::to_string(kSchemaVersion) + ";";
            ok = sqlite3_exec(fresh, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        if (ok && !rows.empty()) {
            sqlite3_stmt* s = nullptr;
            ok = sqlite3_prepare_v2(fresh, replaceSql(1).c_str(), -1, &s, nullptr) == SQLITE_OK;
            for (auto it = rows.begin(); ok && it != rows.end(); ++it) {
                bindRow(s, 0, *it);
                ok = sqlite3_step(s) == SQLITE_DONE;
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
        }
        ok = ok && sqlite3_exec(fresh, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) reason = "cannot create " + tmp + ": " + (fresh ? sqlite3_errmsg(fresh) : "out of memory");
        if (sqlite3_close_v2(fresh) != SQLITE_OK && ok) {
            ok = false;
            reason = "cannot close " + tmp;
        }
        if (!ok) removeQuietly(tmp);
        return ok;
    }

    bool placeFresh(const std::string& tmp, std::string& reason) {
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

    bool createFresh(std::string& reason) {
        const std::string tmp = path + ".new";
        return buildFresh(tmp, {}, reason) && placeFresh(tmp, reason);
    }

    // Renames a damaged file (and its write-ahead log) aside so it can be looked at later.
    bool setAside(const std::string& why, std::string& aside, std::string& reason) {
        const std::string base = path + ".damaged-" + timeStamp();
        aside = base;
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
        return true;
    }

    // Every row of a damaged store that SQLite can still read: the table in key order up to the
    // first unreadable page, then backwards from the end up to the last one.
    std::size_t salvage(EntryMap& out) {
        sqlite3* s = nullptr;
        std::string error;
        if (openFile(path, Access::ReadOnly, &s, error) != SQLITE_OK &&
            openFile(path, Access::Immutable, &s, error) != SQLITE_OK)
            return 0;
        configure(s, timing.frameWaitMs);
        auto query = [s](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
            sqlite3_stmt* q = nullptr;
            int rc = sqlite3_prepare_v2(s, sql, -1, &q, nullptr);
            while (rc == SQLITE_OK || rc == SQLITE_ROW) {
                if ((rc = sqlite3_step(q)) == SQLITE_ROW) row(q);
            }
            sqlite3_finalize(q);
            return rc == SQLITE_DONE;
        };
        // Rows only from our own table as we make it, never from some other database.
        int appId = 0;
        bool ours = false;
        query("PRAGMA application_id", [&](sqlite3_stmt* q) { appId = sqlite3_column_int(q, 0); });
        query("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
              [&](sqlite3_stmt* q) { ours = columnText(q, 0) == kCreateTable; });
        if (ours && appId == kApplicationId) {
            auto keep = [&out](sqlite3_stmt* q) {
                Entry e;
                const int kind = sqlite3_column_int(q, 1);
                if (kind == static_cast<int>(Kind::Int) && sqlite3_column_type(q, 2) == SQLITE_INTEGER &&
                    sqlite3_column_type(q, 3) == SQLITE_NULL) {
                    const sqlite3_int64 v = sqlite3_column_int64(q, 2);
                    if (v < INT32_MIN || v > INT32_MAX) return;
                    e.kind = Kind::Int;
                    e.intValue = static_cast<int>(v);
                } else if (kind == static_cast<int>(Kind::Text) && sqlite3_column_type(q, 2) == SQLITE_NULL &&
                           sqlite3_column_type(q, 3) == SQLITE_TEXT) {
                    e.kind = Kind::Text;
                    e.text = columnText(q, 3);
                } else {
                    return;
                }
                out.emplace(columnText(q, 0), std::move(e));
            };
            if (!query("SELECT key, kind, int_value, text_value FROM prefs ORDER BY key", keep))
                query("SELECT key, kind, int_value, text_value FROM prefs ORDER BY key DESC", keep);
        }
        sqlite3_close_v2(s);
        return out.size();
    }

    // Opens the existing file at `path`, checks it is one of our stores and intact, and reads
    // every entry into `loadInto`. Where it cannot be written it is opened for reading only.
    AttachResult openExisting(std::string& reason, EntryMap& loadInto, int busyMs) {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) {
            reason = std::string("cannot read the file: ") + std::strerror(errno);
            return AttachResult::Failed;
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
        AttachResult r = openChecked(reason, &loadInto, busyMs, Access::ReadWrite);
        if (r == AttachResult::Failed && !isLock(failRc)) {
            const std::string why = reason;
            closeDb();
            r = openChecked(reason, &loadInto, busyMs, Access::ReadOnly);
            if (r == AttachResult::Failed && !isLock(failRc) && walIsEmpty()) {
                closeDb();
                r = openChecked(reason, &loadInto, busyMs, Access::Immutable);
            }
            if (r == AttachResult::Ok) readOnlyWhy = why;
            if (r == AttachResult::Failed) reason = why;
        } else if (r == AttachResult::Ok && readOnly) {
            readOnlyWhy = "the file or its folder cannot be written";
        }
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
        failRc = rc;
        return isDamage(rc) ? AttachResult::Damaged : AttachResult::Failed;
    }

    static std::string replaceSql(std::size_t rows) {
        std::string sql = "REPLACE INTO prefs (key, kind, int_value, text_value) VALUES ";
        for (std::size_t i = 0; i < rows; ++i) sql += i ? ", (?, ?, ?, ?)" : "(?, ?, ?, ?)";
        return sql;
    }

    AttachResult setupFailure(const std::string& what, std::string& reason) {
        reason = what + ": " + errorText();
        failRc = sqlite3_extended_errcode(db);
        return AttachResult::Failed;
    }

    bool checkedBefore() const {
        struct stat st{};
        return checkedKnown && ::stat(path.c_str(), &st) == 0 && st.st_dev == checkedDev && st.st_ino == checkedIno;
    }

    AttachResult openChecked(std::string& reason, EntryMap* loadInto, int busyMs, Access access) {
        failRc = SQLITE_OK;
        std::string error;
        int rc = openFile(path, access, &db, error);
        if (rc != SQLITE_OK) {
            reason = "cannot open: " + error;
            failRc = rc;
            return isDamage(rc) ? AttachResult::Damaged : AttachResult::Failed;
        }
        configure(db, busyMs);
        readOnly = access != Access::ReadWrite || sqlite3_db_readonly(db, "main") == 1;

        // Integrity: report the first problem found.
        sqlite3_stmt* s = nullptr;
        if (!checkedBefore()) {
            rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &s, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(s);
            std::string check = rc == SQLITE_ROW ? columnText(s, 0) : "";
            std::replace(check.begin(), check.end(), '\n', ' ');
            sqlite3_finalize(s);
            if (rc != SQLITE_ROW) return sqliteFailure(rc, "unreadable", reason);
            if (check != "ok") {
                reason = "integrity check failed: " + check;
                return AttachResult::Damaged;
            }
        }

        AttachResult r = checkSchema(reason);
        if (r != AttachResult::Ok) return r;
        if (loadInto) {
            r = load(*loadInto, reason);
            if (r != AttachResult::Ok) return r;
        }
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0) {
            checkedKnown = true;
            checkedDev = st.st_dev;
            checkedIno = st.st_ino;
        }
        if (readOnly) return AttachResult::Ok;
        // Only a file known to be ours is switched over, so a foreign file moved aside stays as it was.
        // WAL with synchronous=NORMAL: a commit appends to the log and returns without fsync; the
        // data sits in the OS cache, so a killed or crashed game process loses nothing that
        // commit() returned for, and the checksummed log never leaves a torn transaction. Only a
        // power cut can drop the last few commits (still without corrupting the file). FULL would
        // fsync on every frame's commit, which phone flash cannot afford at frame rate.
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s);
        std::string mode = rc == SQLITE_ROW ? columnText(s, 0) : "";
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
        bool blobsOk = false;
        bool blobIndex = false;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(s)) != SQLITE_ROW) break;
            ++objects;
            const std::string type = columnText(s, 0), name = columnText(s, 1), sql = columnText(s, 2);
            if (type == "table" && name == "prefs" && sql == kCreateTable) tableOk = true;
            if (type == "table" && name == "blobs" && sql == kCreateBlobTable) blobsOk = true;
            if (type == "index" && name == kBlobIndex && sqlite3_column_type(s, 2) == SQLITE_NULL) blobIndex = true;
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return sqliteFailure(rc, "cannot read the schema", reason);
        // The blob table came later: a store without it is as good.
        const bool withBlobs = blobsOk && blobIndex;
        if (!tableOk || objects != (withBlobs ? 3 : 1)) {
            reason = "wrong schema: the prefs table is missing or differs";
            return AttachResult::Damaged;
        }
        blobTable = withBlobs;
        return AttachResult::Ok;
    }

    AttachResult load(EntryMap& out, std::string& reason) {
        out.clear();
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, kind, int_value, text_value FROM prefs", -1, &s, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(s)) != SQLITE_ROW) break;
            Entry e;
            if (sqlite3_column_int(s, 1) == static_cast<int>(Kind::Int)) {
                e.kind = Kind::Int;
                e.intValue = sqlite3_column_int(s, 2);  // the table's check keeps it in 32 bits
            } else {
                e.kind = Kind::Text;
                e.text = columnText(s, 3);
            }
            out.insert_or_assign(columnText(s, 0), std::move(e));
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) {
            out.clear();
            return sqliteFailure(rc, "cannot read the entries", reason);
        }
        return AttachResult::Ok;
    }

    // Opens the store at `path`, creating it when absent, and replacing it with what can be read
    // of it when it is damaged.
    AttachResult attach(std::string& reason, EntryMap& loadInto, int busyMs) {
        if (!exists(path) && !createFresh(reason)) return AttachResult::Failed;
        AttachResult r = openExisting(reason, loadInto, busyMs);
        if (r != AttachResult::Damaged) return r;
        const std::string why = reason;
        checkedKnown = false;
        EntryMap kept;
        const std::size_t count = salvage(kept);
        const std::string tmp = path + ".new";
        std::string aside;
        // The fresh store is made before the damaged file moves, so a full disk keeps it in place.
        if (!buildFresh(tmp, kept, reason) || !setAside(why, aside, reason)) {
            removeQuietly(tmp);
            reason = "damaged (" + why + ") and cannot be replaced now: " + reason;
            rescued = std::move(kept);
            return AttachResult::Failed;
        }
        if (!placeFresh(tmp, reason)) {
            rescued = std::move(kept);
            return AttachResult::Failed;
        }
        Log::error("prefs: the store file " + path + " is damaged (" + why + "); it was moved aside to " + aside +
                   " and a fresh store is used, with the " + std::to_string(count) + " entries that could still be read");
        r = openExisting(reason, loadInto, busyMs);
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

    // Whether a read-only store might be writable now (cheap, to spare a reopen every try).
    bool mayWrite() const {
        const std::string folder = dataDir.empty() ? "." : dataDir;
        return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
    }

    // (Re)opens the store and takes over its values under the pending changes.
    bool connect(std::string& reason, int busyMs) {
        closeDb();
        if (!makeDataDir(reason)) return false;
        EntryMap fromFile;
        if (attach(reason, fromFile, busyMs) != AttachResult::Ok) {
            closeDb();
            adoptRescued();
            return false;
        }
        adopt(std::move(fromFile));
        for (auto it = blobs.begin(); it != blobs.end();) it = it->second.dirty ? std::next(it) : blobs.erase(it);
        loaded = true;
        lost = false;
        sqlite3_busy_timeout(db, timing.frameWaitMs);
        return true;
    }

    bool step(sqlite3_stmt* s, int& rc) {
        rc = sqlite3_step(s);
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

    bool writePending(std::string& err, int& rc) {
        if (!step(beginStmt, rc)) {
            err = errorText();
            return false;
        }
        bool ok = !wipe || step(deleteAllStmt, rc);
        std::vector<const Node*> group;
        group.reserve(kRowsPerStatement);
        auto flush = [&](bool partial) {
            if (group.size() == kRowsPerStatement) {
                for (std::size_t r = 0; r < group.size(); ++r) bindRow(replaceGroupStmt, static_cast<int>(r * 4), *group[r]);
                ok = ok && step(replaceGroupStmt, rc);
                group.clear();
            } else if (partial) {
                for (const Node* node : group) {
                    bindRow(replaceStmt, 0, *node);
                    ok = ok && step(replaceStmt, rc);
                }
                group.clear();
            }
        };
        for (std::size_t i = 0; ok && i < dirtyList.size(); ++i) {
            const Node& node = *dirtyList[i];
            if (node.second.kind == Kind::Deleted) {
                sqlite3_bind_text64(deleteStmt, 1, node.first.data(), node.first.size(), SQLITE_STATIC, SQLITE_UTF8);
                ok = step(deleteStmt, rc);
                continue;
            }
            group.push_back(&node);
            flush(false);
        }
        flush(true);
        if (ok && (dirtyBlobs > 0 || blobWipe)) ok = writeBlobs(rc);
        if (ok) ok = step(commitStmt, rc);
        if (!ok) err = errorText();
        sqlite3_clear_bindings(replaceStmt);
        sqlite3_clear_bindings(replaceGroupStmt);
        sqlite3_clear_bindings(deleteStmt);
        int ignored = 0;
        if (!ok && !sqlite3_get_autocommit(db)) step(rollbackStmt, ignored);
        return ok;
    }

    // Inside writePending's transaction. The table is made with the first blob written.
    bool createdBlobTable = false;
    bool writeBlobs(int& rc) {
        createdBlobTable = false;
        if (blobWipe && blobTable && (rc = sqlite3_exec(db, "DELETE FROM blobs", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return false;
        if (dirtyBlobs == 0) return true;
        if (!blobTable) {
            if ((rc = sqlite3_exec(db, kCreateBlobTable, nullptr, nullptr, nullptr)) != SQLITE_OK) return false;
            createdBlobTable = true;
        }
        sqlite3_stmt* put = nullptr;
        sqlite3_stmt* del = nullptr;
        bool ok = (rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO blobs (key, data) VALUES (?1, ?2)", -1, &put, nullptr)) == SQLITE_OK &&
                  (rc = sqlite3_prepare_v2(db, "DELETE FROM blobs WHERE key = ?1", -1, &del, nullptr)) == SQLITE_OK;
        for (auto it = blobs.begin(); ok && it != blobs.end(); ++it) {
            if (!it->second.dirty) continue;
            sqlite3_stmt* st = it->second.present ? put : del;
            sqlite3_bind_text64(st, 1, it->first.data(), it->first.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (it->second.present)
                sqlite3_bind_blob64(st, 2, it->second.data.data(), it->second.data.size(), SQLITE_STATIC);
            ok = step(st, rc);
        }
        sqlite3_finalize(put);
        sqlite3_finalize(del);
        return ok;
    }

    void recovered(std::size_t saved) {
        if (failing)
            Log::info("prefs: the store " + path + " can be written again; the " + std::to_string(saved) +
                      " changes kept in memory meanwhile are saved");
        failing = false;
        lastError.clear();
    }

    void commitDone() {
        const std::size_t saved = dirtyList.size();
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
        for (auto& [key, b] : blobs) b.dirty = false;
        dirtyBlobs = 0;
        if (createdBlobTable) blobTable = true;
        createdBlobTable = false;
        blobWipe = false;
        ++commits;
        recovered(saved);
    }

    // Logs when the store starts failing or fails in a new way, not on every try of a lasting
    // fault, and spaces the tries out.
    void failed(const std::string& err) {
        if (!failing || err != lastError) {
            if (dirty())
                Log::error("prefs: could not save " + std::to_string(dirtyList.size()) + " changes to " + path + " (" +
                           err + "); they are kept in memory and saving is retried");
            else
                Log::error("prefs: cannot use the store " + path + " (" + err + "); it is tried again");
        }
        failing = true;
        lastError = err;
        nextTry = wallSeconds() + timing.retrySeconds;
    }

    // Reported when the store went read-only (at open, or by the failure that led here), not at
    // every try, whatever step of the reopen failed this time.
    void stillReadOnly() {
        if (!failing) return failed(readOnlyWhy);
        nextTry = wallSeconds() + timing.retrySeconds;
    }

    void commit(bool force) {
        if (!wanted || (!dirty() && loaded)) return;
        if (failing && !force && wallSeconds() < nextTry) return;
        std::string reason;
        if (db && !stillInPlace()) {
            Log::error("prefs: the store file " + path + " was removed or replaced while open");
            closeDb();
            lost = true;
            markAllForRewrite();
        }
        if (!db || readOnly) {
            if (db && !mayWrite()) return stillReadOnly();
            const bool wasLost = lost;
            if (!connect(reason, force ? timing.openWaitMs : timing.frameWaitMs)) return failed(reason);
            if (wasLost) Log::info("prefs: store file " + path + " made again; all values are written to it");
            if (readOnly) return stillReadOnly();
            if (!dirty()) return recovered(0);
        }
        int rc = SQLITE_OK;
        if (writePending(reason, rc)) {
            commitDone();
            return;
        }
        failed(reason);
        // A connection that lost its right to write is opened again on the next try.
        if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) closeDb();
    }
};

Prefs::Prefs() : impl_(std::make_unique<Impl>()) {}

Prefs::~Prefs() { close(); }

bool Prefs::open(const std::string& dataDir) {
    close();
    Impl& m = *impl_;
    m.dataDir = dataDir;
    m.path = ((dataDir.empty() ? fs::path(".") : fs::path(dataDir)) / kFileName).string();
    m.wanted = true;
    m.lost = false;
    m.loaded = false;
    m.failing = false;
    m.checkedKnown = false;
    m.lastError.clear();
    std::string reason;
    if (!m.connect(reason, m.timing.openWaitMs)) {
        Log::error("prefs: the store " + m.path + " cannot be used now (" + reason +
                   "); values are kept in memory and it is tried again");
    } else if (m.readOnly) {
        Log::warn("prefs: the store " + m.path + " can only be read (" + m.readOnlyWhy +
                  "); its progress is shown, and changes are kept in memory until it can be written");
        reason = m.readOnlyWhy;
    } else {
        return true;
    }
    m.failing = true;
    m.lastError = reason;
    m.nextTry = wallSeconds() + m.timing.retrySeconds;
    return m.db != nullptr;
}

void Prefs::close() {
    Impl& m = *impl_;
    if (!m.wanted) return;
    if (m.db) sqlite3_busy_timeout(m.db, m.timing.openWaitMs);
    m.commit(true);
    if (dirty()) Log::error("prefs: closing " + m.path + " with " + std::to_string(m.dirtyList.size()) + " unsaved changes");
    m.closeDb();
    m.wanted = false;
    m.lost = false;
    m.failing = false;
}

bool Prefs::isOpen() const { return impl_->db != nullptr; }

bool Prefs::readOnly() const { return impl_->db != nullptr && impl_->readOnly; }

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
    // Before the file could be read, a key not seen may still be in it.
    if (!impl_->find(key) && impl_->loaded) return;
    Entry& e = impl_->touch(key);
    e.kind = Kind::Deleted;
    e.intValue = 0;
    e.text.clear();
}

void Prefs::deleteAll() {
    impl_->entries.clear();
    impl_->dirtyList.clear();
    impl_->rescued.clear();
    impl_->wipe = true;
    impl_->blobs.clear();
    impl_->dirtyBlobs = 0;
    impl_->blobWipe = true;
}

const std::string* Prefs::getBlob(std::string_view key) const {
    const BlobEntry* b = impl_->findBlob(key);
    return b && b->present ? &b->data : nullptr;
}

bool Prefs::setBlob(std::string_view key, std::string_view bytes) {
    if (bytes.size() > maxBlobBytes) {
        Log::error("prefs: the blob " + std::string(key) + " is " + std::to_string(bytes.size()) +
                   " bytes, over the limit of " + std::to_string(maxBlobBytes) + "; it is not stored");
        return false;
    }
    BlobEntry& b = impl_->touchBlob(key);
    b.present = true;
    b.data.assign(bytes);
    return true;
}

void Prefs::deleteBlob(std::string_view key) {
    BlobEntry& b = impl_->touchBlob(key);
    b.present = false;
    b.data.clear();
}

std::vector<std::string> Prefs::keys() const {
    std::vector<std::string> out;
    out.reserve(impl_->entries.size());
    for (const auto& [key, e] : impl_->entries)
        if (e.kind != Kind::Deleted) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

void Prefs::commit() { impl_->commit(false); }

bool Prefs::dirty() const { return impl_->dirty(); }

std::uint64_t Prefs::commitCount() const { return impl_->commits; }

void Prefs::setTiming(const Timing& timing) { impl_->timing = timing; }

// Each engine gets its store, opened later on the data folder (Prefs::open).
ZV_ENGINE_MODULE(store) { e.provideStore(std::make_unique<Prefs>()); }

}  // namespace engine
