// Class-wide settings: text values by dotted key ("web.timeout", "JAds.appId").
// Loaded from assets/config/settings.toml (a small TOML subset) and overridden by --set key=value.
// The keys of the loaded file, plus those declared by code, are the known keys; an override of any
// other key is refused so a typo on the command line cannot pass silently.
// Main thread only. Depends on engine/platform/log.h for warnings about unreadable values.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings {
public:
    // Reads a settings file. Every bad line adds "NAME:LINE: what is wrong" to `errors` and is
    // skipped; the rest loads. Answers true when the file was read without any error.
    static bool loadFile(const std::string& path, std::vector<std::string>& errors);
    // Same parser over text already in memory; `fileName` prefixes the error lines.
    static bool loadText(std::string_view text, std::string_view fileName,
                         std::vector<std::string>& errors);

    // "key=value" from the command line; the value is taken raw, surrounding double quotes are
    // stripped. Unknown keys are refused with `unknown setting "KEY"` and change nothing.
    static bool applyOverride(std::string_view keyEqualsValue, std::string& error);

    // Makes `key` known; sets `defaultValue` only when the key has no value yet.
    static void declare(std::string_view key, std::string_view defaultValue);

    static bool has(std::string_view key);
    static std::string get(std::string_view key, std::string_view def = "");
    // Missing key: `def`. Present but unreadable: `def` and a warning naming the key.
    static int getInt(std::string_view key, int def = 0);
    static float getFloat(std::string_view key, float def = 0.0f);
    // true/false, 1/0, yes/no, on/off in any case.
    static bool getBool(std::string_view key, bool def = false);

    // Sets a value and makes the key known (tests and code that computes a setting).
    static void set(std::string_view key, std::string_view value);
    // All known keys, sorted.
    static std::vector<std::string> keys();
    static void reset();
};

}  // namespace engine
