// UI layer: anchored vs local position for several anchor/pivot layouts, rect sizes, scene-file
// values (anchored position written before the pivot, pictures, actions with arguments), fill
// clamping, button click rules and labels, slider clamping and notification, scroll views, and
// pointer hit-tests in draw order.
// Depends on engine/ui, engine/scene_io, engine/core, stb_image_write (from Debian's libstb).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/scene_io/scene_io.h"
#include "engine/ui/ui.h"
#include "tests/temp_dir.h"

namespace ui_test {

using engine::Button;
using engine::Canvas;
using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

// Records the operations called on it, with their arguments.
class UiProbe : public engine::Behaviour {
public:
    // One entry for each call, in call order, with the argument after a colon, so one comparison
    // checks order, count and arguments.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Say(std::string s) { calls.push_back("Say:" + s); }
    void Level(int n) { calls.push_back("Level:" + std::to_string(n)); }
    // Keeps four characters of the text: 5 becomes "5.00" and 10 becomes "10.0".
    void Volume(float v) { calls.push_back("Volume:" + std::to_string(v).substr(0, 4)); }
};
// Makes the methods reachable by the operation names that scene files and buttons use. An argument
// kept as text is turned into the parameter's type, as with "3" for Level(int).
ZV_TYPE(UiProbe, engine::Behaviour) {
    t.op("Ping", &UiProbe::Ping);
    t.op("Say", &UiProbe::Say);
    t.op("Level", &UiProbe::Level);
    t.op("Volume", &UiProbe::Volume);
}

struct Ui : ::testing::Test {
    Engine e;
    GameObject* canvas = nullptr;

