// Platform layer: the settings file and overrides, links and quitting, and the seeded random
// ranges the scenario runner relies on for reproducible runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "tests/temp_dir.h"

namespace {

using engine::Application;
using engine::Journal;
using engine::Log;
using engine::Random;
using engine::Settings;

// Exercises Settings, Application and Random through their return values and through what they
// write to Log and Journal. Settings and Application keep static state between calls, so the tests
// that use them hold a CleanState for their whole body. Log and Journal are not cleared by it; a
// test takes total() as a mark and then reads only what since() returns after that mark. The
// Random tests set a seed before they draw, which makes their statistical checks repeatable, and
// one compares the draws with std::mt19937.
bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Every test starts and ends with empty settings and a fresh application state.
struct CleanState {
    CleanState() { clear(); }
    // The destructor clears too because a failed ASSERT returns from the test early; without it
    // the leftover settings would reach the next test.
    ~CleanState() { clear(); }
    static void clear() {
        Settings::reset();
        Application::reset();
    }
};

// Writes `text` to a fresh settings.toml and loads it.
bool loadAsFile(const std::string& text, std::vector<std::string>& errors) {
    zvtest::TempDir dir("zv_settings");
    const auto path = dir / "settings.toml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadFile reads it. Binary mode keeps the line endings exactly as the test wrote
    // them.
    std::ofstream(path, std::ios::binary) << text;
    return Settings::loadFile(path.string(), errors);
}

// --- Settings -------------------------------------------------------------------------------

TEST(Settings, ShippedFileLoadsWithoutErrorsAndHoldsWellFormedValues) {
    CleanState clean;
    std::vector<std::string> errors;
    // The path is built by joining adjacent literals, so ZV_ASSET_DIR must be defined as a quoted
    // string.
    ASSERT_TRUE(Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();

    EXPECT_EQ(Settings::get("JAds.appId"), "zevrando");
    const std::string endpoint = Settings::get("JAds.xmlUrlAndroid");
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    // The same form is used for the prefix checks further down.
    EXPECT_EQ(endpoint.rfind("http", 0), 0u);
    EXPECT_TRUE(endpoint.ends_with("/mobilegames/datagames/selectgamecontroller.php"));
    const std::string images = Settings::get("JAds.imagePathUrl");
    EXPECT_EQ(images.rfind("http", 0), 0u);
    EXPECT_TRUE(images.ends_with("/mobilegames/datagames/imgads/"));
    EXPECT_EQ(Settings::get("JAds.playStoreHomePage"), Settings::get("JAds.moreGameUrlAndroid"));

    const std::string video = Settings::get("JAds.videoAndroidId");
    // From here the identifiers are checked by length and character set, so a cut or mistyped
    // value is caught without repeating the value in the test.
    EXPECT_EQ(video.size(), 7u);
    EXPECT_TRUE(std::all_of(video.begin(), video.end(),
                            [](char c) { return c >= '0' && c <= '9'; }));
    const std::string sdkKey = Settings::get("JAds.applovinID");
    EXPECT_EQ(sdkKey.size(), 86u);
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    EXPECT_TRUE(std::all_of(sdkKey.begin(), sdkKey.end(),
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }));
    EXPECT_EQ(Settings::get("JAds.googleLeaderBoardAndroidID").size(), 18u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Settings::get("JAds.googleAchievementIDs." + std::to_string(i)).size(), 18u) << i;
    // Index 5 has to exist as a key even though the loop above covers only 0 to 4.
    EXPECT_TRUE(Settings::has("JAds.googleAchievementIDs.5"));
    EXPECT_EQ(Settings::get("JAds.googleAchievementIDs.5", "x"), "");
    for (const char* key : {"JAds.googleAndroidAppId", "JAds.googleAndroidInterestitialId",
                            "JAds.googleAndroidRewardedVideoId", "JAds.googleAndroidBannerId",
                            "JAds.youTubeSubUrl", "JAds.facebookPage", "JAds.moreGameUrlAndroid"})
        EXPECT_FALSE(Settings::get(key).empty()) << key;
    // Links the game opens must pass the link check.
    for (const char* key : {"JAds.youTubeSubUrl", "JAds.facebookPage", "JAds.moreGameUrlAndroid"})
        EXPECT_EQ(Application::checkURL(Settings::get(key)), "") << key;

    // The default device's version (text before the first "/", after "Android OS") is above 5.
    const std::string os = Settings::get("platform.os");
    // This must stop the test on failure, since the next line relies on the prefix being exactly
    // 11 characters long.
    ASSERT_EQ(os.rfind("Android OS ", 0), 0u);
    // For "Android OS 9 / API-28" the slash is at index 13, so substr(11, 2) yields "9 " and stof
    // reads 9.
    EXPECT_GT(std::stof(os.substr(11, os.find('/') - 11)), 5.0f);
    EXPECT_FALSE(Settings::get("platform.identifier").empty());
    EXPECT_FALSE(Settings::get("platform.productName").empty());

    EXPECT_EQ(Settings::getInt("web.timeout"), 30);
    EXPECT_EQ(Settings::getInt("web.maxBody"), 8388608);
    EXPECT_EQ(Settings::getInt("web.maxPictureSide"), 4096);
    EXPECT_EQ(Settings::get("ads.google"), "ready");
    EXPECT_EQ(Settings::get("ads.video"), "ready");
    EXPECT_EQ(Settings::get("ads.reward"), "ready");
    EXPECT_EQ(Settings::get("services.signin"), "ok");
    EXPECT_EQ(Settings::get("game.menu"), "car");
}

TEST(Settings, ReadsEveryValueForm) {
    CleanState clean;
    // Each line of the text carries one syntax variation, and the checks below follow the same
    // order. The byte-order mark comes first because it is only valid at the very start.
    const std::string text =
        "\xEF\xBB\xBF# leading byte-order mark and a comment\n"
        "top = 'before any section'\n"
        "\n"
        "[alpha]   # comment after a header\n"
        "  name = \"Q\\\"uote\\\\ \\n\\t\\u00e9\\U0001F600\"\n"
        "raw = 'C:\\path\\no \"escapes\"'\n"
        "int = -1_000\n"
        "plus = +42\n"
        "zero = 0\n"
        "ratio = 3.25   # trailing comment\n"
        "exp = 1e-3\n"
        "exp2 = -2.5E+2\n"
        "yes = true\n"
        "no = false\n"
        "hash = \"a # not a comment\"\n"
        "\"quoted key\" = 1\n"
        "dotted.part = 'd'\r\n"
        "[ beta . gamma ]\n"
        "\tk=\"v\"\n"
        "empty = \"\"\n"
        "ml = \"\"\"\ntwo\nlines\"\"\"\n"
        "inl = {x = 1, y = 'z'}\n"
        "when = 1979-05-27\n";
    std::vector<std::string> errors;
    ASSERT_TRUE(Settings::loadText(text, "settings.toml", errors)) << errors.front();
    EXPECT_EQ(Settings::get("top"), "before any section");
    EXPECT_EQ(Settings::get("alpha.name"), "Q\"uote\\ \n\t\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(Settings::get("alpha.raw"), "C:\\path\\no \"escapes\"");
    // A number is kept as normalised text, not as it was written: -1_000 loses its underscore.
    EXPECT_EQ(Settings::get("alpha.int"), "-1000");
    EXPECT_EQ(Settings::getInt("alpha.int"), -1000);
    EXPECT_EQ(Settings::getInt("alpha.plus"), 42);
    // The default differs from the stored value, so a getter that wrongly fell back would return 9
    // and fail. The check on "no" uses a default of true for the same reason.
    EXPECT_EQ(Settings::getInt("alpha.zero", 9), 0);
    EXPECT_FLOAT_EQ(Settings::getFloat("alpha.ratio"), 3.25f);
    EXPECT_FLOAT_EQ(Settings::getFloat("alpha.exp"), 0.001f);
    EXPECT_FLOAT_EQ(Settings::getFloat("alpha.exp2"), -250.0f);
    EXPECT_TRUE(Settings::getBool("alpha.yes"));
    EXPECT_FALSE(Settings::getBool("alpha.no", true));
    EXPECT_EQ(Settings::get("alpha.hash"), "a # not a comment");
    EXPECT_EQ(Settings::get("alpha.quoted key"), "1");
    // This line of the text ends in CRLF; the carriage return must not become part of the value.
    EXPECT_EQ(Settings::get("alpha.dotted.part"), "d");
    // Spaces around the dots of the section header are not part of the key.
    EXPECT_EQ(Settings::get("beta.gamma.k"), "v");
    EXPECT_TRUE(Settings::has("beta.gamma.empty"));
    // A key stored with an empty value counts as present, so the default is not used.
    EXPECT_EQ(Settings::get("beta.gamma.empty", "default"), "");
    EXPECT_EQ(Settings::get("beta.gamma.ml"), "two\nlines");  // the newline after the quotes is dropped
    EXPECT_EQ(Settings::getInt("beta.gamma.inl.x"), 1);  // inline tables flatten like dotted keys
    EXPECT_EQ(Settings::get("beta.gamma.inl.y"), "z");
    EXPECT_EQ(Settings::get("beta.gamma.when"), "1979-05-27");
    // The sum is 1 key before any section, 13 under alpha and 6 under beta.gamma. The inline table
    // adds its two members but no key of its own.
    EXPECT_EQ(Settings::keys().size(), 20u);
}

TEST(Settings, BadLinesAreReportedWithTheirLineAndTheRestLoads) {
    CleanState clean;
    struct Bad {
        const char* line;
        const char* message;
    };
    // The messages are fragments to be found inside the full error text. Their order matters,
    // because errors are later compared with this table by index.
    const Bad bads[] = {
        {"novalue", "key-value pair"},
        {"= 5", "expected keys, tables, whitespace or comments, saw '='"},
        {"k1 =", "key-value pair"},
        {"k2 = # only a comment", "expected value, saw '#'"},
        {"k3 = \"unterminated", "string"},
        {"k4 = 'unterminated", "literal string"},
        {"k5 = \"bad \\q escape\"", "unknown escape sequence '\\q'"},
        {"k6 = \"\\u12\"", "expected hex digit"},
        {"k7 = \"\\uD800\"", "unicode surrogates"},
        {"k8 = 1979-13-01", "date"},
        {"k9 = 12abc", "expected digit, saw 'a'"},
        {"k10 = 0123", "leading zeroes are prohibited"},
        {"k11 = 1__0", "underscores may only follow digits"},
        {"k12 = 1.", "floating-point"},
        {"k13 = True", "expected 'true', saw 'T'"},
        {"k14 = [1, 2]", "arrays are not supported in settings (key \"sec.k14\")"},
        {"k15 = \"a\" trailing", "expected a comment or whitespace, saw 't'"},
        {"k16 = 1 2", "expected a comment or whitespace, saw '2'"},
        {"k17 = 99999999999999999999", "is not representable in 64 bits"},
        {"k18 = \"tab\tok but bell\a is not\"", "unescaped control characters"},
        {"k19 = 'caf\xc3\xa9'", "a character beyond ASCII (write it as \\uXXXX in a string)"},
        {"bad key = 1", "expected '=', saw 'k'"},
        {"k$ = 1", "expected '=', saw '$'"},
        {"good0 = 2", "cannot redefine existing integer 'good0'"},
        {"[[array]]", "arrays are not supported in settings (key \"array\")"},
    };
    // Good lines around every bad one: good0 before the first bad line, goodN after bad line N.
    std::string text = "# header comment\n[sec]\ngood0 = 0\n";
    std::vector<int> badLineNumbers;
    int line = 3;
    int goods = 1;
    for (const auto& bad : bads) {
        if (std::string(bad.line) == "[[array]]") break;  // ends the section, kept last below
        text += std::string(bad.line) + "\n";
        badLineNumbers.push_back(++line);
        text += "good" + std::to_string(goods++) + " = 'ok'\n";
        ++line;
    }
    // This entry is appended without a good line after it, as a key there would no longer belong
    // to [sec].
    text += std::string(bads[std::size(bads) - 1].line) + "\n";
    badLineNumbers.push_back(++line);

    std::vector<std::string> errors;
    EXPECT_FALSE(loadAsFile(text, errors));
    // Exactly one error per bad line is required, and the test stops here otherwise because the
    // loop indexes both lists together.
    ASSERT_EQ(errors.size(), std::size(bads));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const std::string prefix = "settings.toml:" + std::to_string(badLineNumbers[i]) + ": ";
        // The prefix holds the bare file name, not the temporary directory it was loaded from.
        EXPECT_EQ(errors[i].rfind(prefix, 0), 0u) << errors[i] << " (wanted " << prefix << ")";
        EXPECT_NE(errors[i].find(bads[i].message), std::string::npos)
            << errors[i] << " (wanted " << bads[i].message << ")";
    }
    EXPECT_EQ(Settings::get("sec.good0"), "0");  // the duplicate did not replace it
    // A bad line must not take its neighbours with it: the good line after each one has to be
    // loaded under the same section.
    for (int g = 1; g < goods; ++g) EXPECT_EQ(Settings::get("sec.good" + std::to_string(g)), "ok");
    // A refused line leaves no key behind, not even with a partial or empty value.
    for (int k = 1; k <= 19; ++k) EXPECT_FALSE(Settings::has("sec.k" + std::to_string(k))) << k;
}

