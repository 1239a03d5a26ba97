// Persistent key-value store: text keys holding a 32-bit integer or a text, kept in
// <dataDir>/prefs.sqlite. Reads and writes go to an in-memory map loaded at open, so every read
// sees every write at once; changes are buffered and written by commit() in one SQLite transaction
// (the frame loop calls it at end of frame, on focus loss and at quit). A store that cannot be
// used for a passing reason (locked, full, read-only, out of file descriptors) never loses a value:
// changes wait in memory and are written once it can be written again.
// Depends on SQLite (hidden behind the implementation) and engine/platform/log.h.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/services.h"

namespace engine {

class Prefs : public StoreService {
public:
    Prefs();
    ~Prefs() override;  // commits and closes
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Opens or creates <dataDir>/prefs.sqlite, creating dataDir when needed, waiting up to
    // Timing::openWaitMs for another process's lock. A damaged file (SQLite reports corruption, the
    // integrity check fails, or it is not one of our stores) is salvaged: every row that can still be
    // read goes into a fresh store, and the damaged file is renamed aside to
    // prefs.sqlite.damaged-<YYYYMMDD-HHMMSS>[-n], with an error logged. Nothing else moves a file.
    // A store that can only be read is opened read-only (isOpen() and readOnly() true). Returns
    // false when no store can be used now: the values then live in memory and commit() tries again.
    // Changes made while no store was open are kept and applied over what the file holds.
    bool open(const std::string& dataDir);
    void close();  // commit, then close
    bool isOpen() const;
    bool readOnly() const;  // open, but changes stay in memory until the store can be written
    // The file in use (or the one that could not be opened); empty before the first open().
    const std::string& path() const;

    int getInt(std::string_view key, int defaultValue = 0) const;  // default also when key holds text
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;  // default also when key holds int
    bool hasKey(std::string_view key) const;
    bool hasInt(std::string_view key) const;
    bool hasString(std::string_view key) const;
    void setInt(std::string_view key, int value);  // replaces a text of the same key
    void setString(std::string_view key, std::string_view value);  // replaces an int of the same key
    void deleteKey(std::string_view key);
    void deleteAll();  // every key and every blob
    std::vector<std::string> keys() const;  // sorted, for tools and tests

    // Blobs: byte strings under text keys, in a table of their own beside the keys (made when the
    // first blob is written, so a store without blobs stays as it was). Read from the file when
    // first asked for and kept; written by the same commit() as the keys. Null when absent.
    static constexpr std::size_t maxBlobBytes = 1 << 20;
    const std::string* getBlob(std::string_view key) const;
    // False (logged, nothing changed) when `bytes` is over maxBlobBytes.
    bool setBlob(std::string_view key, std::string_view bytes);
    void deleteBlob(std::string_view key);

    // Writes every change since the last successful commit in one transaction. No-op when nothing
    // changed or open() was never called. On failure the error is logged once and the changes stay
    // pending; later calls try again (reopening the store when needed) at most once every
    // Timing::retrySeconds, and the log says when the store can be written again.
    void commit() override;
    bool dirty() const;                 // changes not yet on disk
    std::uint64_t commitCount() const;  // successful commits that wrote something

    struct Timing {
        int openWaitMs = 5000;      // for another process's lock, at open and at close
        int frameWaitMs = 20;       // for a lock, in a frame's commit
        double retrySeconds = 1.0;  // between tries while the store cannot be used
    };
    void setTiming(const Timing& timing);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
