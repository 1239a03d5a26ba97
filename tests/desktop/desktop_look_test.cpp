// The desktop look draws an object by its components, tag and RenderHint, whatever it is called:
// an object named like a road, a star or a padlock but without the hint is drawn plainly, and a
// hinted one with any name is drawn as the hint says. No window is needed: the look only fills
// draw lists and answers shapes.
#include <gtest/gtest.h>

#include <string>

#include "app/desktop_look.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/render_hint.h"
#include "engine/ui/graphic.h"

namespace zvtest {
namespace {

using engine::RenderLook;
using engine::Surface;
using engine::UiShape;

engine::GameObject* make(engine::Engine& e, const std::string& name, RenderLook look) {
    engine::GameObject* g = e.createObject(name);
    if (look != RenderLook::None) g->addComponent<engine::RenderHint>()->look = look;
    return g;
}

TEST(DesktopLook, WorldSurfaceFollowsHintAndTagNotName) {
    struct Case {
        const char* name;
        RenderLook look;
        const char* tag;
        Surface surface;
    };
    const Case cases[] = {
        {"Road_1", RenderLook::None, "Untagged", Surface::Lit},     // a name alone says nothing
        {"Strip", RenderLook::Road, "Untagged", Surface::Road},
        {"Jump_2", RenderLook::None, "Untagged", Surface::Lit},
        {"Kicker", RenderLook::Jump, "Untagged", Surface::Stripes},
        {"Bay_WallEnd", RenderLook::None, "Untagged", Surface::Lit},
        {"Fence", RenderLook::Barrier, "Untagged", Surface::Stripes},
        {"Block", RenderLook::None, "Obstacle", Surface::Crate},
        {"crate", RenderLook::None, "Untagged", Surface::Lit},
    };
    engine::Engine e;
    engine::DesktopLook look;
    for (const Case& c : cases) {
        engine::GameObject* g = make(e, c.name, c.look);
        g->tag = c.tag;
        g->addComponent<engine::BoxCollider>();
        engine::WorldDrawList out;
        look.look(*g, engine::WorldPose{}, out);
        ASSERT_EQ(out.items.size(), 1u) << c.name;
        EXPECT_EQ(out.items[0].surface, c.surface) << c.name;
    }
}

TEST(DesktopLook, UiShapeFollowsHintNotName) {
    struct Case {
        const char* name;
        RenderLook look;
        bool button;
        UiShape shape;
    };
    const Case cases[] = {
        {"Star2", RenderLook::None, false, UiShape::Box},
        {"Medal", RenderLook::Star, false, UiShape::Star},
        {"Medal", RenderLook::Star, true, UiShape::Star},
        {"LockIcon", RenderLook::None, false, UiShape::Box},
        {"Lock", RenderLook::Padlock, false, UiShape::Padlock},
        {"Lock", RenderLook::Padlock, true, UiShape::Rounded},  // a button keeps its face
        {"Knob", RenderLook::None, false, UiShape::Box},
        {"Dot", RenderLook::Round, false, UiShape::Circle},
        {"Back", RenderLook::ArrowLeft, false, UiShape::ArrowLeft},
        {"Next", RenderLook::ArrowRight, true, UiShape::Rounded},
    };
    engine::Engine e;
    engine::DesktopLook look;
    for (const Case& c : cases) {
        engine::GameObject* g = make(e, c.name, c.look);
        auto* img = g->addComponent<engine::Image>();
        EXPECT_EQ(look.shapeOf(*g, *img, c.button), c.shape) << c.name << (c.button ? " (button)" : "");
    }
}

}  // namespace
}  // namespace zvtest
