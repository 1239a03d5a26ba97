// Scene files and templates: every field kind, references (forward, by type, base type, repeated
// names, unresolved), template builds and overrides, wake order, and problems reported with file
// and object path while the rest of the file loads.
// Depends on engine/scene_io, engine/core, engine/platform/log and the files in tests/engine/assets.
#include "engine/scene_io/scene_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/scene_io/json_reader.h"
#include "tests/temp_dir.h"

namespace sio_test {

using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

// The names in the table below are what scene files write. Their order shows in the error text
// too: the Errors test expects a bad value to be answered with "is not one of Calm, Angry,
// Sleepy", so reordering or adding an entry changes that expected line.
enum class SioMood { Calm, Angry, Sleepy };
ZV_ENUM(SioMood, {{"Calm", SioMood::Calm}, {"Angry", SioMood::Angry}, {"Sleepy", SioMood::Sleepy}});

// Target type of the base-typed references here. Tests store a SioDerived in a Ref<SioBase> and
// look one up by asking for SioBase, so the inheritance between the two is part of what is tested.
class SioBase : public engine::Behaviour {
public:
    int level = 0;
};
ZV_TYPE(SioBase, engine::Behaviour) { t.field("level", &SioBase::level); }

class SioDerived : public SioBase {
public:
    std::string extra;
};
// Lists just the field this class adds. "level" comes through the parent type named in the macro,
// and EveryFieldKindLoads relies on that when it expects level 7 on a SioDerived whose default is
// 0.
ZV_TYPE(SioDerived, SioBase) { t.field("extra", &SioDerived::extra); }

// The pure virtual method makes this class impossible to instantiate. It is registered all the
// same, so the loader knows the name and has to answer "this component type cannot be created"
// instead of "unknown component type".
class SioAbstract : public engine::Behaviour {
public:
    virtual void mustOverride() = 0;
};
ZV_TYPE(SioAbstract, engine::Behaviour) {}

// Holds references inside a record that itself sits in a list. Resolution therefore has to reach
// into list elements, and problems are named by index, as in "SioAll.steps[0].target".
struct SioStep {
    std::string operation;
    Ref<GameObject> target;
    Ref<SioBase> handler;
    int count = 0;
};
ZV_RECORD(SioStep) {
    r.field("operation", &SioStep::operation);
    r.field("target", &SioStep::target);
    r.field("handler", &SioStep::handler);
    r.field("count", &SioStep::count);
}

struct SioInner {
    Vec2 at;
    Color tint;
};
ZV_RECORD(SioInner) {
    r.field("at", &SioInner::at);
    r.field("tint", &SioInner::tint);
}

// Nests a record directly and again as list elements, so reading has to recurse:
// outer.more[1].tint is a colour in a record in a list in a record in a component.
struct SioOuter {
    SioInner inner;
    std::vector<int> numbers;
    std::vector<SioInner> more;
};
ZV_RECORD(SioOuter) {
    r.field("inner", &SioOuter::inner);
    r.field("numbers", &SioOuter::numbers);
    r.field("more", &SioOuter::more);
}

// A picture-like field read through LoadContext::readFile, as the UI module's sprites are.
struct SioBlob {
    std::string name;
    std::string bytes;
};

}  // namespace sio_test

// The specialization must be declared before anything makes the compiler instantiate
// CodecFor<SioBlob>, so it stands ahead of SioAll, which registers a SioBlob field. It also has to
// be written outside sio_test, because that namespace does not enclose engine; hence the namespace
// is closed and reopened around it.
template <>
struct engine::CodecFor<sio_test::SioBlob> {
    static const Codec& get() {
        // Built by the lambda on the first call and kept for the rest of the run, so the returned
        // reference stays valid and later calls get the same codec.
        static const Codec c = [] {
            Codec k;
            k.kind = FieldKind::Custom;
            k.typeName = "blob";
            // The field arrives as an untyped pointer, so the cast is right only while this codec
            // is used for SioBlob fields. Both failures report through ctx before returning false;
            // the context supplies the file and object path in front of the text given here.
            k.read = [](void* f, const Value& j, LoadContext& ctx) {
                auto& b = *static_cast<sio_test::SioBlob*>(f);
                // get_if gives null when the value holds something other than a text, which turns
                // a number or a list into a reported error instead of an exception.
                const auto* name = std::get_if<std::string>(&j);
                if (!name) {
                    ctx.error("a picture is a file name");
                    return false;
                }
                // The name is stored before the read, so after a failed read the blob still names
                // the file it wanted.
                b.name = *name;
                if (!ctx.readFile(b.name, b.bytes)) {
                    ctx.error("picture \"" + b.name + "\" could not be read");
                    return false;
                }
                return true;
            };
            // Writes back the file name alone, the same form that read accepts; the bytes belong
            // to the file and are not part of the value.
            k.toValue = [](const void* f) -> Value { return static_cast<const sio_test::SioBlob*>(f)->name; };
            return k;
        }();
        return c;
    }
};

