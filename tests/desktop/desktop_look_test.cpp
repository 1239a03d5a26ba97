// The desktop look draws an object by its components, tag and RenderHint, whatever it is called:
// an object named like a road, a star or a padlock but without the hint is drawn plainly, and a
// hinted one with any name is drawn as the hint says. No window is needed: the look only fills
// draw lists and answers shapes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/desktop_look.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/render_hint.h"
#include "engine/render/scenery.h"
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
        {"Road_1", RenderLook::None, "Untagged", Surface::Concrete},  // a name alone says nothing
        {"Strip", RenderLook::Road, "Untagged", Surface::Road},
        {"Jump_2", RenderLook::None, "Untagged", Surface::Concrete},
        {"Kicker", RenderLook::Jump, "Untagged", Surface::Stripes},
        {"Bay_WallEnd", RenderLook::None, "Untagged", Surface::Concrete},
        {"Fence", RenderLook::Barrier, "Untagged", Surface::Stripes},
        {"Block", RenderLook::None, "Obstacle", Surface::Crate},
        {"crate", RenderLook::None, "Untagged", Surface::Concrete},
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

TEST(DesktopLook, SceneryIsOneStaticMeshWithTheMoodsLightAndGround) {
    using engine::SceneryKind;
    engine::Engine e;
    engine::DesktopLook look;
    engine::GameObject* g = e.createObject("Anything");
    auto* sc = g->addComponent<engine::Scenery>();
    sc->mood = engine::SceneryMood::Snow;
    sc->ground = -20;
    const SceneryKind kinds[] = {SceneryKind::Hill, SceneryKind::Mountain, SceneryKind::Mesa,  SceneryKind::Tree,
                                 SceneryKind::Pine, SceneryKind::Cactus,   SceneryKind::Bush,  SceneryKind::Rock,
                                 SceneryKind::Fence, SceneryKind::Cloud};
    float x = 0;
    for (SceneryKind k : kinds) sc->items.push_back({k, {x += 40, -20, 300}, {8, 10, 8}, 30});

    look.beginFrame(e);
    engine::WorldDrawList out;
    look.look(*g, engine::WorldPose{}, out);
    ASSERT_EQ(out.items.size(), 1u);
    const engine::DrawItem& it = out.items[0];
    ASSERT_TRUE(it.staticMesh);
    EXPECT_FALSE(it.castShadow);
    std::set<Surface> surfaces;
    for (const auto& part : it.staticMesh->parts) {
        surfaces.insert(part.surface);
        EXPECT_GT(part.count, 0u);
        EXPECT_EQ(part.count % 3, 0u);
        EXPECT_LE(part.first + part.count, it.staticMesh->indices.size());
    }
    for (Surface want : {Surface::Ground, Surface::Rock, Surface::Foliage, Surface::Bark, Surface::Cloud})
        EXPECT_TRUE(surfaces.count(want)) << static_cast<int>(want);
    // Every vertex near its item: nothing is thrown across the level.
    for (const engine::TintedVertex& v : it.staticMesh->vertices) {
        EXPECT_GE(v.pz, 290.0f);
        EXPECT_LE(v.pz, 310.0f);
        EXPECT_GE(v.py, -26.0f);
    }
    // The same mesh on the next frame (built once), and the snow mood's ground.
    engine::WorldDrawList again;
    look.beginFrame(e);
    look.look(*g, engine::WorldPose{}, again);
    ASSERT_EQ(again.items.size(), 1u);
    EXPECT_EQ(again.items[0].staticMesh, it.staticMesh);
    EXPECT_EQ(look.mood().groundA, engine::TextureLayer::Snow);
    look.finishWorld(again, {});
    EXPECT_EQ(look.mood().groundA, engine::TextureLayer::Snow);
}

}  // namespace
}  // namespace zvtest
