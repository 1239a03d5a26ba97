// The scenario interpreter's parts: line splitting, names with selectors and paths, the check run
// over a whole script before it starts, value comparison, the command line, and one in-process run
// that shows a module's own command working next to the built-in ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/scenario_runner.h"
#include "app/scenario_script.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/platform/random.h"
#include "engine/platform/scenario.h"
#include "engine/platform/settings.h"

namespace runnertest {

// Adds a click listener at run time whose label names no operation, as a page tween does.
class LabelProbe : public engine::Behaviour {};

// The label makes "click SlideIn" pass the script check in CommandTable although no operation has
// that name; "Bumpp", which is neither an operation nor a label, is refused there.
ZV_TYPE(LabelProbe, engine::Behaviour) { t.clickLabel("SlideIn"); }

}  // namespace runnertest

namespace {

using engine::ScenarioStep;
using engine::ScenarioTarget;
using Words = std::vector<std::string>;

// Splitting undoes escapes but leaves the outer quotes on a word, so that later stages can tell
// "7" the text from 7 the number. Two quoted parts that touch become two words, and a carriage
// return at the end is dropped. An escaped quote does not close the word, which is why the last
// row fails.
TEST(ScenarioSplit, Table) {
    struct Case {
        const char* line;
        bool ok;
        Words words;
    };
    const Case cases[] = {
        {"wait 1", true, {"wait", "1"}},
        {"  set text Name \"Ann Lee\"\t ", true, {"set", "text", "Name", "\"Ann Lee\""}},
        {"expect text A.b \"\"", true, {"expect", "text", "A.b", "\"\""}},
        {R"(say "a \"b\" \\ c")", true, {"say", R"("a "b" \ c")"}},
        {"x \"one\"\"two\"", true, {"x", "\"one\"", "\"two\""}},
        {"trailing\r", true, {"trailing"}},
        {"", true, {}},
        {"expect log \"open", false, {}},
        {R"(expect log "ends with escape\")", false, {}},
    };
    for (const Case& c : cases) {
        Words w;
        EXPECT_EQ(engine::splitScenarioLine(c.line, w), c.ok) << c.line;
        // Words are compared only after a successful split; what a failed one leaves in the list
        // is not fixed here.
        if (c.ok) {
            EXPECT_EQ(w, c.words) << c.line;
        }
    }
    // unquoteWord takes off the outer pair of quotes and returns a word without them unchanged.
    EXPECT_EQ(engine::unquoteWord("\"a b\""), "a b");
    EXPECT_EQ(engine::unquoteWord("plain"), "plain");
}

// parseScenarioTarget returns an empty string on success and the error text otherwise. The form is
// TYPE, then an optional (PATH=VALUE) selector, then an optional .PATH. In A(title="x.y) z").b the
// dot and the bracket inside the quotes belong to the value, so the selector ends at the second
// bracket and the path is b.
TEST(ScenarioNames, TargetTable) {
    struct Case {
        const char* text;
        const char* error;  // substring of the error; null when well formed
        // The defaults let error rows stop after two columns and stand for a target without
        // selector or path.
        const char* type = "";
        const char* selector = "";  // "path=value" when there is one
        const char* path = "";
    };
    const Case cases[] = {
        {"RunnerProbe", nullptr, "RunnerProbe"},
        {"GameData.starCollected", nullptr, "GameData", "", "starCollected"},
        {"LevelButtons(levelNo=5).lockImage", nullptr, "LevelButtons", "levelNo=5", "lockImage"},
        {"A(title=\"x.y) z\").b", nullptr, "A", "title=\"x.y) z\"", "b"},
        {"A(slots[1].title=One)", nullptr, "A", "slots[1].title=One"},
        {"A.slots[2].title", nullptr, "A", "", "slots[2].title"},
        {"A.grid[1][0].x_y", nullptr, "A", "", "grid[1][0].x_y"},
        {"", "a type name is missing"},
        {".x", "a type name is missing"},
        {"1A.b", "is not a type name"},
        {"A..b", "a field name is missing"},
        {"A.", "a field name is missing"},
        {"A.b[", "an index is not closed"},
        {"A.b[x]", "is not an index"},
        {"A.b[-1]", "is not an index"},
        {"A.b-c", "unexpected \"-\""},
        {"A(b).c", "a selector is written (FIELD=VALUE)"},
        {"A(b=).c", "the selector has no value"},
        {"A(b=1", "a selector ends with"},
        {"A(b=\"1)", "the selector's quote is not closed"},
        {"A(b=1)c", "unexpected \"c\" after the type"},
        {"A(=1)", "selector: a field name is missing"},
    };
    for (const Case& c : cases) {
        ScenarioTarget t;
        std::string err = engine::parseScenarioTarget(c.text, t);
        if (c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " gave \"" << err << "\"";
            // For a bad name only the message counts; the half-filled target is not looked at.
            continue;
        }
        ASSERT_EQ(err, "") << c.text;
        EXPECT_EQ(t.type, c.type) << c.text;
        // The selector is put together again as path=value, with the quotes still on the value, so
        // that one column can cover both parts.
        std::string sel = t.hasSelector ? engine::scenarioPathText(t.selectorPath) + "=" + t.selectorValue : "";
        EXPECT_EQ(sel, c.selector) << c.text;
        EXPECT_EQ(engine::scenarioPathText(t.path), c.path) << c.text;
        // Writing the parsed target out must give back the input character for character, quotes
        // and indexes included.
        EXPECT_EQ(engine::scenarioTargetText(t), c.text);
    }
    std::vector<ScenarioStep> steps;
    ASSERT_EQ(engine::parseScenarioPath("a[3][4].b", steps), "");
    // Indexes belong to the name before them: a[3][4].b is two steps, a with 3 and 4, and b with
    // none.
    EXPECT_EQ(steps, (std::vector<ScenarioStep>{{"a", {3, 4}}, {"b", {}}}));
}

// Every command checked on its own line: an empty `error` means the line is well formed.
TEST(ScenarioCheck, CommandTable) {
    // Most rows hold a substring of the message, so wording around it may change without touching
    // the table.
    struct Case {
        const char* line;
        const char* error;
    };
    // The check consults the type registry, so an unknown type, operation, field or list index
    // form is refused before anything runs. Limits are inclusive: 10000000 frames pass and
    // 10000001 do not. The lowest 64-bit number still parses as a clock shift and fails on the 100
    // year range, while +9223372036854775808 is one too large to parse and gets the whole seconds
    // message. Quoted words are text, so wait "1" is no number and "scene" in quotes is no
    // command.
    const Case cases[] = {
        {"scene Menu", ""},
        {"scene \"In Game\"", ""},
        {"scene", "scene: needs a scene name"},
        {"scene A B", "scene: needs a scene name"},
        {"scene \"\"", "scene: the scene name is empty"},
        {"wait 0.5", ""},
        {"wait 0", ""},
        {"wait -1", "the time cannot be negative"},
        {"wait soon", "the time must be a number, found \"soon\""},
        {"wait \"1\"", "the time must be a number"},
        {"wait inf", "the time must be a number"},
        {"wait 86400", ""},
        {"wait 1e300", "the time must be at most 86400 seconds (a day), found 1e300"},
        {"wait nan", "the time must be a number"},
        {"frames 10", ""},
        {"frames 10000000", ""},
        {"frames 10000001", "the count must be at most 10000000, found 10000001"},
        {"frames 99999999999999999999", "the count must be a whole number"},
        {"frames 1.5", "the count must be a whole number"},
        {"frames -2", "the count must be a whole number"},
        {"key escape", ""},
        {"key q", ""},
        {"key joystick", "unknown key \"joystick\""},
        {"focus lost", ""},
        {"focus gained", ""},
        {"focus away", "needs focus lost | focus gained"},
        {"clock +3600", ""},
        {"clock -60", ""},
        {"clock +1.5", "whole seconds"},
        {"clock -3155760000", ""},
        {"clock +3155760001", "the shift must lie within 100 years (3155760000 s), found +3155760001"},
        {"clock -9223372036854775808", "the shift must lie within 100 years"},
        {"clock +9223372036854775808", "whole seconds"},
        {"mark", ""},
        {"mark now", "mark: needs nothing after it"},
        {"click Bump", ""},
        {"click SetLabel locked", ""},
        {"click", "click: needs click OP [ARG]"},
        {"click \"Op\"", "the operation must be a name"},
        {"click Bumpp", "click: no button can run \"Bumpp\": no type has that operation"},
        {"click SlideIn", ""},
        {"call RunnerProbe.Bump", ""},
        {"call RunnerProbe.Add 3", ""},
        {"call RunnerProbe(id=spare).Add +3", ""},
        {"call RunnerProbe.SetLabel \"two words\"", ""},
        {"call RunnerProbe.SetLabel", ""},
        {"call RunnerProbe.ResetCalls", ""},
        {"call RunnerProbe.SetFlag yes", "SetFlag needs true or false, found \"yes\""},
        {"call RunnerProbe.SetSpeed fast", "SetSpeed needs a number"},
        {"call RunnerProbe.Add", "Add needs a whole number"},
        {"call RunnerProbe.Bump 1", "Bump takes no argument"},
        {"call RunnerProbe.Fly", "RunnerProbe has no operation \"Fly\""},
        {"call Nobody.Fly", "unknown type \"Nobody\""},
        {"call RunnerProbe", "expects TYPE.OP"},
        {"call RunnerProbe.a.b", "expects TYPE.OP"},
        {"set int Level 3", ""},
        {"set int Level 2147483648", "does not fit in 32 bits"},
        {"set int Level three", "the value must be a whole number"},
        {"set text Name \"Ann\"", ""},
        {"set text Name", "needs set text KEY"},
        {"set float X 1", "unknown command \"set float\""},
        {"set", "unknown command \"set\""},
        {"delete Level", ""},
        {"delete", "needs delete KEY"},
        {"expect scene Menu", ""},
        {"expect pref int Level 3", ""},
        {"expect pref text Name \"\"", ""},
        {"expect pref absent Level", ""},
        {"expect pref float Level 1", "the kind must be int, text or absent"},
        {"expect pref int Level", "needs expect pref int KEY VALUE"},
        {"expect field RunnerProbe.count 3", ""},
        {"expect field RunnerProbe.offset 1 2 3", ""},
        {"expect field RunnerProbe.slots[0].title \"One\"", ""},
        {"expect field RunnerProbe(slots[0].level=1).peer.count 5", ""},
        {"expect field RunnerProbe.calls 0", ""},
        {"expect field RunnerProbe.count", "needs expect field TYPE.FIELD VALUE"},
        {"expect field RunnerProbe 3", "needs a field: RunnerProbe.FIELD"},
        {"expect field RunnerProbe.nothing 3", "RunnerProbe has no field \"nothing\""},
        {"expect field RunnerProbe.slots.title 3", "RunnerProbe.slots is a list: name an element with [i]"},
        {"expect field RunnerProbe.count[0] 3", "RunnerProbe.count is not a list"},
        {"expect field RunnerProbe.slots[0].colour 3", "RunnerProbe.slots[0] has no field \"colour\""},
        {"expect field RunnerProbe.count.x 3", "RunnerProbe.count has no fields"},
        {"expect field RunnerProbe(nothing=1).count 3", "selector: RunnerProbe has no field \"nothing\""},
        {"expect active RunnerProbe.panel", ""},
        {"expect inactive RunnerProbe(id=sleeper)", ""},
        {"expect active", "needs expect active TYPE.FIELD"},
        {"expect text RunnerProbe.caption \"Hi\"", ""},
        {"expect text RunnerProbe.caption", "needs expect text TYPE.FIELD"},
        {"expect interactable RunnerProbe.playButton false", ""},
        {"expect interactable RunnerProbe.playButton maybe", "needs true or false"},
        {"expect position RunnerProbe 1 2", ""},
        {"expect position RunnerProbe 1 2 3", ""},
        {"expect position RunnerProbe 1", "needs expect position TYPE.FIELD X Y [Z]"},
        {"expect position RunnerProbe 1 y", "coordinate 2 must be a number"},
        {"expect anchored RunnerProbe.panel 1 2", ""},
        {"expect scale RunnerProbe 1 1 1", ""},
        {"expect scale RunnerProbe 1 1", "needs expect scale TYPE.FIELD X Y Z"},
        {"expect timescale 0", ""},
        {"expect timescale none", "the time scale must be a number"},
        {"expect volume 0.5", ""},
        {"expect log \"saved\"", ""},
        {"expect nolog \"error\"", ""},
        {"expect journal \"url https://x\"", ""},
        {"expect nojournal \"quit\"", ""},
        {"expect log \"\"", "the text to look for is empty"},
        {"expect log", "needs expect log"},
        {"expect", "unknown command \"expect\""},
        {"expect colour X red", "unknown command \"expect colour\""},
        {"jump 3", "unknown command \"jump\""},
        {"\"scene\" Menu", "unknown command"},
        {"expect log \"open", "a quote is not closed"},
    };
    for (const Case& c : cases) {
        engine::Script s = engine::checkScript(c.line);
        if (*c.error == 0) {
            EXPECT_TRUE(s.ok()) << c.line << ": " << (s.errors.empty() ? "" : s.errors[0]);
            // A well formed line has to yield one step as well as no error; a line skipped like a
            // comment would otherwise pass.
            EXPECT_EQ(s.lines.size(), 1u) << c.line;
        } else {
            // A bad line gives exactly one message, so the check reports the first fault it meets
            // and does not pile up others.
            ASSERT_EQ(s.errors.size(), 1u) << c.line;
            EXPECT_NE(s.errors[0].find(c.error), std::string::npos) << c.line << " gave \"" << s.errors[0] << "\"";
            // rfind with position 0 can match only at the start, so this tests the prefix.
            EXPECT_EQ(s.errors[0].rfind("1: ", 0), 0u) << s.errors[0];
        }
    }
}

TEST(ScenarioCheck, WholeScriptKeepsLineNumbersAndSkipsComments) {
    engine::Script s = engine::checkScript(
        "# a comment\n"
        "\n"
        "scene Menu\r\n"
        "   # indented comment\n"
        "wait x\n"
        "frames 2\n"
        "bogus\n"
        "expect scene Menu");
    // The check goes on after the first bad line, so one pass reports all faults of a script.
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].rfind("5: wait:", 0), 0u) << s.errors[0];
    EXPECT_EQ(s.errors[1], "7: unknown command \"bogus\"");
    // The good lines are kept even when others fail: scene, frames and expect scene.
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[0].line, 3);
    EXPECT_EQ(s.lines[0].command->name, "scene");
    // The argument is Menu without the carriage return that stood at the end of the line.
    EXPECT_EQ(s.lines[0].args, Words{"Menu"});
    EXPECT_EQ(s.lines[2].line, 8);
    // The command name takes two words here, so only Menu is left as its argument.
    EXPECT_EQ(s.lines[2].command->name, "expect scene");
}