namespace sio_test {

// One component with a field for each kind the loader is tested on. The initial values matter: the
// Errors test recognises a rejected field by its still holding the default set here.
class SioAll : public engine::Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 v2;
    // Starts away from zero so that a partly written vector can be told from one that was reset:
    // the Test scene ends with {1, 9, 3}, where the 9 is this default.
    Vec3 v3{9, 9, 9};
    Quat q;
    Color color;
    SioMood mood = SioMood::Calm;
    Ref<GameObject> object;
    Ref<SioBase> base;
    engine::TemplateRef prefab;
    engine::TextAsset notes;
    SioBlob picture;
    std::vector<std::string> names;
    std::vector<Ref<GameObject>> objects;
    std::vector<SioStep> steps;
    SioOuter outer;
};
// The strings are the keys scene files use and also the names in error lines, such as
// "SioAll.count", so renaming one means changing the assets and the expected reports together.
ZV_TYPE(SioAll, engine::Behaviour) {
    t.field("flag", &SioAll::flag);
    t.field("count", &SioAll::count);
    t.field("speed", &SioAll::speed);
    t.field("label", &SioAll::label);
    t.field("v2", &SioAll::v2);
    t.field("v3", &SioAll::v3);
    t.field("q", &SioAll::q);
    t.field("color", &SioAll::color);
    t.field("mood", &SioAll::mood);
    t.field("object", &SioAll::object);
    t.field("base", &SioAll::base);
    t.field("prefab", &SioAll::prefab);
    t.field("notes", &SioAll::notes);
    t.field("picture", &SioAll::picture);
    t.field("names", &SioAll::names);
    t.field("objects", &SioAll::objects);
    t.field("steps", &SioAll::steps);
    t.field("outer", &SioAll::outer);
}

// Shared by all probes and by all tests in the process, which is why SetUp empties it. Returning a
// reference to a function-local static lets Awake append and the tests read or clear the same
// list.
std::vector<std::string>& awakeLog() {
    static std::vector<std::string> log;
    return log;
}

// Writes down who woke, in which order, and what its references held at that moment.
class SioProbe : public engine::Behaviour {
public:
    Ref<GameObject> peer;
    Ref<SioBase> peerBase;
    // -1 means that no peerBase was set when Awake ran; a level of 0 would be ambiguous, since
    // that is the SioBase default.
    int levelAtAwake = -1;
    // Adds one line per waking probe: its own path, then " -> " and the peer's path if that
    // reference is set, for example "A -> B" or plain "A". The level is copied at this moment, so
    // a later change to the peer cannot hide that Awake saw an unfinished value.
    void Awake() override {
        std::string line = gameObject()->path();
        if (GameObject* p = peer.get()) line += " -> " + p->path();
        if (SioBase* b = peerBase.get()) levelAtAwake = b->level;
        awakeLog().push_back(line);
    }
};
ZV_TYPE(SioProbe, engine::Behaviour) {
    t.field("peer", &SioProbe::peer);
    t.field("peerBase", &SioProbe::peerBase);
}

// The macro has to expand to a string literal, because it is joined to the path by literal
// concatenation.
const std::string kAssets = ZV_SOURCE_DIR "/tests/engine/assets";

// An absolute tolerance, suited to values of about 1 or less such as quaternion parts and colour
// channels. One step of an 8-bit channel is 1/255, about 0.0039, so a channel that is off by one
// still fails.
bool near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

class SceneIO : public ::testing::Test {
protected:
    // The asset root and the wake log outlive a single test, and some tests point the root at a
    // temporary folder, so both are set again here. Remembering the log total lets logSince return
    // just the lines written during the current test.
    void SetUp() override {
        engine::SceneIO::setAssetRoot(kAssets);
        awakeLog().clear();
        mark_ = engine::Log::total();
    }
    std::vector<std::string> logSince() const { return engine::Log::since(mark_); }
    // Gives the first root with this name, or null. Where names repeat, as with the two Twins,
    // later ones have to be reached through e.roots() by position.
    GameObject* root(const std::string& name) const {
        for (auto& r : e.roots())
            if (r->name == name) return r.get();
        return nullptr;
    }
    // Splits at the first slash: "World/Hero" looks up the root "World" and asks it for "Hero".
    // Without a slash, substr takes the whole text and the early return is needed, since npos + 1
    // wraps to 0 and the root's own name would then be searched among its children.
    GameObject* at(const std::string& path) const {
        auto slash = path.find('/');
        GameObject* r = root(path.substr(0, slash));
        if (!r || slash == std::string::npos) return r;
        return r->findChild(path.substr(slash + 1));
    }

    engine::Engine e;
    std::size_t mark_ = 0;
};

