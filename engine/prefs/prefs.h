// Persistent key-value store: text keys holding a 32-bit integer or a text, kept in
// <dataDir>/prefs.sqlite. Reads and writes go to an in-memory map loaded at open, so every read
// sees every write at once; changes are buffered and written by commit() in one SQLite transaction
// (the frame loop calls it at end of frame, on focus loss and at quit).
// Depends on SQLite (hidden behind the implementation) and engine/platform/log.h.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Prefs {
public:
    Prefs();
    ~Prefs();  // commits and closes
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Opens or creates <dataDir>/prefs.sqlite, creating dataDir when needed. A damaged or
    // unreadable file is renamed aside to prefs.sqlite.damaged-<YYYYMMDD-HHMMSS>[-n], logged as an
    // error, and a fresh store is used. Returns false only when no store can be made at all; the
    // values then live in memory only. Changes made while no store was open are kept and applied
    // over what the file holds.
    bool open(const std::string& dataDir);
    void close();  // commit, then close
    bool isOpen() const;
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
    void deleteAll();
    std::vector<std::string> keys() const;  // sorted, for tools and tests

    // Writes every change since the last successful commit in one transaction. No-op when nothing
    // changed or no store is open. On failure the error is logged and the changes stay pending for
    // the next call.
    void commit();
    bool dirty() const;                 // changes not yet on disk
    std::uint64_t commitCount() const;  // successful commits that wrote something

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