TEST(ScenarioValues, MatchTable) {
    const engine::TypeInfo* probe = engine::Registry::find("RunnerProbe");
    ASSERT_NE(probe, nullptr);
    // The codecs come from the registered fields because the bare value does not tell enough: the
    // mode value is only the text Moving, and the slots value only a number.
    const engine::Codec* mode = probe->findField("mode")->codec;
    const engine::Codec* slots = probe->findField("slots")->codec;
    struct Case {
        engine::Value actual;
        // Null where the value alone decides how it is compared.
        const engine::Codec* codec;
        Words expected;
        bool match;
    };
    // The tolerance of 0.001 applies to floats: 1.5009 is 0.0009 away from 1.5 and matches, 1.502
    // does not. Whole numbers are exact, so 7.0004 fails against 7. Quoted words match only text,
    // which keeps "none" apart from an empty reference. With its codec an enum matches by name or
    // by number, so Moving equals 1. Vectors need one word per component, and an unset value does
    // not even match 0.
    const Case cases[] = {
        {true, nullptr, {"true"}, true},
        {true, nullptr, {"1"}, false},
        {false, nullptr, {"\"false\""}, false},
        {7, nullptr, {"7"}, true},
        {7, nullptr, {"+7"}, true},
        {7, nullptr, {"7.0004"}, false},
        {7, nullptr, {"\"7\""}, false},
        {1.5f, nullptr, {"1.5009"}, true},
        {1.5f, nullptr, {"1.502"}, false},
        {1.5f, nullptr, {"1", "5"}, false},
        {std::string("two words"), nullptr, {"\"two words\""}, true},
        {std::string("One"), nullptr, {"One"}, true},
        {std::string(""), nullptr, {"\"\""}, true},
        {std::string("Moving"), mode, {"Moving"}, true},
        {std::string("Moving"), mode, {"1"}, true},
        {std::string("Moving"), mode, {"2"}, false},
        {std::string("1"), nullptr, {"1"}, true},
        {engine::Vec3{1, 2, 3}, nullptr, {"1", "2", "3.0005"}, true},
        {engine::Vec3{1, 2, 3}, nullptr, {"1", "2"}, false},
        {engine::Vec2{1, 2}, nullptr, {"1", "2"}, true},
        {engine::Color{1, 0, 0, 1}, nullptr, {"1", "0", "0", "1"}, true},
        {engine::ObjectValue{}, nullptr, {"none"}, true},
        {engine::ObjectValue{}, nullptr, {"\"none\""}, false},
        {2, slots, {"2"}, true},
        {std::monostate{}, nullptr, {"0"}, false},
    };
    for (const Case& c : cases) {
        std::string found;
        EXPECT_EQ(engine::matchScenarioValue(c.actual, c.codec, c.expected, 0.001, found), c.match)
            << engine::valueToText(c.actual) << " vs " << c.expected[0];
    }
    std::string found;
    // A list is compared by its length. The return value is ignored here because the point is the
    // text handed back for the failure message, which has to name elements rather than show a bare
    // 2.
    engine::matchScenarioValue(2, slots, {"3"}, 0.001, found);
    EXPECT_EQ(found, "2 elements");
}