TEST_F(SceneIO, EveryFieldKindLoads) {
    ASSERT_TRUE(e.loadSceneNow("Test"));
    // The streamed message is evaluated only when the check fails, so front() is not called on the
    // empty list of a good load.
    EXPECT_TRUE(engine::SceneIO::lastReport().empty()) << engine::SceneIO::lastReport().front();

    GameObject* world = at("World");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->tag, "Respawn");
    EXPECT_EQ(world->layer, 3);
    EXPECT_EQ(world->transform.localPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(world->transform.localScale, (Vec3{2, 2, 2}));
    Quat expected = Quat::euler(0, 90, 0);
    EXPECT_TRUE(near(world->transform.localRotation.y, expected.y) && near(world->transform.localRotation.w, expected.w));

    auto* all = world->getComponent<SioAll>();
    ASSERT_NE(all, nullptr);
    // Being disabled does not stop a component from being created and filled: the checks that
    // follow read its loaded fields.
    EXPECT_FALSE(all->enabled);
    EXPECT_FALSE(all->isActiveAndEnabled());
    EXPECT_TRUE(all->flag);
    // The smallest int. It is written as a subtraction because 2147483648 does not fit an int,
    // which would make the negated literal a wider type.
    EXPECT_EQ(all->count, -2147483647 - 1);
    EXPECT_EQ(all->speed, 2.5f);
    EXPECT_EQ(all->label, "h\xc3\xa9llo \"quoted\"");
    EXPECT_EQ(all->v2, (Vec2{1.5f, -2}));
    EXPECT_EQ(all->v3, (Vec3{1, 9, 3}));  // parts not written keep their value
    EXPECT_TRUE(near(all->q.z, 0.7071068f) && near(all->q.w, 0.7071068f));
    EXPECT_TRUE(near(all->color.r, 1) && near(all->color.g, 128 / 255.0f) && near(all->color.b, 0) &&
                near(all->color.a, 64 / 255.0f));
    EXPECT_EQ(all->mood, SioMood::Angry);
    EXPECT_EQ(all->prefab.name, "Crate");
    EXPECT_EQ(all->notes.name, "texts/notes.txt");
    EXPECT_EQ(all->notes.text, "First line of the notes.\nSecond line, with \"quotes\".\n");
    // The length is passed explicitly because the data has a zero byte in the middle; built from
    // the pointer alone, the string would end after "PIC". The match also shows that the file is
    // read as raw bytes, without text conversion.
    EXPECT_EQ(all->picture.bytes, std::string("\x89PIC\x00\x01\x02\xff", 8));
    EXPECT_EQ(all->names, (std::vector<std::string>{"first", "second"}));

    GameObject* hero = at("World/Hero");
    GameObject* later = at("Later");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(all->object.get(), hero);
    EXPECT_EQ(all->base.get(), hero->getComponent<SioDerived>());
    ASSERT_EQ(all->objects.size(), 3u);
    EXPECT_EQ(all->objects[0].get(), later);  // a reference forward in the file
    EXPECT_EQ(all->objects[1].get(), world);
    // An unset entry keeps its place in the list, so the size is 3, and it does not count as a
    // problem because the report was empty.
    EXPECT_FALSE(all->objects[2]);

    ASSERT_EQ(all->steps.size(), 2u);
    EXPECT_EQ(all->steps[0].operation, "Go");
    EXPECT_EQ(all->steps[0].target.get(), later);
    EXPECT_EQ(all->steps[0].handler.get(), hero->getComponent<SioDerived>());  // "@Path" into a base-typed field
    EXPECT_EQ(all->steps[0].count, 3);
    EXPECT_EQ(all->steps[1].handler.get(), later->getComponent<SioBase>());
    EXPECT_FALSE(all->steps[1].target);

    EXPECT_EQ(all->outer.inner.at, (Vec2{3, 4}));
    // A channel of 0.5 cannot come from two hex digits, since 127/255 and 128/255 lie on either
    // side of it, so this colour covers a notation other than the hex one.
    EXPECT_EQ(all->outer.inner.tint, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(all->outer.numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(all->outer.more.size(), 2u);
    EXPECT_EQ(all->outer.more[0].at, (Vec2{5, 6}));
    EXPECT_EQ(all->outer.more[1].tint, Color::clear());

    auto* derived = hero->getComponent<SioDerived>();
    EXPECT_EQ(derived->level, 7);
    EXPECT_EQ(derived->extra, "x");
    EXPECT_TRUE(derived->isAwake());

    // An inactive object is built but does not wake.
    GameObject* hidden = at("World/Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_FALSE(hidden->getComponent<SioProbe>()->isAwake());
    EXPECT_TRUE(awakeLog().empty());

    // survivesSceneLoads keeps "Later" through the next scene load.
    ASSERT_TRUE(e.loadSceneNow("Empty"));
    EXPECT_EQ(root("World"), nullptr);
    // Compares with the pointer taken before the load, so the object itself must have been kept,
    // not rebuilt under the same name. World and what it held are gone by now, so the earlier
    // pointers into it must not be used from here on.
    EXPECT_EQ(root("Later"), later);
}

TEST_F(SceneIO, WakesInFileOrderAfterReferencesResolve) {
    ASSERT_TRUE(e.loadSceneNow("Order"));
    EXPECT_TRUE(engine::SceneIO::lastReport().empty());
    // Depth first, components in order; every reference (even forward ones) is set by Awake.
    EXPECT_EQ(awakeLog(), (std::vector<std::string>{"A -> B", "A", "A/A1 -> Twin/Kid", "A/A2", "A/A2/A2a -> A/A1",
                                                    "B -> A/A2/A2a"}));
    auto probes = root("A")->getComponents<SioProbe>();
    // The second probe on A logs plain "A" because it has no peer; it is the one that carries
    // peerBase, and it read level 1 from the first Twin.
    ASSERT_EQ(probes.size(), 2u);
    // Repeated names: "@Twin" is the first Twin; "@Twin/Kid" the first object with that whole path.
    EXPECT_EQ(probes[1]->levelAtAwake, 1);
    GameObject* secondTwin = e.roots().back().get();
    // The log can only say "Twin/Kid", which reads the same for either Twin, so the pointers are
    // compared to tell which object was really chosen.
    EXPECT_EQ(at("A/A1")->getComponent<SioProbe>()->peer.get(), secondTwin->findChild("Kid"));
}

TEST_F(SceneIO, LoadingTextDirectlyWakesUnlessTheEngineIsBuilding) {
    const std::string text =
        R"({"objects": [{"name": "P", "components": [{"type": "SioProbe", "fields": {"peer": "@Q"}}]},
                        {"name": "Q", "components": [{"type": "SioProbe"}]}]})";
    ASSERT_TRUE(engine::SceneIO::loadSceneText(e, text, "direct.json"));
    EXPECT_EQ(awakeLog(), (std::vector<std::string>{"P -> Q", "Q"}));

    awakeLog().clear();
    // Between beginBuild and endBuild loaded objects stay asleep, as the empty log below shows.
    // The caller then hands endBuild the new objects to wake.
    e.beginBuild();
    ASSERT_TRUE(engine::SceneIO::loadSceneText(e, text, "direct.json"));
    EXPECT_TRUE(awakeLog().empty());
    // loadSceneText adds to the existing roots. The first load left P and Q at 0 and 1, so this
    // load's pair is at 2 and 3.
    std::vector<GameObject*> fresh{e.roots()[2].get(), e.roots()[3].get()};
    e.endBuild(fresh);
    EXPECT_EQ(awakeLog(), (std::vector<std::string>{"P -> Q", "Q"}));
    EXPECT_EQ(fresh[0]->getComponent<SioProbe>()->peer.get(), fresh[1]);  // its own file's Q
}

