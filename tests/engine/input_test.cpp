// Input as a script sees it inside Update: a queued tap is down for exactly one frame, held keys
// and mouse buttons report their edges once, and a focus change reaches OnApplicationFocus in the
// next frame's input phase with the prefs already committed.
// Depends on engine/core, engine/input and engine/prefs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "tests/temp_dir.h"

namespace {

using engine::Engine;
using engine::Input;

// What a key looked like to Update in one frame: down / held / up.
struct KeySeen {
    bool down, held, up;
    bool operator==(const KeySeen&) const = default;
};
std::ostream& operator<<(std::ostream& o, const KeySeen& k) {
    return o << "{down " << k.down << ", held " << k.held << ", up " << k.up << "}";
}

class InputProbe : public engine::Behaviour {
public:
    std::vector<std::string> keys;
    std::vector<std::vector<KeySeen>> seen;  // per frame, per key
    std::vector<KeySeen> mouse;
    std::vector<std::string> focus;
    std::function<void()> onUpdate;
    engine::Prefs* prefs = nullptr;
    void Update() override {
        std::vector<KeySeen> row;
        for (const auto& k : keys) row.push_back({Input::getKeyDown(k), Input::getKey(k), Input::getKeyUp(k)});
        seen.push_back(row);
        mouse.push_back({Input::getMouseButtonDown(0), Input::getMouseButton(0), Input::getMouseButtonUp(0)});
        if (onUpdate) onUpdate();
    }
    void Start() override { focus.push_back("Start"); }
    void OnApplicationFocus(bool f) override {
        focus.push_back(std::string(f ? "focus" : "blur") + (prefs && prefs->dirty() ? "(uncommitted)" : ""));
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
};

const KeySeen kNone{false, false, false}, kDown{true, true, false}, kHeld{false, true, false},
    kUp{false, false, true};

TEST_F(InputTest, QueuedTapIsDownForExactlyOneFrame) {
    Engine e;
    auto* p = e.createObject("A")->addComponent<InputProbe>();
    p->keys = {"space", "escape"};
    e.frame(1.0 / 60);
    Input::queueKeyTap("space");
    EXPECT_FALSE(Input::getKeyDown("space")) << "queued input waits for the next frame";
    for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
    ASSERT_EQ(p->seen.size(), 4u);
    EXPECT_EQ(p->seen[0], (std::vector<KeySeen>{kNone, kNone}));
    EXPECT_EQ(p->seen[1], (std::vector<KeySeen>{kDown, kNone}));
    EXPECT_EQ(p->seen[2], (std::vector<KeySeen>{kUp, kNone}));
    EXPECT_EQ(p->seen[3], (std::vector<KeySeen>{kNone, kNone}));

    // A tap fed during a frame (a script or the runner) is down for the whole next frame only.
    p->seen.clear();
    int frame = 0;
    p->onUpdate = [&] {
        if (frame++ == 0) {
            Input::queueKeyTap("escape");
            Input::queueKeyTap("space");
        }
    };
    for (int i = 0; i < 4; ++i) e.frame(1.0 / 60);
    ASSERT_EQ(p->seen.size(), 4u);
    EXPECT_EQ(p->seen[0], (std::vector<KeySeen>{kNone, kNone}));
    EXPECT_EQ(p->seen[1], (std::vector<KeySeen>{kDown, kDown}));
    EXPECT_EQ(p->seen[2], (std::vector<KeySeen>{kUp, kUp}));
    EXPECT_EQ(p->seen[3], (std::vector<KeySeen>{kNone, kNone}));
}

TEST_F(InputTest, HeldKeysAndMouseButtonsReportEachEdgeOnce) {
    Engine e;
    auto* p = e.createObject("A")->addComponent<InputProbe>();
    p->keys = {"left"};
    e.frame(1.0 / 60);
    Input::queueKeyDown("left");
    Input::setMouse({100, 200}, 0, true);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    Input::queueKeyUp("left");
    Input::setMouse({110, 210}, 0, false);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    const std::vector<KeySeen> want = {kNone, kDown, kHeld, kUp, kNone};
    ASSERT_EQ(p->seen.size(), want.size());
    for (std::size_t f = 0; f < want.size(); ++f) {
        EXPECT_EQ(p->seen[f][0], want[f]) << "key, frame " << f;
        EXPECT_EQ(p->mouse[f], want[f]) << "mouse, frame " << f;
    }
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 110);
    EXPECT_FALSE(Input::getKey("nonsense"));
    EXPECT_TRUE(Input::isKnownKey("escape"));
    EXPECT_FALSE(Input::isKnownKey("Escape"));
}

TEST_F(InputTest, FocusChangeReachesOnApplicationFocusInTheNextFrameAfterACommit) {
    zvtest::TempDir dir("zv_focus");
    Engine e;
    ASSERT_TRUE(e.prefs().open(dir.path()));
    auto* p = e.createObject("A")->addComponent<InputProbe>();
    p->prefs = &e.prefs();
    auto* asleep = e.createObject("Off")->addComponent<InputProbe>();
    asleep->gameObject()->SetActive(false);
    e.frame(1.0 / 60);

    e.prefs().setInt("coins", 5);
    e.queueFocus(false);
    EXPECT_TRUE(p->focus == std::vector<std::string>{"Start"}) << "nothing before the next frame";
    EXPECT_TRUE(e.focused());
    e.queueFocus(false);  // a repeat changes nothing
    // The focus call comes in the input phase, before this frame's Start of new components.
    auto* late = e.createObject("Late")->addComponent<InputProbe>();
    e.frame(1.0 / 60);
    EXPECT_EQ(p->focus, (std::vector<std::string>{"Start", "blur"})) << "delivered once, prefs committed first";
    EXPECT_EQ(late->focus, (std::vector<std::string>{"blur", "Start"}));
    EXPECT_TRUE(asleep->focus.empty()) << "inactive objects are not told";
    EXPECT_FALSE(e.focused());

    e.queueFocus(true);
    e.frame(1.0 / 60);
    EXPECT_EQ(p->focus, (std::vector<std::string>{"Start", "blur", "focus"}));
    EXPECT_TRUE(e.focused());
    e.prefs().close();
}

}  // namespace