TEST(RunnerOptions, Table) {
    struct Case {
        Words args;
        const char* error;  // substring; "" when accepted
    };
    // 4294967295 is the largest seed that fits in 32 unsigned bits, so the next number is refused,
    // as is -1. A setting may have an empty value but not an empty key: c= passes, =1 does not. An
    // option given as an empty string is reported differently from one whose value is absent.
    // Replay and export exclude each other and scripts, but accept --data-dir beside them.
    const Case cases[] = {
        {{"--headless", "--script", "a.scn"}, ""},
        {{"--headless", "--script", "a.scn", "--data-dir", "d", "--seed", "4294967295", "--fps", "30", "--set",
          "a=b", "--set", "c=", "--assets", "x", "--verbose"},
         ""},
        {{"--headless", "--demo"}, ""},
        {{}, ""},
        {{"--help"}, ""},
        {{"--headless"}, "--headless needs --script FILE or --demo"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--headless", "--script", "a", "--seed", "-1"}, "--seed needs a whole number"},
        {{"--headless", "--script", "a", "--seed", "4294967296"}, "--seed needs a whole number"},
        {{"--headless", "--script", "a", "--fps", "0"}, "--fps needs a number from 1"},
        {{"--headless", "--script", "a", "--fps", "sixty"}, "--fps needs a number from 1"},
        {{"--headless", "--script", "a", "--set", "novalue"}, "--set needs key=value"},
        {{"--headless", "--script", "a", "--set", "=1"}, "--set needs key=value"},
        {{"--headless", "--script", "a", "--demo"}, "cannot be used together"},
        {{"--window"}, "unknown option \"--window\""},
        {{"--headless", "--replay", "run.ghost"}, ""},
        {{"--replay", "run.ghost", "--data-dir", "d"}, ""},
        {{"--replay"}, "--replay needs a value"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"--replay", "a", "--script", "s"}, "go alone"},
        {{"--export-run", "3", "1", "out.ghost", "--data-dir", "d"}, ""},
        {{"--export-run", "3", "1"}, "--export-run needs 3 values"},
        {{"--export-run", "0", "1", "f"}, "needs a level number"},
        {{"--export-run", "3", "4", "f"}, "needs a vehicle class 1, 2 or 3"},
        {{"--export-run", "3", "1", ""}, "needs a file name"},
        {{"--export-run", "3", "1", "f", "--replay", "g"}, "go alone"},
    };
    for (const Case& c : cases) {
        // Options and error text are new for each row, so nothing set by an earlier row can make a
        // later one pass.
        engine::RunnerOptions o;
        std::string err;
        bool ok = engine::parseRunnerArgs(c.args, o, err);
        if (*c.error == 0) EXPECT_TRUE(ok) << err;
        else EXPECT_NE(err.find(c.error), std::string::npos) << "gave \"" << err << "\"";
    }
    engine::RunnerOptions o;
    std::string err;
    // The table only tells accepted from refused; this line shows that the values also land in the
    // options.
    ASSERT_TRUE(engine::parseRunnerArgs({"--headless", "--script", "s", "--seed", "9", "--fps", "25", "--set", "k=v"}, o, err));
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.fps, 25);
    EXPECT_EQ(o.sets, Words{"k=v"});
}