TEST_F(SceneIO, ProblemsAreReportedWithFileAndPathAndTheRestLoads) {
    // Problems inside entries do not fail the load; false is kept for files that cannot be used at
    // all, as UnreadableFilesLoadNothing checks.
    ASSERT_TRUE(e.loadSceneNow("Errors"));
    const auto& report = engine::SceneIO::lastReport();
    const std::string f = "scenes/Errors.json: ";
    const std::vector<std::string> expected = {
        f + "Root: GameObject.colour: unknown field",
        f + "Root: Transform.position: vector needs a list of 3 numbers",
        f + "Root: NoSuchType: unknown component type",
        f + "Root: SioAbstract: this component type cannot be created",
        f + "Root: SioAll.nosuch: unknown field",
        f + "Root: SioAll.count: needs a whole number, found a text",
        f + "Root: SioAll.mood: \"Furious\" is not one of Calm, Angry, Sleepy",
        f + "Root: SioAll.notes: text asset path \"texts/../texts/notes.txt\" is refused",
        f + "Root: SioAll.picture: file path \"/etc/hostname\" is refused",
        f + "Root: SioAll.steps[0].target: a reference must start with @",
        f + "Root: GameObject.children[1]: an object entry is a JSON object, found a number",
        f + "Folder: SioAll.notes: text asset \"texts\" could not be read",
        f + "Folder: SioAll.picture: picture \"pictures/missing.bin\" could not be read",
        f + "After: GameObject.template: template \"NoSuchTemplate\" has no file",
        f + "Root: SioAll.object: reference \"@Nowhere\" matches no object of this file",
        f + "Root: SioAll.base: reference \"@Root/Child#NoSuchType\" names an unknown component type",
        f + "Root: SioAll.steps[1].handler: reference \"@Root#SioAll\" is a SioAll, the field holds a SioBase",
    };
    for (const std::string& want : expected) {
        // rfind with position 0 can match only at the start, so this is a starts-with test. The
        // order of the report and additional lines are not checked here.
        bool found = std::any_of(report.begin(), report.end(), [&](const std::string& l) { return l.rfind(want, 0) == 0; });
        EXPECT_TRUE(found) << "missing: " << want;
    }
    // Each problem is one error line of the log too.
    auto lines = logSince();
    for (const std::string& r : report) EXPECT_NE(std::find(lines.begin(), lines.end(), r), lines.end()) << r;

    // The rest loaded.
    GameObject* rootObj = at("Root");
    ASSERT_NE(rootObj, nullptr);
    auto* all = rootObj->getComponent<SioAll>();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->speed, 1.5f);
    EXPECT_EQ(all->label, "still here");
    // A rejected value leaves the field as the component constructed it: 0 for the count, Calm for
    // the mood.
    EXPECT_EQ(all->count, 0);
    EXPECT_EQ(all->mood, SioMood::Calm);
    EXPECT_FALSE(all->object);
    EXPECT_FALSE(all->base);
    EXPECT_TRUE(all->notes.text.empty());
    EXPECT_TRUE(all->picture.bytes.empty());
    // The step with the bad target still takes its place in the list, so the good one after it
    // stays at index 1.
    ASSERT_EQ(all->steps.size(), 2u);
    EXPECT_EQ(all->steps[1].operation, "Stop");
    EXPECT_FALSE(all->steps[1].handler);
    // The unknown and the abstract type leave no placeholder behind; SioAll is the sole component.
    // In the same way, the number among the children is skipped and one child remains.
    EXPECT_EQ(rootObj->components().size(), 1u);
    ASSERT_EQ(rootObj->children().size(), 1u);
    EXPECT_EQ(at("Root/Child")->getComponent<SioBase>()->level, 4);
    EXPECT_TRUE(at("Folder")->getComponent<SioAll>()->flag);
    GameObject* after = at("After");
    ASSERT_NE(after, nullptr);
    // The object whose template has no file is still built as a plain object, and its own
    // components are filled and woken.
    EXPECT_EQ(after->getComponent<SioBase>()->level, 9);
    EXPECT_TRUE(after->getComponent<SioBase>()->isAwake());
}

