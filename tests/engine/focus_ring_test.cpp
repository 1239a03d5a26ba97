// The focus ring: reading order for Tab, the nearest button for arrows, only buttons a click could
// reach (not covered, not off the canvas, not scrolled out of view, interactable), a scroll view
// that moves on at its edge, and buttons' own keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/focus_ring.h"
#include "engine/ui/ui.h"

namespace focus_ring_test {

using engine::Button;
using engine::FocusRing;
using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;

// Sets up an engine with one canvas, on which the tests lay out buttons and then drive a FocusRing
// by hand. Calls to step, move and press change the focus, which is read back as an object name,
// while each button's listener adds its own name to a shared list of clicks. A test can so tell a
// moved focus from a real press. The key test leaves the ring alone and goes through the engine's
// frame instead. Input state is static, so it is reset before and after each test.
struct Focus : ::testing::Test {
    engine::Engine e;
    GameObject* canvas = nullptr;
    FocusRing ring;
    std::vector<std::string> clicked;

    void SetUp() override {
        engine::Input::reset();
        canvas = e.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
    }
    void TearDown() override { engine::Input::reset(); }
    // A button of 200 x 100 centred at `pos` (canvas centre is 0, 0).
    Button* button(const std::string& name, Vec2 pos, GameObject* parent = nullptr) {
        GameObject* g = e.createObject(name, parent ? parent : canvas);
        auto* rt = g->addComponent<RectTransform>();
        rt->sizeDelta = {200, 100};
        rt->setAnchoredPosition(pos);
        g->addComponent<engine::Image>();
        auto* b = g->addComponent<Button>();
        // The name is captured by copy because the parameter is a reference that may not outlive
        // this call.
        b->addListener(name, [this, name] { clicked.push_back(name); });
        return b;
    }
    std::string focusedName() const { return ring.focused() ? ring.focused()->gameObject()->name : "none"; }
};

TEST_F(Focus, TabWalksReadingOrderAndWrapsArrowsPickTheNearestInTheirDirection) {
    // Two rows, the second a little uneven, given out of order.
    button("B2", {300, -160});
    button("A1", {-300, 150});
    button("B1", {-300, -150});
    button("A2", {300, 150});
    button("B3", {700, -145});
    std::vector<std::string> order;
    // Six steps over five buttons, so the last one shows the wrap to A1.
    for (int i = 0; i < 6; ++i) {
        ring.step(e, 1);
        order.push_back(focusedName());
    }
    // B3 is the highest of the lower row at -145, yet comes last: sorting by y alone would give
    // B3, B1, B2, so heights this close must count as one row.
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "A2", "B1", "B2", "B3", "A1"}));
    ring.step(e, -1);
    EXPECT_EQ(focusedName(), "B3") << "Shift+Tab wraps back";
    ring.clear();
    ring.step(e, -1);
    EXPECT_EQ(focusedName(), "B3") << "Shift+Tab with nothing focused starts at the end";

    ring.clear();
    // With nothing focused the direction does not matter: down still lands on the top row.
    ring.move(e, {0, -1});
    EXPECT_EQ(focusedName(), "A1") << "the first move focuses the top-left button";
    // Each move starts where the one before ended. Positive y is up, so {0, -1} from A2 at (300,
    // 150) goes to B2 straight below, not to B3, which is 400 to the side.
    const std::pair<Vec2, const char*> moves[] = {
        {{1, 0}, "A2"}, {{0, -1}, "B2"}, {{1, 0}, "B3"}, {{1, 0}, "B3"},  // nothing further right: it stays
        {{-1, 0}, "B2"}, {{-1, 0}, "B1"}, {{0, 1}, "A1"}, {{0, -1}, "B1"}};
    for (const auto& [dir, want] : moves) {
        ring.move(e, dir);
        EXPECT_EQ(focusedName(), want) << dir.x << "," << dir.y;
    }

    ring.press(e);
    EXPECT_EQ(clicked, (std::vector<std::string>{"B1"}));
    ring.clear();
    ring.press(e);
    EXPECT_EQ(clicked.size(), 1u) << "with nothing focused a press only shows the focus";
    EXPECT_EQ(focusedName(), "A1");
}