// Wipes the folder left by an earlier run and returns its path without creating it, so the caller
// or the code under test has to do that. Each test needs its own name, or one would delete the
// data of another.
std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::path(ZV_BINARY_DIR) / "runner_test_data" / name;
    std::filesystem::remove_all(dir);
    return dir;
}

// The start-up path with the game's own settings file: overrides of known keys apply, unknown
// ones stop the run, and the seed reaches the engine's generator.
TEST(ScenarioRunner, SetUpAppliesSettingsOverridesAndSeed) {
    std::ostringstream out, err;
    engine::RunnerOptions o;
    o.assets = ZV_ASSET_DIR;
    o.dataDir = freshDir("setup").string();
    o.seed = 7;
    // Overrides are key=value texts, as the command line collects them from --set.
    o.sets = {"web.timeout=5"};
    {
        // The inner scope destroys this runner before the second one is built on the same data
        // folder.
        engine::ScenarioRunner runner(o, out, err);
        std::string error;
        ASSERT_TRUE(runner.setUp(error)) << error;
        EXPECT_EQ(engine::Settings::getInt("web.timeout"), 5);
        // The first number after setUp is drawn, then the generator is seeded with 7 by hand and
        // drawn again. Both agree only if setUp used o.seed and drew nothing afterwards; the wide
        // range makes a chance match very unlikely.
        int drawn = engine::Random::range(0, 1 << 30);
        engine::Random::seed(7);
        EXPECT_EQ(engine::Random::range(0, 1 << 30), drawn);
        // freshDir created no folder, so the preferences file also shows that setUp made the data
        // directory itself.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(o.dataDir) / "prefs.sqlite"));
    }
    // The key has one t too many. The message must name it, so that a mistyped override can be
    // found.
    o.sets = {"web.timeoutt=5"};
    engine::ScenarioRunner runner(o, out, err);
    std::string error;
    EXPECT_FALSE(runner.setUp(error));
    EXPECT_NE(error.find("web.timeoutt"), std::string::npos) << error;
}