TEST_F(SceneIO, ColoursAreTwoHexDigitsAChannel) {
    struct Case {
        const char* text;
        bool ok;
        Color value;
    };
    // Hex pairs divide by 255: 80 gives 128/255 and 40 gives 64/255. "FF00000" has seven
    // characters, as many as a valid "#RRGGBB", so a length check alone would let it through.
    const Case cases[] = {
        {"#FF8000", true, {1, 128 / 255.0f, 0, 1}},
        {"#ff800040", true, {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {"#FF80", false, {}},
        {"#GG0000", false, {}},
        {"# F0000", false, {}},   // a blank or a sign used to pass as a digit
        {"#+F0000", false, {}},
        {"FF00000", false, {}},
        {"#FF00000", false, {}},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"objects": [{"name": "C", "components": [{"type": "SioAll", "fields": )") +
                                 R"({"color": ")" + c.text + R"("}}]}]})";
        ASSERT_TRUE(engine::SceneIO::loadSceneText(e, text, "colour.json")) << c.text;
        // The engine keeps the objects of earlier cases, all named "C", so the newest one is taken
        // from the end of the roots.
        SioAll* all = e.roots().back()->getComponent<SioAll>();
        ASSERT_NE(all, nullptr);
        const bool reported = !engine::SceneIO::lastReport().empty();
        EXPECT_EQ(reported, !c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(all->color, c.value) << c.text;
        } else {
            // Stops the test here if nothing was reported, since the next line reads element 0.
            ASSERT_TRUE(reported) << c.text;
            EXPECT_NE(engine::SceneIO::lastReport()[0].find("is not #RRGGBB or #RRGGBBAA"), std::string::npos) << c.text;
        }
    }
}

TEST_F(SceneIO, UnreadableFilesLoadNothing) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Lines and columns count from 1. In the first case the second line begins with two blanks, so
    // the brace is at column 3, the stray comma at 15 and the closing brace that the error points
    // to at 16.
    const Case cases[] = {
        {"{\"objects\": [\n  {\"name\": \"A\",}]}", "bad.json: not valid JSON: line 2, column 16: the JSON document has an improper structure"},
        {"[1, 2]", "bad.json: a scene file is a JSON object with an \"objects\" list"},
        {R"({"objects": {"name": "A"}})", "bad.json: a scene file is a JSON object with an \"objects\" list"},
        {"", "bad.json: not valid JSON: line 1, column 1: empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(engine::SceneIO::loadSceneText(e, c.text, "bad.json"));
        // Exactly one line in every round of the loop, which shows that each load starts its
        // report afresh instead of adding to the last.
        ASSERT_EQ(engine::SceneIO::lastReport().size(), 1u);
        EXPECT_EQ(engine::SceneIO::lastReport()[0].rfind(c.problem, 0), 0u) << engine::SceneIO::lastReport()[0];
        EXPECT_TRUE(e.roots().empty());
    }
}

TEST_F(SceneIO, RepeatedKeysAreReportedAndTheFirstIsUsed) {
    const std::string text = R"({"objects": [{"name": "A", "tag": "first", "tag": "second",
        "components": [{"type": "SioAll",
                        "fields": {"objects": ["@A"], "objects": ["@A", "@A"]}}]}]})";
    ASSERT_TRUE(engine::SceneIO::loadSceneText(e, text, "twice.json"));
    GameObject* a = root("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, "first");
    // The second "objects" list has two entries, so a size of 1 rules out both replacing the first
    // list and merging the two.
    ASSERT_EQ(a->getComponent<SioAll>()->objects.size(), 1u);
    EXPECT_EQ(a->getComponent<SioAll>()->objects[0].get(), a);
    const auto& report = engine::SceneIO::lastReport();
    auto has = [&](const std::string& line) { return std::find(report.begin(), report.end(), line) != report.end(); };
    EXPECT_TRUE(has("twice.json: A: GameObject: \"tag\" is written twice; the first is used"));
    EXPECT_TRUE(has("twice.json: A: SioAll: \"objects\" is written twice; the first is used"));
    EXPECT_EQ(report.size(), 2u);
}

// The scene reader takes strict JSON (RFC 8259) into the values the codecs read: whole numbers
// within 32 bits as int, every other number as float, members in file order (the first of a
// repeated name), texts decoded.
TEST_F(SceneIO, ReaderTakesStrictJsonIntoValues) {
    struct Good {
        std::string text;
        std::string value;  // valueToText of the root
    };
    // 2147483648 is one past the int range, so it becomes a float and prints as 2.14748e+09, while
    // its neighbour 2147483647 stays exact. 1e-400 is too small for a float and becomes 0. A
    // repeated "x" keeps its first value, null, which valueToText prints as "nothing".
    const Good good[] = {
        {R"({"a": [1, -2, 3.5, 1e3, -0, 0, 2147483647, -2147483648, 2147483648, 1.5E-2, 0.0, 1e-400]})",
         R"({"a": [1, -2, 3.5, 1000, 0, 0, 2147483647, -2147483648, 2.14748e+09, 0.015, 0, 0]})"},
        {R"(["plain", "esc \" \\ \/ \b \f \n \r \t", "\u00e9\u20AC\ud83d\ude00", "é€😀", ""])",
         "[\"plain\", \"esc \" \\ / \b \f \n \r \t\", \"é€😀\", \"é€😀\", \"\"]"},
        {"[]", "[]"},
        {"{}", "{}"},
        {"[[[]], {}]", "[[[]], {}]"},
        {" \n\t {\"x\" : null , \"y\":true,\"z\":false, \"x\": 1} \r\n", R"({"x": nothing, "y": true, "z": false})"},
        {"12", "12"},
        {"\"top\"", "\"top\""},
        {R"({"nested": {"deeper": {"list": [{"k": "v"}, [1, [2, [3]]]]}}, "": "empty key"})",
         R"({"nested": {"deeper": {"list": [{"k": "v"}, [1, [2, [3]]]]}}, "": "empty key"})"},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        engine::JsonDoc doc;
        ASSERT_TRUE(doc.parse(g.text)) << doc.error();
        EXPECT_EQ(engine::valueToText(doc.toValue(doc.root())), g.value);
    }
    // Besides broken grammar this covers text that is not valid UTF-8: a byte that never occurs,
    // an overlong form, an encoded surrogate and a cut-off sequence. 1e400 is refused as too
    // large, whereas the too-small 1e-400 above is accepted as 0.
    const std::vector<std::string> bad = {
        R"({"a":1,})", "[1,]", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]", "\"abc", R"("a\qb")", R"("\ud800")",
        R"("\udc00x")", R"("\u12G4")", "tru", "nul", R"({"a" 1})", "{a:1}", "[1 2]", "\"\x01\"", "\"\xff\"",
        "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xe2\x82\"", "[1] x", "", "   ", "[NaN]", "[Infinity]", "{\"a\":}",
        "[\"a\"", "{\"a\":1", "[1,,2]", "{,}", "1e400", "[-1e400]",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        engine::JsonDoc doc;
        EXPECT_FALSE(doc.parse(text));
        EXPECT_EQ(doc.error().rfind("line ", 0), 0u) << doc.error();
    }
    // A hostile file cannot exhaust the stack.
    engine::JsonDoc deep;
    // The brackets are balanced, so depth is the one thing wrong with this text, and the check on
    // the message confirms that it was refused for that reason.
    EXPECT_FALSE(deep.parse(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_NE(deep.error().find("nested too deeply"), std::string::npos);
}

TEST_F(SceneIO, MissingOrRefusedSceneFile) {
    EXPECT_FALSE(e.loadSceneNow("NoSuchScene"));
    auto lines = logSince();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(kAssets + "/scenes/NoSuchScene.json") != std::string::npos;
    }));
    EXPECT_FALSE(e.loadSceneNow("../assets/scenes/Test"));
    ASSERT_FALSE(engine::SceneIO::lastReport().empty());
    // A missing file also makes the load return false, so the message is checked to show that the
    // path itself was turned down.
    EXPECT_NE(engine::SceneIO::lastReport()[0].find("is refused"), std::string::npos);
    EXPECT_TRUE(e.roots().empty());
}