    // Fixtures built on this one call it first, because their elements need the canvas.
    void SetUp() override {
        canvas = e.createObject("Canvas");
        canvas->addComponent<Canvas>();
    }
    // Makes an element with default anchors and pivot, which lie at the centre: position (100, 0)
    // on the canvas is 100 to the right of its middle. The size is set before the position.
    RectTransform* element(const std::string& name, GameObject* parent, Vec2 size, Vec2 pos = {}) {
        GameObject* g = e.createObject(name, parent);
        auto* rt = g->addComponent<RectTransform>();
        rt->sizeDelta = size;
        rt->setAnchoredPosition(pos);
        return rt;
    }
};

// ---- layout ------------------------------------------------------------------------------------

struct LayoutCase {
    const char* what;
    Vec2 parentSize, parentPivot;  // parentSize 0: the canvas itself is the parent
    Vec2 anchorMin, anchorMax, pivot;
    Vec2 anchored;
    // Measured from the parent's pivot, so it changes with parentPivot even where the anchored
    // position is the same.
    Vec2 local;  // expected transform.localPosition
};

TEST_F(Ui, AnchoredAndLocalPositionFollowEachOther) {
    // The anchor point comes from the parent's rectangle, taken around the parent's pivot. The
    // canvas is 1920 x 1080 around its centre, so its bottom-left is (-960, -540) and an offset of
    // (10, 20) gives (-950, -520). With stretched anchors the element's pivot picks the point
    // between them: in the last case x is -200 + 0.25 x 400 + 1 = -99 and y is -100 + 0.75 x 200 +
    // 2 = 52.
    const LayoutCase cases[] = {
        {"centre of the canvas", {0, 0}, {}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -40}, {30, -40}},
        {"bottom-left of the canvas", {0, 0}, {}, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {-950, -520}},
        {"top-right corner, pivot there", {0, 0}, {}, {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {955, 535}},
        {"stretched along the bottom", {0, 0}, {}, {0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {0, -528}},
        {"panel with pivot at its corner", {400, 200}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
        {"panel, child anchored top-right", {400, 200}, {0, 0}, {1, 1}, {1, 1}, {0, 1}, {-50, 0}, {350, 200}},
        {"panel, stretched child, odd pivot", {400, 200}, {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.25f, 0.75f}, {1, 2}, {-99, 52}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* parent = canvas;
        if (c.parentSize.x > 0) {
            // Put away from the centre on purpose: the child's local position must not depend on
            // where its parent stands.
            RectTransform* panel = element("Panel", canvas, c.parentSize, {123, 45});
            // Set before the item is placed, since the item's local position is worked out from
            // it.
            panel->pivot = c.parentPivot;
            parent = panel->gameObject();
        }
        RectTransform* rt = element("Item", parent, {50, 50});
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->gameObject()->transform.localPosition.z = 7;
        // Comes after the anchors and the pivot, because the local position is derived from their
        // values at this moment.
        rt->setAnchoredPosition(c.anchored);
        Vec3 lp = rt->gameObject()->transform.localPosition;
        EXPECT_NEAR(lp.x, c.local.x, 1e-3);
        EXPECT_NEAR(lp.y, c.local.y, 1e-3);
        EXPECT_EQ(lp.z, 7) << "z is not part of the anchored position";
        // And back: moving the local position (as a tween does) moves the anchored position.
        rt->gameObject()->transform.localPosition.x += 100;
        // The anchored position has to follow the transform. A value remembered from the setter
        // would still be the old one here.
        EXPECT_NEAR(rt->anchoredPosition().x, c.anchored.x + 100, 1e-3);
        EXPECT_NEAR(rt->anchoredPosition().y, c.anchored.y, 1e-3);
    }
}

TEST_F(Ui, RectSizeFromAnchorsAndParent) {
    RectTransform* panel = element("Panel", canvas, {400, 200});
    RectTransform* fill = element("Fill", panel->gameObject(), {-20, -10});
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    // Size is the parent's size times the anchor span, plus sizeDelta: 400 x 1 - 20 and 200 x 1 -
    // 10.
    EXPECT_EQ(fill->size(), Vec2(380, 190));
    fill->anchorMax = {0.5f, 1};
    // Half of the width now: 400 x 0.5 - 20 = 180.
    EXPECT_EQ(fill->size(), Vec2(180, 190));
    // The anchors span 200 x 200 here, so a size of 100 x 100 needs a sizeDelta of -100 on both
    // axes.
    fill->setSize({100, 100});
    EXPECT_EQ(fill->size(), Vec2(100, 100));
    // A rect transform on the canvas object spans the reference size whatever its own values.
    auto* canvasRect = canvas->addComponent<RectTransform>();
    EXPECT_EQ(canvasRect->size(), Vec2(1920, 1080));
}

TEST_F(Ui, WorldRectFollowsParentsPositionAndScale) {
    RectTransform* panel = element("Panel", canvas, {400, 200}, {100, 0});
    panel->gameObject()->transform.localScale = {0.5f, 2, 1};
    RectTransform* item = element("Item", panel->gameObject(), {40, 20}, {20, 10});
    engine::Rect r = item->worldRectOnCanvas();
    // Panel pivot at canvas (1060, 540); item centre at panel-local (20, 10) -> (+10, +20) on the canvas.
    EXPECT_FLOAT_EQ(r.center().x, 1070);
    EXPECT_FLOAT_EQ(r.center().y, 560);
    // The panel's scale applies to the size as well: 40 x 0.5 wide and 20 x 2 high.
    EXPECT_FLOAT_EQ(r.width, 20);
    EXPECT_FLOAT_EQ(r.height, 40);
}

// ---- scene files -------------------------------------------------------------------------------

struct UiScene : Ui {
    zvtest::TempDir dir{"zv_ui"};
    // The asset root is shared by the whole program, so the earlier one is kept and put back after
    // each test.
    std::string oldRoot;
    void SetUp() override {
        Ui::SetUp();
        ASSERT_TRUE(std::filesystem::create_directories(dir / "ui"));
        oldRoot = engine::SceneIO::assetRoot();
        // Picture paths in the scene texts, such as "ui/on.png", are found under this directory.
        engine::SceneIO::setAssetRoot(dir.path());
    }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }
    // Writes a real PNG with four bytes a pixel, each 200; the last argument is the length of one
    // row in bytes.
    void writePng(const std::string& name, int w, int h) {
        std::vector<unsigned char> px(static_cast<std::size_t>(w * h * 4), 200);
        ASSERT_TRUE(stbi_write_png((dir / name).c_str(), w, h, 4, px.data(), w * 4));
    }
    // The stream is a temporary, so the file is flushed and closed before the function returns.
    void writeFile(const std::string& name, const std::string& bytes) { std::ofstream(dir / name) << bytes; }
    bool load(const std::string& json) { return engine::SceneIO::loadSceneText(e, json, "ui_test.json"); }
    // Looks for the text inside each line of the last load's report, so tests need not repeat the
    // whole message.
    bool reported(const std::string& part) {
        for (const std::string& line : engine::SceneIO::lastReport())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(UiScene, AnchoredPositionUsesThePivotListedAfterIt) {
    // "anchoredPosition" is listed first, while anchors and pivot still have their defaults.
    // Applied at once and then left alone, it would put the object at (10, 20) from the centre,
    // not from the corner.
    ASSERT_TRUE(load(R"({"objects": [{"name": "Root", "components": [{"type": "Canvas"}], "children": [
        {"name": "Corner", "components": [{"type": "RectTransform", "fields": {
            "anchoredPosition": [10, 20], "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "sizeDelta": [50, 50]}}]}]}]})"));
    GameObject* corner = e.find("Root/Corner");
    ASSERT_NE(corner, nullptr);
    // -960 + 10, with the pivot on the bottom-left corner; y is -540 + 20 in the same way.
    EXPECT_FLOAT_EQ(corner->transform.localPosition.x, -950);
    EXPECT_FLOAT_EQ(corner->transform.localPosition.y, -520);
    EXPECT_EQ(corner->getComponent<RectTransform>()->anchoredPosition(), Vec2(10, 20));
}

TEST_F(UiScene, PicturesLoadOrAreReported) {
    // The sides differ, so a mix-up of width and height would show.
    writePng("ui/on.png", 4, 2);
    writeFile("ui/broken.png", "not a picture at all");
    // Loading still succeeds with two bad pictures: they go into the report and leave their
    // sprites empty.
    ASSERT_TRUE(load(R"({"objects": [
        {"name": "A", "components": [{"type": "Image", "fields": {"sprite": "ui/on.png", "fillAmount": 2.5}}]},
        {"name": "B", "components": [{"type": "Image", "fields": {"sprite": "ui/missing.png"}}]},
        {"name": "C", "components": [{"type": "Image", "fields": {"sprite": "ui/broken.png"}}]},
        {"name": "D", "components": [{"type": "RawImage", "fields": {"texture": "ui/on.png"}}]}]})"));
    auto* a = e.find("A")->getComponent<Image>();
    ASSERT_FALSE(a->sprite.empty());
    EXPECT_EQ(a->sprite.width(), 4);
    EXPECT_EQ(a->sprite.height(), 2);
    // Pixels are held as four bytes each, 32 bytes for the 4 x 2 picture.
    EXPECT_EQ(a->sprite.picture->rgba.size(), 4u * 2u * 4u);
    EXPECT_EQ(a->fillAmount, 1.0f) << "a scene value is clamped too";
    EXPECT_TRUE(e.find("B")->getComponent<Image>()->sprite.empty());
    EXPECT_TRUE(e.find("C")->getComponent<Image>()->sprite.empty());
    EXPECT_TRUE(reported("ui/missing.png"));
    EXPECT_TRUE(reported("ui/broken.png"));
    // The same file is one shared picture, and it knows its file.
    auto* raw = e.find("D")->getComponent<engine::RawImage>();
    EXPECT_EQ(raw->texture, a->sprite.picture);
    EXPECT_EQ(engine::PictureFiles::nameOf(raw->texture), "ui/on.png");
}

TEST_F(UiScene, ClickActionsWithArguments) {
    // The first two targets name a component and the third names just the object. The number 3 is
    // kept as the text "3" and converted when the operation runs.
    ASSERT_TRUE(load(R"({"objects": [{"name": "Menu", "components": [{"type": "RectTransform"}, {"type": "UiProbe"}]},
        {"name": "Btn", "components": [{"type": "Button", "fields": {"onClick": [
            {"target": "@Menu#UiProbe", "operation": "Ping"},
            {"target": "@Menu#UiProbe", "operation": "Level", "argument": 3},
            {"target": "@Menu", "operation": "Say", "argument": "hi"}]}}]}]})"));
    auto* b = e.find("Btn")->getComponent<Button>();
    ASSERT_EQ(b->onClick.size(), 3u);
    // The flag tells "no argument" from an argument that is an empty text.
    EXPECT_FALSE(b->onClick[0].hasArgument);
    EXPECT_TRUE(b->onClick[1].hasArgument);
    EXPECT_EQ(b->onClick[1].argument, "3");
    // Asks what a click would run without running it; the calls compared after the click hold
    // nothing from these questions.
    EXPECT_TRUE(b->runsOperation("Level", "3"));
    EXPECT_FALSE(b->runsOperation("Level", "4"));
    ASSERT_TRUE(b->click());
    // "@Menu" without a type still reaches the operation on another component of the object.
    EXPECT_EQ(e.find("Menu")->getComponent<UiProbe>()->calls, (std::vector<std::string>{"Ping", "Level:3", "Say:hi"}));
}

// A misspelt operation fails when the scene loads, naming the operation and the object, not as a
// silent no-op at the first click; names that would run (on another component too) pass.
TEST_F(UiScene, MisspeltOperationIsReportedAtLoad) {
    // Holds two correct actions and two misspelt ones. The correct "Say" names just the object,
    // whose first component is not the probe, so the check has to look at the others before it
    // complains.
    load(R"({"objects": [{"name": "Menu", "components": [{"type": "RectTransform"}, {"type": "UiProbe"}]},
        {"name": "Btn", "components": [{"type": "Button", "fields": {"onClick": [
            {"target": "@Menu#UiProbe", "operation": "Ping"},
            {"target": "@Menu", "operation": "Say", "argument": "hi"},
            {"target": "@Menu#UiProbe", "operation": "Pnig"}]}}]},
        {"name": "Bar", "components": [{"type": "Slider", "fields": {"onValueChanged": [
            {"target": "@Menu", "operation": "Levle"}]}}]}]})");
    const auto& report = engine::SceneIO::lastReport();
    // Exactly two lines means the correct actions were not reported. This must stop the test on
    // failure, because the lines below index into the report.
    ASSERT_EQ(report.size(), 2u) << (report.empty() ? "" : report.front());
    // The index counts from 0, so [2] is the button's third action. The lines follow the order of
    // the objects in the scene.
    EXPECT_NE(report[0].find("Btn: Button.onClick[2]"), std::string::npos) << report[0];
    EXPECT_NE(report[0].find("no component of \"Menu\" has an operation \"Pnig\""), std::string::npos) << report[0];
    EXPECT_NE(report[1].find("operation \"Levle\""), std::string::npos) << report[1];
}

// ---- images, buttons, sliders -------------------------------------------------------------------

TEST_F(Ui, FillAmountIsClamped) {
    auto* img = element("Bar", canvas, {10, 10})->gameObject()->addComponent<Image>();
    // Assigned like a plain float, but the field clamps to 0..1 as it stores.
    img->fillAmount = 1.5f;
    EXPECT_EQ(img->fillAmount, 1.0f);
    img->fillAmount = -0.25f;
    EXPECT_EQ(img->fillAmount, 0.0f);
    // Starts from the clamped 0. Had -0.25 been kept inside, the result would be 0.15.
    img->fillAmount += 0.4f;
    EXPECT_FLOAT_EQ(img->fillAmount, 0.4f);
    const engine::FieldInfo* f = engine::Registry::of<Image>()->findField("fillAmount");
    ASSERT_NE(f, nullptr);
    // Writes through the registered field and its address, the way data reaches a component
    // without knowing its type. The clamp must hold on this path too.
    EXPECT_TRUE(f->codec->fromValue(f->address(img), engine::Value(3.0f)));
    EXPECT_EQ(img->fillAmount, 1.0f) << "the runner's writes are clamped as well";
}

struct UiButton : Ui {
    UiProbe* probe = nullptr;
    Button* button = nullptr;
    std::vector<std::string> heard;
    void SetUp() override {
        Ui::SetUp();
        probe = e.createObject("Target")->addComponent<UiProbe>();
        button = element("Btn", canvas, {100, 40})->gameObject()->addComponent<Button>();
        // The parts are target, operation, argument text and whether there is an argument.
        button->onClick.push_back({probe, "Ping", "", false});
        button->onClick.push_back({probe, "Say", "x", true});
        // The operation name and argument are labels: the callback does the work, and the labels
        // let runsOperation find a listener made in code.
        button->addListener("OpenURL", "market://details?id=a", [this] { heard.push_back("url"); });
        button->addListener("Close", [this] { heard.push_back("close"); });
        e.frame(1.0 / 60);
    }
};

TEST_F(UiButton, RunsSceneActionsThenListenersInOrder) {
    EXPECT_TRUE(button->click());
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Ping", "Say:x"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"url", "close"}));
    EXPECT_TRUE(button->runsOperation("Ping"));
    EXPECT_TRUE(button->runsOperation("OpenURL", "market://details?id=a"));
    // Asked without an argument, an operation matches whatever argument it was given.
    EXPECT_TRUE(button->runsOperation("OpenURL"));
    EXPECT_FALSE(button->runsOperation("Close", "anything")) << "a listener without argument matches no argument";
    EXPECT_FALSE(button->runsOperation("Nope"));
    // Removes what code has added; the actions from the scene stay, as the last check shows.
    button->removeAllListeners();
    EXPECT_FALSE(button->runsOperation("Close"));
    EXPECT_TRUE(button->runsOperation("Ping"));
}

TEST_F(UiButton, DoesNothingWhenItCannotBePressed) {
    struct Rule {
        const char* what;
        // Each rule brings about one obstacle and takes it away again, so the next rule is tested
        // alone.
        std::function<void()> make, undo;
    };
    GameObject* g = button->gameObject();
    const Rule rules[] = {
        {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
        {"object inactive", [&] { g->SetActive(false); }, [&] { g->SetActive(true); }},
        {"parent inactive", [&] { canvas->SetActive(false); }, [&] { canvas->SetActive(true); }},
        {"component disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.what);
        r.make();
        EXPECT_FALSE(button->click());
        // The logs are not cleared between rules, so one call that slipped through would fail each
        // check after it.
        EXPECT_TRUE(probe->calls.empty());
        EXPECT_TRUE(heard.empty());
        r.undo();
    }
    // Shows that the undo steps worked and that the earlier refusals came from the rules, not from
    // a button that was dead anyway.
    EXPECT_TRUE(button->click());
    EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(UiButton, CopyKeepsSceneActionsNotListeners) {
    GameObject* copy = e.instantiate(button->gameObject(), &canvas->transform);
    auto* b2 = copy->getComponent<Button>();
    ASSERT_NE(b2, nullptr);
    // Scene actions are data and are copied with the component, while callbacks added by code stay
    // with the original.
    EXPECT_EQ(b2->onClick.size(), 2u);
    EXPECT_TRUE(b2->listeners().empty());
    // The copy's anchored-position field belongs to the copy: writing it leaves the original alone.
    auto* rt = copy->getComponent<RectTransform>();
    const engine::FieldInfo* f = engine::Registry::of<RectTransform>()->findField("anchoredPosition");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->codec->fromValue(f->address(rt), engine::Value(Vec2{300, 0})));
    // With centred anchors the anchored and local positions are the same, so 300 arrives
    // unchanged.
    EXPECT_EQ(copy->transform.localPosition.x, 300);
    EXPECT_EQ(button->gameObject()->transform.localPosition.x, 0);
}

TEST_F(Ui, SliderClampsAndNotifiesOnChange) {
    UiProbe* probe = e.createObject("Target")->addComponent<UiProbe>();
    auto* s = element("Slider", canvas, {200, 20})->gameObject()->addComponent<engine::Slider>();
    RectTransform* fill = element("Fill", s->gameObject(), {0, 0});
    s->fillRect = fill;
    s->minValue = 0;
    s->maxValue = 10;
    // No argument is given, so the slider passes its new value to the operation.
    s->onValueChanged.push_back({probe, "Volume", "", false});
    std::vector<float> heard;
    s->addListener([&](float v) { heard.push_back(v); });

    s->setValue(5);
    s->setValue(5);  // unchanged: nobody hears
    s->setValue(25);
    s->setValue(-3);
    // 25 is cut to 10 and -3 to 0, and listeners hear the clamped value, not the requested one.
    EXPECT_EQ(heard, (std::vector<float>{5, 10, 0}));
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Volume:5.00", "Volume:10.0", "Volume:0.00"}));
    s->wholeNumbers = true;
    s->setValue(2.6f);
    // Whole numbers are rounded, not cut off: 2.6 becomes 3, and 3 of the range 0..10 is 0.3.
    EXPECT_EQ(s->value, 3);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.3f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.3f) << "the fill follows the value";
    s->setValueWithoutNotify(7);
    // The four are 5, 10, 0 and 3; the silent change to 7 adds none.
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(Ui, ScrollRectPositionAndClampedScrolling) {
    RectTransform* view = element("View", canvas, {400, 100});
    auto* scroll = view->gameObject()->addComponent<engine::ScrollRect>();
    RectTransform* content = element("Content", view->gameObject(), {1400, 100});
    // Anchored and pivoted at the middle of the left edge, so an anchored x of 0 puts the
    // content's left edge on that of the view.
    content->anchorMin = content->anchorMax = content->pivot = {0, 0.5f};
    content->setAnchoredPosition({0, 0});
    scroll->content = content;
    scroll->vertical = false;
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 0);
    scroll->setNormalizedPosition({0.5f, 0});
    // The content is 1400 wide in a view of 400, so 1000 can be scrolled, and moving half of it to
    // the left gives -500.
    EXPECT_NEAR(content->anchoredPosition().x, -500, 1e-3);
    scroll->scrollBy({-5000, 0});  // past the end: stops at the right edge
    EXPECT_NEAR(scroll->normalizedPosition().x, 1, 1e-5);
    EXPECT_NEAR(content->anchoredPosition().x, -1000, 1e-3);
    scroll->scrollBy({0, 300});  // vertical scrolling is off
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-5);
}

// ---- hit-tests ---------------------------------------------------------------------------------

TEST_F(Ui, HitTestPicksTheFrontMostInteractableButton) {
    auto button = [&](const char* name, GameObject* parent, Vec2 size, Vec2 pos) {
        RectTransform* rt = element(name, parent, size, pos);
        // The image is what the pointer hits; the button is then found from it.
        rt->gameObject()->addComponent<Image>();
        return rt->gameObject()->addComponent<Button>();
    };
    Button* back = button("Back", canvas, {200, 200}, {0, 0});
    Button* front = button("Front", canvas, {100, 100}, {50, 0});  // later sibling: drawn on top
    // A label on the front button takes the hit for its button.
    element("Label", front->gameObject(), {80, 30})->gameObject()->addComponent<engine::Text>();
    e.frame(1.0 / 60);
    const Vec2 centre{960, 540};

    // From the centre, the back button spans x -100..100 and the front one 0..100. So +60 lies on
    // both, -60 on the back one alone and +500 on neither.
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{60, 0}), front);
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{-60, 0}), back);
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{500, 0}), nullptr);

    front->interactable = false;  // it still covers the one behind
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{60, 0}), nullptr);
    front->interactable = true;
    // Scaled to nothing, it has no area left to hit, unlike the button that was merely not
    // interactable, so the one behind gets the pointer.
    front->gameObject()->transform.localScale = {0, 0, 0};  // tweened away
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{60, 0}), back);
    front->gameObject()->transform.localScale = {1, 1, 1};

    // A modal backdrop on a canvas sorted above blocks both; switched off, it lets them through.
    GameObject* modal = e.createObject("Modal");
    // Sorted above the first canvas, so its elements come first in the hit-test whatever their
    // place among the objects.
    modal->addComponent<Canvas>()->sortingOrder = 5;
    RectTransform* backdrop = element("Backdrop", modal, {1920, 1080});
    backdrop->gameObject()->addComponent<Image>();
    EXPECT_EQ(engine::UiHit::topTargetAt(e, centre), backdrop->getComponent<Image>());
    // The backdrop takes the hit and belongs to no button, so the answer is null and not the
    // button below it.
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{60, 0}), nullptr);
    backdrop->getComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{60, 0}), front);
    modal->SetActive(false);
    // Switched back on while the object is inactive, so it is the inactive object alone that lets
    // the pointer through.
    backdrop->getComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{60, 0}), front);

    // A page half moved off the canvas: its part beyond the edge (a letterbox bar) takes no hit.
    Button* leaving = button("Leaving", canvas, {400, 200}, {960, 0});
    // Its centre is at canvas x 960 + 960 = 1920, so it covers 1720..2120. 1850 is on the canvas;
    // 1990 is on the button but beyond the canvas edge at 1920.
    EXPECT_EQ(engine::UiHit::topButtonAt(e, {1850, 540}), leaving);
    EXPECT_EQ(engine::UiHit::topButtonAt(e, {1990, 540}), nullptr);
    // Switched off so that it takes no part in the checks below.
    leaving->gameObject()->SetActive(false);

    // A card scrolled out of its list's viewport is not drawn there, so it takes no hit there;
    // the part still inside does. The list sits over the back button.
    RectTransform* view = element("List", canvas, {300, 100}, {-300, 300});
    view->gameObject()->addComponent<engine::ScrollRect>();
    // From the canvas centre, the list spans x -450..-150 and the card -250..-50, so the
    // viewport's edge at -150 cuts the card in half.
    Button* card = button("Card", view->gameObject(), {200, 100}, {150, 0});  // its right half is out
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{-300 + 100, 300}), card);
    // x is -100: still on the card, but to the right of the edge at -150. The point before it, at
    // -200, is inside both.
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{-300 + 200, 300}), nullptr) << "past the viewport";
    EXPECT_EQ(engine::UiHit::topButtonAt(e, centre + Vec2{-60, 0}), back) << "outside the list all is as before";
}

}  // namespace ui_test
