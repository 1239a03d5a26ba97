// Class-wide settings: text values by dotted key ("web.timeout", "JAds.appId").
// Loaded from assets/config/settings.toml (TOML, read with toml++) and overridden by --set
// key=value. The keys of the loaded file, plus those declared by code, are the known keys; an
// override of any other key is refused so a typo on the command line cannot pass silently.
// A setting declared with a rule (a range, a fixed set of words) only ever holds a value that keeps
// it: the file, --set, set() and values that arrived before the declaration are all checked.
// Main thread only. Depends on engine/platform/log.h for warnings about unreadable values.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a setting's value must be.
class SettingRule {
public:
    SettingRule() = default;  // any text
    static SettingRule integer(long long min, long long max);
    // A number above `above` (excluded) and at most `atMost`.
    static SettingRule number(double above, double atMost);
    // Exactly one of the words, case included.
    static SettingRule oneOf(std::vector<std::string> allowed);

    // Empty when `value` keeps the rule, else "must be ..., not "value"", naming what is allowed.
    std::string check(std::string_view value) const;

private:
    enum class Kind { Any, Integer, Number, OneOf } kind_ = Kind::Any;
    long long min_ = 0, max_ = 0;
    double above_ = 0, atMost_ = 0;
    std::vector<std::string> allowed_;
};

class Settings {
public:
    // Reads a settings file. Every bad line adds "NAME:LINE: what is wrong" to `errors` and is
    // skipped; the rest loads. Answers true when the file was read without any error.
    static bool loadFile(const std::string& path, std::vector<std::string>& errors);
    // Same parser over text already in memory; `fileName` prefixes the error lines.
    static bool loadText(std::string_view text, std::string_view fileName,
                         std::vector<std::string>& errors);

    // "key=value" from the command line; the value is taken raw, surrounding double quotes are
    // stripped. Unknown keys are refused with `unknown setting "KEY"`, values that break the key's
    // rule with `setting "KEY" must be ...`; either changes nothing.
    static bool applyOverride(std::string_view keyEqualsValue, std::string& error);

    // Makes `key` known; sets `defaultValue` only when the key has no value yet. With a rule, a
    // value that is already there and breaks it is replaced by the default (and logged).
    static void declare(std::string_view key, std::string_view defaultValue, SettingRule rule = {});

    static bool has(std::string_view key);
    static std::string get(std::string_view key, std::string_view def = "");
    // Missing key: `def`. Present but unreadable: `def` and a warning naming the key.
    static int getInt(std::string_view key, int def = 0);
    static float getFloat(std::string_view key, float def = 0.0f);
    // true/false, 1/0, yes/no, on/off in any case.
    static bool getBool(std::string_view key, bool def = false);

    // Sets a value and makes the key known (tests and code that computes a setting). A value that
    // breaks the key's rule is refused with an error in the log; false then.
    static bool set(std::string_view key, std::string_view value);
    // All known keys, sorted.
    static std::vector<std::string> keys();
    // Forgets every value (declared rules stay).
    static void reset();
};

}  // namespace engine