TEST(Settings, KeysUnderABrokenHeaderAreRefusedNotMisplaced) {
    CleanState clean;
    std::vector<std::string> errors;
    EXPECT_FALSE(loadAsFile("[ok]\na = 1\n[broken\nb = 2\n[ok2]\nc = 3\n", errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("settings.toml:3: Error while parsing table header", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "settings.toml:4: key \"b\" is under the broken section header of line 3");
    EXPECT_EQ(Settings::get("ok.a"), "1");
    EXPECT_EQ(Settings::get("ok2.c"), "3");
    // The key must neither slip into the previous section nor land at the top level, where it
    // could silently set something else.
    EXPECT_FALSE(Settings::has("ok.b"));
    EXPECT_FALSE(Settings::has("b"));
}

// A declared rule holds wherever a value arrives: the file (the line is refused), --set (the run
// stops), set() (refused in the log), and a value that was there before the declaration.
TEST(Settings, DeclaredRulesRefuseValuesOutsideThem) {
    CleanState clean;
    // The bounds of integer() are both inclusive: 1 is accepted, 0 and 2147483648 are refused.
    engine::Settings::declare("t.bytes", "8", engine::SettingRule::integer(1, 2147483647));
    // The lower bound of number() is exclusive and the upper one inclusive, so 0 is refused while
    // 0.25 passes. NaN is refused as well.
    engine::Settings::declare("t.seconds", "30", engine::SettingRule::number(0, 86400));
    // The choices are compared with case: "Ready" is not "ready".
    engine::Settings::declare("t.fill", "ready", engine::SettingRule::oneOf({"ready", "empty"}));
    struct Case {
        const char* key;
        const char* value;
        const char* refusal;  // nullptr when the value is taken
    };
    const Case cases[] = {
        {"t.bytes", "-1", "must be a whole number from 1 to 2147483647, not \"-1\""},
        {"t.bytes", "0", "must be a whole number from 1 to 2147483647, not \"0\""},
        {"t.bytes", "2147483648", "must be a whole number from 1 to 2147483647, not \"2147483648\""},
        {"t.bytes", "12x", "must be a whole number from 1 to 2147483647, not \"12x\""},
        {"t.bytes", "1", nullptr},
        {"t.bytes", "+4096", nullptr},
        {"t.seconds", "0", "must be a number above 0 and at most 86400, not \"0\""},
        {"t.seconds", "nan", "must be a number above 0 and at most 86400, not \"nan\""},
        {"t.seconds", "86400.5", "must be a number above 0 and at most 86400, not \"86400.5\""},
        {"t.seconds", "0.25", nullptr},
        {"t.fill", "maybe", "must be one of \"ready\", \"empty\", not \"maybe\""},
        {"t.fill", "", "must be one of \"ready\", \"empty\", not \"\""},
        {"t.fill", "Ready", "must be one of \"ready\", \"empty\", not \"Ready\""},
        {"t.fill", "empty", nullptr},
    };
    // Each case goes through three entrances in turn: applyOverride, loadText and set. All three
    // must agree on the verdict and the wording, though each reports it in its own way.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const std::string key = c.key;
        const std::string want = c.refusal ? "setting \"" + key + "\" " + c.refusal : "";
        // This is the value a refusal must leave in place, and the one restored between the three
        // attempts.
        const std::string before = Settings::get(key);
        std::string error;
        EXPECT_EQ(Settings::applyOverride(key + "=" + c.value, error), c.refusal == nullptr);
        EXPECT_EQ(error, want);
        // An accepted value is kept as the text it was given, so "+4096" is read back with its
        // plus sign.
        EXPECT_EQ(Settings::get(key), c.refusal ? before : c.value);

        // Without this step a value already taken by the override would make the load below look
        // successful even if it stored nothing.
        Settings::set(key, before);
        std::vector<std::string> errors;
        EXPECT_EQ(Settings::loadText("[t]\n" + key.substr(2) + " = \"" + c.value + "\"\n", "settings.toml", errors),
                  c.refusal == nullptr);
        EXPECT_EQ(errors, c.refusal ? std::vector<std::string>{"settings.toml:2: " + want} : std::vector<std::string>{});
        EXPECT_EQ(Settings::get(key), c.refusal ? before : c.value);

        Settings::set(key, before);
        const auto mark = Log::total();
        // set() has no error argument, so its refusal is visible only in the return value and in
        // the log.
        EXPECT_EQ(Settings::set(key, c.value), c.refusal == nullptr);
        EXPECT_EQ(anyContains(Log::since(mark), want), c.refusal != nullptr);
        Settings::set(key, before);
    }
    // A bad value that came before the declaration gives way to the default.
    Settings::set("t.late", "-5");
    engine::Settings::declare("t.late", "7", engine::SettingRule::integer(1, 10));
    EXPECT_EQ(Settings::get("t.late"), "7");
    // Numbers of the file are checked as the text they are kept as.
    std::vector<std::string> errors;
    // loadText returns false because of the bytes line, yet the seconds line after it is still
    // applied, as the last check shows.
    EXPECT_FALSE(Settings::loadText("[t]\nbytes = 0\nseconds = 1e3\n", "settings.toml", errors));
    EXPECT_EQ(errors, std::vector<std::string>{"settings.toml:2: setting \"t.bytes\" must be a whole number from 1 to "
                                               "2147483647, not \"0\""});
    EXPECT_EQ(Settings::getFloat("t.seconds"), 1000.0f);
}

TEST(Settings, MissingFileIsAnErrorNotACrash) {
    CleanState clean;
    std::vector<std::string> errors;
    EXPECT_FALSE(Settings::loadFile("/nonexistent/dir/settings.toml", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot read /nonexistent/dir/settings.toml"), std::string::npos);
    // A failed read leaves the settings empty; no defaults are filled in.
    EXPECT_TRUE(Settings::keys().empty());
}

TEST(Settings, OverridesChangeOnlyKnownKeys) {
    CleanState clean;
    std::vector<std::string> errors;
    ASSERT_TRUE(Settings::loadText("[web]\ntimeout = 30\n[platform]\nproductName = \"A\"\n",
                                   "settings.toml", errors));
    std::string error;
    EXPECT_TRUE(Settings::applyOverride("web.timeout=5", error));
    EXPECT_EQ(Settings::getInt("web.timeout"), 5);

    // Surrounding quotes are removed from an override value, as in the file. Without quotes the
    // text is taken literally.
    EXPECT_TRUE(Settings::applyOverride("platform.productName=\"My Game\"", error));
    EXPECT_EQ(Settings::get("platform.productName"), "My Game");
    // Spaces are trimmed around the key but kept in the value, so the result still starts and ends
    // with one.
    EXPECT_TRUE(Settings::applyOverride(" platform.productName = raw text ", error));
    EXPECT_EQ(Settings::get("platform.productName"), " raw text ");  // value taken raw
    // The split is at the first equals sign, so later ones belong to the value.
    EXPECT_TRUE(Settings::applyOverride("platform.productName=a=b", error));
    EXPECT_EQ(Settings::get("platform.productName"), "a=b");
    EXPECT_TRUE(Settings::applyOverride("platform.productName=", error));
    EXPECT_EQ(Settings::get("platform.productName", "x"), "");

    // Comparing the whole key list afterwards shows that none of the refused overrides added an
    // entry under another name.
    const auto keysBefore = Settings::keys();
    // A misspelled key is refused instead of created; otherwise a typing mistake on the command
    // line would go unnoticed.
    EXPECT_FALSE(Settings::applyOverride("web.timeuot=5", error));
    EXPECT_EQ(error, "unknown setting \"web.timeuot\"");
    EXPECT_FALSE(Settings::has("web.timeuot"));
    EXPECT_FALSE(Settings::applyOverride("no equals sign", error));
    EXPECT_EQ(error, "expected key=value, got \"no equals sign\"");
    EXPECT_FALSE(Settings::applyOverride("=5", error));
    EXPECT_EQ(Settings::keys(), keysBefore);
    EXPECT_EQ(Settings::getInt("web.timeout"), 5);

    // Code-declared keys become overridable; declaring never overwrites a loaded value.
    Settings::declare("runner.fps", "60");
    // The key already holds 5 from the override, so the declared default of 99 must not replace
    // it.
    Settings::declare("web.timeout", "99");
    EXPECT_EQ(Settings::getInt("web.timeout"), 5);
    EXPECT_TRUE(Settings::applyOverride("runner.fps=30", error));
    EXPECT_EQ(Settings::getInt("runner.fps"), 30);
}

TEST(Settings, TypedGettersFallBackAndWarnOnUnreadableValues) {
    CleanState clean;
    struct Case {
        const char* text;
        int asInt;      // with default -7
        float asFloat;  // with default -7
        int asBool;     // 1, 0, or -1 for "unreadable" (default given back)
    };
    // The default -7 doubles as the marker for "unreadable", so no case may use -7 as a real
    // value. "3000000000" is too large for an int but fine as a float, and "1.5e2" is not accepted
    // as an int although it equals 150. Boolean words are matched without regard to case.
    const Case cases[] = {
        {"42", 42, 42.0f, -1},         {" 42 ", 42, 42.0f, -1},
        {"+7", 7, 7.0f, -1},           {"-3", -3, -3.0f, -1},
        {"1.5e2", -7, 150.0f, -1},     {"12x", -7, -7.0f, -1},
        {"abc", -7, -7.0f, -1},        {"", -7, -7.0f, -1},
        {"3000000000", -7, 3e9f, -1},  {"1", 1, 1.0f, 1},
        {"0", 0, 0.0f, 0},             {"YES", -7, -7.0f, 1},
        {"Off", -7, -7.0f, 0},         {"true", -7, -7.0f, 1},
        {"FALSE", -7, -7.0f, 0},       {"on", -7, -7.0f, 1},
        {"nope", -7, -7.0f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.text + "\"");
        Settings::set("probe.value", c.text);
        // The mark is renewed before each getter, so a warning from one type is not counted for
        // the next.
        auto mark = Log::total();
        EXPECT_EQ(Settings::getInt("probe.value", -7), c.asInt);
        // A warning is expected exactly when the default came back, and it must name the key.
        EXPECT_EQ(anyContains(Log::since(mark), "\"probe.value\""), c.asInt == -7);
        mark = Log::total();
        EXPECT_FLOAT_EQ(Settings::getFloat("probe.value", -7.0f), c.asFloat);
        EXPECT_EQ(anyContains(Log::since(mark), "\"probe.value\""), c.asFloat == -7.0f);
        mark = Log::total();
        const bool b = Settings::getBool("probe.value", true);
        // The default here is true, so an unreadable value, marked -1, must also give true. The
        // warning check below is what tells it apart from a real true.
        EXPECT_EQ(b, c.asBool != 0);
        EXPECT_EQ(anyContains(Log::since(mark), "\"probe.value\""), c.asBool == -1);
    }
    // A missing key quietly gives the default.
    const auto mark = Log::total();
    EXPECT_EQ(Settings::getInt("probe.missing", 11), 11);
    EXPECT_FLOAT_EQ(Settings::getFloat("probe.missing", 2.5f), 2.5f);
    EXPECT_FALSE(Settings::getBool("probe.missing", false));
    EXPECT_EQ(Settings::get("probe.missing", "d"), "d");
    // A missing key is normal and logs nothing, unlike a present value that cannot be read.
    EXPECT_TRUE(Log::since(mark).empty());
}

// --- Application ----------------------------------------------------------------------------

TEST(Application, OnlyWebAndStoreLinksAreOpenedAndJournalled) {
    CleanState clean;
    struct Case {
        std::string url;
        const char* refusal;  // nullptr when the link is opened
    };
    const Case cases[] = {
        {"https://example.com/a?b=c", nullptr},
        {"http://127.0.0.1:8080/x", nullptr},
        {"HTTPS://EXAMPLE.COM", nullptr},
        {"market://details?id=com.zevrando.stuntrider", nullptr},
        {"Market:details", nullptr},
        {"", "empty URL"},
        {"ftp://example.com/file", "scheme \"ftp\" is not allowed"},
        {"javascript:alert(1)", "scheme \"javascript\" is not allowed"},
        {"file:///etc/passwd", "scheme \"file\" is not allowed"},
        {"intent://scan#Intent;end", "scheme \"intent\" is not allowed"},
        {"https:", "nothing after the scheme"},
        {"market:", "nothing after the scheme"},
        {"example.com/page", "no scheme"},
        {":foo", "no scheme"},
        {"1http://x", "no scheme"},
        {"https://a.com/x y", "contains a space or control character"},
        {"https://a.com/x\n--new-window", "contains a space or control character"},
        {"https://a.com/\x7f", "contains a space or control character"},
        {std::string("https://a.com/\0x", 16), "contains a space or control character"},
        {"http\t://x", "contains a space or control character"},
    };
    std::vector<std::string> opened;
    // The opener holds a reference to the local vector, so it may be called only while this test
    // is running.
    Application::setUrlOpener([&](const std::string& url) { opened.push_back(url); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        const auto journalMark = Journal::total();
        const auto logMark = Log::total();
        const bool accepted = Application::openURL(c.url);
        const auto journal = Journal::since(journalMark);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(accepted);
            EXPECT_EQ(journal, std::vector<std::string>{"url " + c.url});
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
            EXPECT_TRUE(Log::since(logMark).empty());
        } else {
            EXPECT_FALSE(accepted);
            EXPECT_TRUE(journal.empty());
            EXPECT_TRUE(opened.empty());
            // Comparing the whole list requires exactly one log line per refusal, quoting the link
            // and the reason.
            EXPECT_EQ(Log::since(logMark),
                      std::vector<std::string>{"refused to open URL \"" + c.url + "\": " + c.refusal});
            EXPECT_EQ(Log::lines().back().level, engine::LogLevel::Warning);
        }
    }
}

TEST(Application, HeadlessOpensNothingAndAFailingOpenerIsContained) {
    CleanState clean;
    const auto mark = Journal::total();
    // A true result means the link was accepted and journalled, not that a browser was started.
    EXPECT_TRUE(Application::openURL("https://example.com"));  // no opener installed
    EXPECT_EQ(Journal::since(mark), std::vector<std::string>{"url https://example.com"});

    Application::setUrlOpener([](const std::string&) { throw std::runtime_error("no browser"); });
    const auto logMark = Log::total();
    // The exception must not leave openURL: the link still counts as accepted, and the opener's
    // message ends up in the log.
    EXPECT_TRUE(Application::openURL("https://example.com/2"));
    EXPECT_TRUE(anyContains(Log::since(logMark), "no browser"));
}

TEST(Application, StoreLinksMapToTheirWebPages) {
    CleanState clean;
    Settings::set("platform.storeWebBase", "https://store.test/");
    // Details and developer pages go under store/apps/, while search goes directly under store/.
    // The query is carried over unchanged, web links pass through, and a link that fails the URL
    // check gives an empty result.
    const std::pair<const char*, const char*> cases[] = {
        {"market://details?id=com.zevrando.stuntrider",
         "https://store.test/store/apps/details?id=com.zevrando.stuntrider"},
        {"MARKET://details?id=x&referrer=menu", "https://store.test/store/apps/details?id=x&referrer=menu"},
        {"market://dev?id=7340562918450273915", "https://store.test/store/apps/dev?id=7340562918450273915"},
        {"market://search?q=pub:Zevrando", "https://store.test/store/search?q=pub:Zevrando"},
        {"https://example.com/a", "https://example.com/a"},
        {"ftp://example.com", ""},
        {"market://details?id=a b", ""},
    };
    for (const auto& [url, web] : cases) EXPECT_EQ(Application::browserUrlFor(url), web) << url;
}

TEST(Application, QuitIsJournalledOnce) {
    CleanState clean;
    EXPECT_FALSE(Application::quitRequested());
    const auto mark = Journal::total();
    Application::quit();
    Application::quit();
    EXPECT_TRUE(Application::quitRequested());
    // The second call must leave no further entry, so a journal reader sees a single quit however
    // often it is requested.
    EXPECT_EQ(Journal::since(mark), std::vector<std::string>{"quit"});
    Application::reset();
    EXPECT_FALSE(Application::quitRequested());
}

TEST(Application, IdentityComesFromSettingsAndRequestsAreKept) {
    CleanState clean;
    std::vector<std::string> errors;
    ASSERT_TRUE(Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors));
    EXPECT_EQ(Application::identifier(), Settings::get("platform.identifier"));
    EXPECT_EQ(Application::operatingSystem(), "Android OS 9 / API-28 (PKQ1.180904.001/V10.3.1.0)");
    std::string error;
    ASSERT_TRUE(Settings::applyOverride("platform.productName=Other Name", error));
    // The new name appears without any reload, so productName() follows the current setting and is
    // not fixed at load time.
    EXPECT_EQ(Application::productName(), "Other Name");
    ASSERT_TRUE(Settings::applyOverride("platform.os=\"Android OS 5.0.2 / API-21\"", error));
    EXPECT_EQ(Application::operatingSystem(), "Android OS 5.0.2 / API-21");

    EXPECT_EQ(Application::platform(), "Android");
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_EQ(Application::sleepTimeout(), Application::SleepSystemSetting);
    // These setters only have to be remembered: the getters return the requested values until
    // reset() restores -1 and -2.
    Application::setTargetFrameRate(60);
    Application::setSleepTimeout(Application::SleepNeverSleep);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(Application::sleepTimeout(), -1);
    Application::reset();
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_EQ(Application::sleepTimeout(), -2);
}

// --- Random ---------------------------------------------------------------------------------

TEST(Random, SeededSequencesRepeatAndFollowTheStandardGenerator) {
    // One call makes 600 draws that mix the three kinds, so the repeat also covers how they share
    // one generator. A double holds int and float values exactly, which allows comparison without
    // a tolerance.
    auto draw = [] {
        std::vector<double> out;
        for (int i = 0; i < 200; ++i) {
            out.push_back(Random::range(0, 1000));
            out.push_back(Random::range(-2.0f, 2.0f));
            out.push_back(Random::value());
        }
        return out;
    };
    Random::seed(42);
    const auto first = draw();
    Random::seed(42);
    EXPECT_EQ(draw(), first);
    Random::seed(43);
    EXPECT_NE(draw(), first);

    // Spans dividing 2^32 never redraw, so the result is the raw mt19937 value folded: this pins
    // the mapping to the generator's fixed output on every standard library.
    Random::seed(2024);
    std::mt19937 reference(2024);
    for (int i = 0; i < 100; ++i) {
        const auto raw = reference();
        // The span is 256 and divides 2^32 evenly, so each range() call uses one raw number and
        // the reference stays in step. A raw value with remainder 200 gives 72.
        ASSERT_EQ(Random::range(-128, 128), static_cast<int>(raw % 256) - 128) << i;
    }
    Random::seed(7);
    reference.seed(7);
    // value() must also use a single raw number, mapped by floatFromBits onto 0 to 1.
    EXPECT_EQ(Random::value(), Random::floatFromBits(reference(), 0.0f, 1.0f));
}

TEST(Random, IntegerRangesExcludeTheirMaximum) {
    Random::seed(1);
    struct Span {
        int min, max;
    };
    // The spans cover negative bounds, both ends of the int type and a range with one possible
    // result.
    for (const Span s : {Span{0, 3}, Span{-5, -2}, Span{INT_MIN, INT_MIN + 2}, Span{INT_MAX - 3, INT_MAX},
                         Span{7, 8}}) {
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            const int v = Random::range(s.min, s.max);
            ASSERT_GE(v, s.min);
            ASSERT_LT(v, s.max);
            seen.insert(v);
        }
        // No span here has more than three values, so 3000 draws reach them all, and the fixed
        // seed repeats the same outcome on each run. Widening to long long before subtracting
        // keeps the difference from overflowing int.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(static_cast<long long>(s.max) - s.min));
    }
    // The widest span stays inside the type.
    for (int i = 0; i < 1000; ++i) EXPECT_LT(Random::range(INT_MIN, INT_MAX), INT_MAX);
    // An empty or reversed integer range has no valid result, so the first argument is returned.
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, -10), 5);
}