// A module adds a command the way kits and the game do; it runs in line with the built-in ones,
// and a device-only command may come before the start.
TEST(ScenarioRunner, ModuleCommandsRunNextToBuiltIns) {
    // Static so that the command's lambda can write to it without a capture. The value -1 means
    // that the command never ran.
    static int preparedBeforeStart = -1;
    // An added command consists of its name, a check and an action. The check sees the words after
    // the name and returns an error text or an empty string; it runs for the whole script before
    // the first action does.
    engine::ScenarioCommands::add({"probe count",
                                   [](const Words& a) { return a.size() == 1 ? "" : std::string("needs probe count N"); },
                                   [](engine::ScenarioContext& ctx, const Words& a) {
                                       engine::ScenarioTarget t;
                                       // The result can be ignored because the target text is
                                       // fixed and well formed.
                                       engine::parseScenarioTarget("RunnerProbe.count", t);
                                       engine::ScenarioFound f = engine::findScenarioTarget(ctx.engine(), t);
                                       std::string found;
                                       // Reading a[0] relies on the check above, which lets
                                       // through only lines with exactly one word. The tolerance
                                       // is 0, so the count has to match exactly.
                                       if (f.error.empty() && engine::matchScenarioValue(f.value, f.codec, a, 0, found)) ctx.pass();
                                       else ctx.fail("probe count " + a[0], f.error.empty() ? found : f.error);
                                   }});
    engine::ScenarioCommands::add({"prepare",
                                   [](const Words& a) { return a.empty() ? "" : std::string("needs nothing"); },
                                   [](engine::ScenarioContext& ctx, const Words&) {
                                       // No scene is active before the start, so an empty name
                                       // records 1; had the runner started the game first, this
                                       // would be 0.
                                       preparedBeforeStart = ctx.engine().activeSceneName().empty() ? 1 : 0;
                                   },
                                   true});
    // The commands must be added before this call, because the check looks up each name. The fifth
    // line lacks its number, so the module's own check is the one that complains, and its message
    // gets the line number and command name in front.
    engine::Script script = engine::checkScript("prepare\nscene RunnerSecond\nprobe count 20\nprobe count 21\nprobe count");
    ASSERT_EQ(script.errors, Words{"5: probe count: needs probe count N"});
    script = engine::checkScript("prepare\nscene RunnerSecond\nprobe count 20\nprobe count 21\n");
    ASSERT_TRUE(script.ok());

    std::ostringstream out, err;
    engine::RunnerOptions o;
    // These assets hold the RunnerSecond scene that the script opens.
    o.assets = std::string(ZV_SOURCE_DIR) + "/tests/engine/assets";
    o.dataDir = freshDir("module").string();
    engine::ScenarioRunner runner(o, out, err);
    std::string error;
    ASSERT_TRUE(runner.setUp(error)) << error;
    // A failed expectation makes play return 1, unlike the 2 that a script which cannot be read
    // gives further down.
    EXPECT_EQ(runner.play(script), 1);
    EXPECT_EQ(preparedBeforeStart, 1);
    EXPECT_EQ(out.str(), "FAIL 4: probe count 21 / 20\n1 passed, 1 failed\n");
}

}  // namespace