TEST_F(SceneIO, TemplateInstancesAreFreshCopiesWithTheirOwnReferences) {
    GameObject* a = e.instantiate(engine::TemplateRef{"Crate"});
    GameObject* b = e.instantiate(engine::TemplateRef{"Crate"}, Vec3{5, 0, 0}, Quat{});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(engine::SceneIO::lastReport().empty());
    EXPECT_NE(a, b);
    // The requested {5, 0, 0} ends as {5, 1, 0}: the passed position is combined with the
    // template's own instead of replacing it.
    EXPECT_EQ(b->transform.position(), (Vec3{5, 1, 0}));
    EXPECT_EQ(b->transform.localScale, (Vec3{2, 2, 2}));
    for (GameObject* g : {a, b}) {
        auto* probe = g->getComponent<SioProbe>();
        ASSERT_NE(probe, nullptr);
        EXPECT_TRUE(probe->isAwake());
        // Each copy must point at its own Lid. If references were shared between copies, the
        // second round of this loop would find the first crate's child.
        EXPECT_EQ(probe->peer.get(), g->findChild("Lid"));
        EXPECT_EQ(probe->peerBase.get(), g->getComponent<SioBase>());
        EXPECT_EQ(probe->levelAtAwake, 5);
        EXPECT_EQ(g->findChild("Lid")->getComponent<SioDerived>()->extra, "lid");
    }
    EXPECT_EQ(awakeLog(), (std::vector<std::string>{"Crate -> Crate/Lid", "Crate -> Crate/Lid"}));

    // Built on its own, the tree is detached and asleep; the caller owns it.
    std::unique_ptr<GameObject> loose(engine::SceneIO::buildTemplate(e, "Crate"));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_FALSE(loose->getComponent<SioProbe>()->isAwake());
    // Just the two instantiated crates; the loose one was never added to the engine's roots.
    EXPECT_EQ(e.roots().size(), 2u);

    EXPECT_EQ(engine::SceneIO::buildTemplate(e, "NoSuchTemplate"), nullptr);
    ASSERT_EQ(engine::SceneIO::lastReport().size(), 1u);
    EXPECT_NE(engine::SceneIO::lastReport()[0].find("NoSuchTemplate"), std::string::npos);
    // Scenes and templates are sibling folders, so this path leads to a scene file that does
    // exist. Null has to come from refusing the path, not from failing to find a file.
    EXPECT_EQ(engine::SceneIO::buildTemplate(e, "../scenes/Test"), nullptr);
    ASSERT_EQ(engine::SceneIO::lastReport().size(), 1u);
    EXPECT_NE(engine::SceneIO::lastReport()[0].find("is refused"), std::string::npos);
}