TEST_F(Focus, OnlyButtonsAClickCouldReachTakeTheFocus) {
    Button* open = button("Open", {-400, 0});
    Button* covered = button("Covered", {0, 0});
    Button* off = button("Off", {1200, 0});  // a page moved off the canvas
    Button* disabled = button("Disabled", {400, 0});
    disabled->interactable = false;
    GameObject* cover = e.createObject("Cover", canvas);
    auto* crt = cover->addComponent<RectTransform>();
    // Centred on the canvas it spans -150 to 150 and hides Covered (-100 to 100), while Open ends
    // at -300 and Disabled starts at 300.
    crt->sizeDelta = {300, 300};
    cover->addComponent<engine::Image>();
    EXPECT_EQ(FocusRing::candidates(e), (std::vector<Button*>{open}));
    EXPECT_FALSE(FocusRing::reachable(e, covered));
    EXPECT_FALSE(FocusRing::reachable(e, off));

    // A popup coming over the focused button takes the focus away.
    cover->SetActive(false);
    // The first move only gives Open the focus; the second goes right to Covered, which is
    // reachable while the cover is inactive.
    ring.move(e, {1, 0});
    ring.move(e, {1, 0});
    EXPECT_EQ(focusedName(), "Covered");
    cover->SetActive(true);
    // The ring drops a focus that has become unreachable when it is validated, so the press below
    // finds nothing focused and clicks nothing.
    ring.validate(e);
    EXPECT_EQ(focusedName(), "none");
    ring.press(e);
    EXPECT_TRUE(clicked.empty()) << "a covered button is never pressed";
}

TEST_F(Focus, ArrowsAtTheEdgeOfAScrollViewScrollItOn) {
    // A view 700 wide showing three of eight cards 240 apart.
    GameObject* view = e.createObject("View", canvas);
    auto* vrt = view->addComponent<RectTransform>();
    vrt->sizeDelta = {700, 200};
    auto* scroll = view->addComponent<engine::ScrollRect>();
    scroll->vertical = false;
    GameObject* content = e.createObject("Content", view);
    auto* crt = content->addComponent<RectTransform>();
    // Anchored and pivoted at its left edge, the content lines up with the view's left edge at
    // position 0.
    crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0.5f};
    // Seven gaps of 240 plus one card of 200, so the content ends exactly at Card8's right edge.
    crt->sizeDelta = {1880, 200};
    crt->setAnchoredPosition({0, 0});
    scroll->content = crt;
    for (int i = 0; i < 8; ++i) {
        Button* b = button("Card" + std::to_string(i + 1), {0, 0}, content);
        auto* rt = b->getComponent<RectTransform>();
        // The helper leaves the anchors at their defaults; from the left edge, Card3 spans 480 to
        // 680 and fits the view of 700, while Card4 starts at 720.
        rt->anchorMin = rt->anchorMax = {0, 0.5f};
        rt->setAnchoredPosition({100.0f + 240.0f * static_cast<float>(i), 0});
    }
    EXPECT_EQ(FocusRing::candidates(e).size(), 3u) << "cards scrolled out of view are out of reach";
    ring.move(e, {1, 0});
    EXPECT_EQ(focusedName(), "Card1");
    // From Card4 on the target is not a candidate until the view has scrolled, so these moves need
    // both the scroll and the focus change.
    for (int i = 0; i < 7; ++i) ring.move(e, {1, 0});
    EXPECT_EQ(focusedName(), "Card8") << "the view scrolled on card by card";
    EXPECT_NEAR(scroll->normalizedPosition().x, 1, 1e-3);
    const float end = crt->anchoredPosition().x;
    ring.move(e, {1, 0});
    EXPECT_EQ(focusedName(), "Card8");
    EXPECT_NEAR(crt->anchoredPosition().x, end, 0.5f) << "at the content's end the view stays";
    for (int i = 0; i < 7; ++i) ring.move(e, {-1, 0});
    EXPECT_EQ(focusedName(), "Card1");
    EXPECT_NEAR(scroll->normalizedPosition().x, 0, 1e-3);
    ring.press(e);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Card1"}));
}

TEST_F(Focus, AButtonsKeysPressItOnlyWhileItCanBeReached) {
    Button* park = button("Park", {-300, 0});
    // Keys are separated by spaces, and either one presses the button.
    park->keys = "1 p";
    Button* drive = button("Drive", {300, 0});
    drive->keys = "3";
    // A queued tap takes effect in the next frame, so each tap is followed by its own frame. No
    // button has the key 2, so that tap adds nothing.
    engine::Input::queueKeyTap("p");
    e.frame(1.0 / 60);
    engine::Input::queueKeyTap("3");
    e.frame(1.0 / 60);
    engine::Input::queueKeyTap("2");
    e.frame(1.0 / 60);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Park", "Drive"}));
    park->gameObject()->transform.localPosition.y = 2000;  // its page moved away
    // This is Park's other key, not tried before; the count staying at 2 shows that position, not
    // focus, decides.
    engine::Input::queueKeyTap("1");
    e.frame(1.0 / 60);
    EXPECT_EQ(clicked.size(), 2u);
}

}  // namespace focus_ring_test