namespace {

// What --script will not read: each is an error on the command line's level (exit 2), said
// plainly, and nothing runs.
TEST(ScenarioRunner, ScriptsThatAreNoScriptFilesAreRefused) {
    const std::filesystem::path dir = freshDir("scriptfiles");
    // The folder carries the script ending, so the refusal has to come from what it is and not
    // from its name.
    std::filesystem::create_directories(dir / "folder.scn");
    {
        std::ofstream big(dir / "big.scn", std::ios::binary);
        const std::string comments(1u << 20, '#');
        // Seventeen blocks of 1 MiB go just past the limit of 16 MiB. The content is one long
        // comment, so size is the only thing to complain about.
        for (int i = 0; i < 17; ++i) big << comments;
    }
    struct Case {
        std::string script, error;
    };
    // /dev/zero never ends and reports no useful size, so the limit has to hold while reading, not
    // just by asking for the file size first.
    const Case cases[] = {
        {(dir / "folder.scn").string(), "is a folder, not a file"},
        {"/dev/zero", "is larger than 16 MiB"},
        {(dir / "big.scn").string(), "is larger than 16 MiB"},
        {(dir / "missing.scn").string(), "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::ostringstream out, err;
        engine::RunnerOptions o;
        o.script = c.script;
        o.dataDir = (dir / "data").string();
        // The value 2 marks a run that could not begin.
        EXPECT_EQ(engine::runScenarioFile(o, out, err), 2);
        // The whole error stream is compared, so a second message or a partial one would fail as
        // well.
        EXPECT_EQ(err.str(), "zevrando: the script " + c.script + " " + c.error + "\n");
        EXPECT_EQ(out.str(), "") << "nothing ran";
    }
}

}  // namespace