TEST_F(SceneIO, SceneEntriesApplyOverTemplates) {
    ASSERT_TRUE(e.loadSceneNow("Templated"));
    GameObject* big = at("BigCrate");
    GameObject* small = at("SmallCrate");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(big->transform.localPosition, (Vec3{10, 0, 0}));
    EXPECT_EQ(big->transform.localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(small->transform.localPosition, (Vec3{0, 1, 0}));

    // The SioBase entry filled the template's SioBase; SioAll was added after the template's.
    auto bases = big->getComponents<SioBase>();
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0]->level, 50);
    ASSERT_EQ(big->components().size(), 3u);
    // Taken by index instead of getComponent, because the position is what is tested: components
    // added by the scene entry come after those of the template.
    auto* all = dynamic_cast<SioAll*>(big->components()[2].get());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->object.get(), big->findChild("Lid"));
    // A reference may cross from one template instance into another of the same scene; here
    // BigCrate's component points into SmallCrate.
    EXPECT_EQ(all->base.get(), small->getComponent<SioBase>());
    EXPECT_EQ(small->getComponent<SioBase>()->level, 5);

    // The child entry "Lid" went over the template's Lid; "Extra" is new.
    ASSERT_EQ(big->children().size(), 2u);
    EXPECT_EQ(big->findChild("Lid")->tag, "Finish");
    EXPECT_NE(big->findChild("Lid")->getComponent<SioDerived>(), nullptr);
    EXPECT_NE(big->findChild("Extra"), nullptr);

    // The template's own references point inside each copy, whatever the copy is called.
    EXPECT_EQ(big->getComponent<SioProbe>()->peer.get(), big->findChild("Lid"));
    EXPECT_EQ(small->getComponent<SioProbe>()->peer.get(), small->findChild("Lid"));
    EXPECT_EQ(big->getComponent<SioProbe>()->levelAtAwake, 50);  // overrides land before anything wakes

    // A template inside a template.
    GameObject* inner = at("Nest/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->transform.localPosition, (Vec3{0, 0, 5}));
    EXPECT_EQ(inner->getComponent<SioProbe>()->peer.get(), inner->findChild("Lid"));

    // A template that includes itself stops at the first repeat, reported.
    GameObject* again = at("Looping/Again");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->children().empty());
    const auto& report = engine::SceneIO::lastReport();
    ASSERT_EQ(report.size(), 1u);
    // The problem is named from the template's point of view: its own file, and a path that starts
    // at its own root "Loop" instead of the scene's "Looping".
    EXPECT_EQ(report[0], "templates/Loop.json: Loop/Again: GameObject.template: template \"Loop\" includes itself "
                         "(Loop -> Loop); a plain object is used");
}

TEST_F(SceneIO, TemplatesAreParsedOnceAndBuiltAnew) {
    zvtest::TempDir dir("zv_sio");
    ASSERT_TRUE(std::filesystem::create_directories(dir / "templates"));
    auto write = [&](int level) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the next build opens the file.
        std::ofstream(dir / "templates/Temp.json")
            << R"({"object": {"name": "Temp", "components": [{"type": "SioBase", "fields": {"level": )" << level
            << "}}]}}";
    };
    write(1);
    engine::SceneIO::setAssetRoot(dir.path());
    std::unique_ptr<GameObject> first(engine::SceneIO::buildTemplate(e, "Temp"));
    write(2);
    std::unique_ptr<GameObject> second(engine::SceneIO::buildTemplate(e, "Temp"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // The file already says 2, but the parsed template from the first build is reused, so the new
    // object gets 1. The changed file is seen after clearTemplateCache.
    EXPECT_EQ(second->getComponent<SioBase>()->level, 1);
    engine::SceneIO::clearTemplateCache();
    std::unique_ptr<GameObject> third(engine::SceneIO::buildTemplate(e, "Temp"));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->getComponent<SioBase>()->level, 2);
}

// A big template (a level) is not kept parsed after the load that built it: the next build reads
// the file again, while a small one stays as first read.
TEST_F(SceneIO, BigTemplatesAreLetGoAfterTheirLoad) {
    zvtest::TempDir dir("zv_sio");
    ASSERT_TRUE(std::filesystem::create_directories(dir / "templates"));
    // Padding puts blanks before the last brace, which JSON ignores. The file grows past the size
    // at which templates are kept, while its content stays equal to that of a small one.
    auto write = [&](const char* name, int level, std::size_t padding) {
        std::ofstream(dir / "templates" / (std::string(name) + ".json"))
            << R"({"object": {"name": "T", "components": [{"type": "SioBase", "fields": {"level": )" << level
            << "}}]}" << std::string(padding, ' ') << "}";
    };
    write("Big", 1, 20000);
    write("Small", 1, 0);
    engine::SceneIO::setAssetRoot(dir.path());
    // Two objects of the big template in one load, one of the small; their levels as built.
    auto load = [&](const std::string& p) {
        // The prefix p goes into the object names because both loads leave their roots in the same
        // engine; without it, root would find the first load's objects again.
        const std::string scene = R"({"objects": [{"name": ")" + p + R"(A", "template": "$template/Big"},
            {"name": ")" + p + R"(B", "template": "$template/Big"}, {"name": ")" + p + R"(C", "template": "$template/Small"}]})";
        EXPECT_TRUE(engine::SceneIO::loadSceneText(e, scene, p));
        std::vector<int> out;
        for (const char* n : {"A", "B", "C"}) {
            GameObject* g = root(p + n);
            // -1 marks an object or component that is missing, so the comparison below fails with
            // a readable list instead of a crash.
            out.push_back(g && g->getComponent<SioBase>() ? g->getComponent<SioBase>()->level : -1);
        }
        return out;
    };
    EXPECT_EQ(load("first"), (std::vector<int>{1, 1, 1}));
    write("Big", 2, 20000);
    write("Small", 2, 0);
    // Big is read again and gives 2, while Small still comes from the parse made in the first load
    // and gives 1.
    EXPECT_EQ(load("second"), (std::vector<int>{2, 2, 1}));
    std::unique_ptr<GameObject> alone(engine::SceneIO::buildTemplate(e, "Big"));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->getComponent<SioBase>()->level, 2);
}