TEST(Random, FloatRangesIncludeBothEnds) {
    // The last pair lies at 2^24, where neighbouring floats are 2 apart, so nothing exists between
    // its ends. Bounds such as -0.1 and 0.3 have no exact float form, which makes rounding past an
    // end possible.
    const std::pair<float, float> spans[] = {{0.0f, 1.0f}, {-0.1f, 0.3f}, {1e-3f, 1e6f},
                                             {-5.0f, -4.5f}, {16777216.0f, 16777218.0f}};
    for (const auto& [lo, hi] : spans) {
        // The lowest raw value must give the lower bound exactly and the highest the upper one,
        // with no rounding error left over.
        EXPECT_EQ(Random::floatFromBits(0u, lo, hi), lo);
        EXPECT_EQ(Random::floatFromBits(0xFFFFFFFFu, lo, hi), hi);
        // The second highest raw value may round up to the upper bound but must not pass it.
        EXPECT_LE(Random::floatFromBits(0xFFFFFFFEu, lo, hi), hi);
    }
    Random::seed(99);
    // Each starts beyond the opposite end of the range, so the first draw replaces both.
    float seenLo = 2.0f, seenHi = -2.0f;
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::range(-1.0f, 1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        seenLo = std::min(seenLo, v);
        seenHi = std::max(seenHi, v);
        const float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // About 100 of the 20000 draws should fall within 0.01 of each end, so draws crowded towards
    // the middle would be noticed.
    EXPECT_LT(seenLo, -0.99f);
    EXPECT_GT(seenHi, 0.99f);
    EXPECT_EQ(Random::range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 100; ++i) {
        // This differs from the integer version, which returns its first argument when the bounds
        // are reversed.
        const float v = Random::range(3.0f, 1.0f);  // reversed bounds still stay between them
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 3.0f);
    }
}

}  // namespace