// Chains of templates (each one's child is built from the next) and deep objects stop at a limit
// with an error naming the chain, instead of exhausting the stack.
TEST_F(SceneIO, NestingIsLimitedAndTheChainNamed) {
    namespace fs = std::filesystem;
    zvtest::TempDir temp("zv_sio");
    ASSERT_FALSE(temp.path().empty());
    const std::string& dir = temp.path();
    fs::create_directories(dir + "/templates");
    fs::create_directories(dir + "/scenes");
    engine::SceneIO::setAssetRoot(dir);
    // levels: objects nested inside each template, the last one holding the next template.
    auto writeChain = [&](const std::string& prefix, int templates, int levels) {
        for (int i = 0; i < templates; ++i) {
            // The text grows from the inside out: first the child that names template i + 1, then
            // the wrappers from the last level down to L0. With levels 1, the result is L0 holding
            // Next. The last file names a template that is never written, but both cases hit their
            // limit before reaching it.
            std::string body = R"({"name": "Next", "template": "$template/)" + prefix + std::to_string(i + 1) + "\"}";
            for (int l = levels - 1; l >= 0; --l)
                body = R"({"name": "L)" + std::to_string(l) + R"(", "children": [)" + body + "]}";
            std::ofstream(dir + "/templates/" + prefix + std::to_string(i) + ".json") << R"({"object": )" << body << "}";
        }
        std::ofstream(dir + "/scenes/" + prefix + ".json")
            << R"({"objects": [{"name": "Top", "template": "$template/)" << prefix << R"(0"}]})";
    };
    auto depthOf = [](GameObject* g) {
        // Counts steps down the first child, not objects: a lone object has depth 0, and a null
        // pointer also gives 0.
        int d = 0;
        for (; g && !g->children().empty(); g = g->children()[0].get()) ++d;
        return d;
    };
    struct Case {
        const char* prefix;
        int templates, levels;
        std::string problem;  // the one line reported
        int depth;            // of the tree that loaded
    };
    std::string chain32;
    // Gives "c0 -> c1 -> ... -> c31 -> "; the expected message then adds c32, the template that
    // was one too many.
    for (int i = 0; i < 32; ++i) chain32 += "c" + std::to_string(i) + " -> ";
    // In "c" the templates c0 to c31 add one step each and end in a plain Next, so the depth is
    // 32. In "d" each template adds 40 objects: d0 to d2 make 120, and L0 to L7 of d3 bring it to
    // 128. L8 would be the 129th, and 128 objects in a line are 127 steps.
    const Case cases[] = {
        {"c", 200, 1, "templates/c31.json: L0/Next: GameObject.template: template \"c32\" is nested too deeply "
                       "(more than 32 templates inside one another: " + chain32 + "c32); a plain object is used", 32},
        {"d", 5, 40, "templates/d3.json: L0/L1/L2/L3/L4/L5/L6/L7: GameObject.children[0]: objects are nested more than "
                      "128 deep (templates included); \"L8\" and what it holds are left out", 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // Both cases write into the same folder, so the prefix is what keeps their files, and the
        // template names they are looked up by, apart.
        writeChain(c.prefix, c.templates, c.levels);
        ASSERT_TRUE(e.loadSceneNow(c.prefix));
        ASSERT_EQ(engine::SceneIO::lastReport().size(), 1u) << engine::SceneIO::lastReport().front();
        EXPECT_EQ(engine::SceneIO::lastReport()[0], c.problem);
        ASSERT_NE(root("Top"), nullptr);
        EXPECT_EQ(depthOf(root("Top")), c.depth);
    }
}

}  // namespace sio_test

namespace sio_test {
// A setting may pick another file for a scene name (the bike menu does this for "Menu").
TEST_F(SceneIO, ResolverPicksTheFileOfASceneName) {
    engine::SceneIO::setSceneFileResolver([](const std::string& n) { return n == "Menu" ? "Empty" : ""; });
    EXPECT_EQ(engine::SceneIO::sceneFileFor("Menu"), "Empty");
    EXPECT_EQ(engine::SceneIO::sceneFileFor("Test"), "Test");
    EXPECT_TRUE(e.loadSceneNow("Menu"));
    // The resolver changes which file is read, not what the scene is called, so code that asks for
    // the active scene still sees the requested name.
    EXPECT_EQ(e.activeSceneName(), "Menu") << "the scene keeps its name";
    // The path check has to run on the resolver's answer and not just on the requested name, since
    // "Menu" itself is a harmless one.
    engine::SceneIO::setSceneFileResolver([](const std::string&) { return "../Test"; });
    EXPECT_FALSE(e.loadSceneNow("Menu")) << "a resolved name is checked like any other";
    // The resolver is static state that SetUp does not reset, so it is removed here to keep it out
    // of later tests. The checks above are EXPECTs, which do not leave the test, so this line is
    // reached even when one of them fails.
    engine::SceneIO::setSceneFileResolver(nullptr);
}
}  // namespace sio_test
