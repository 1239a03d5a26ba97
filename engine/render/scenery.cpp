// Registration of Scenery, its items and moods (scene data; built into zv_engine).
#include "engine/render/scenery.h"

namespace engine {

// Gives scene data the names by which it refers to scenery: one table each for the kinds and the
// moods, then the fields of an item and of the component that holds the list of items. An
// enumerator added in the header needs its own entry in these tables.
ZV_ENUM(SceneryKind, {{"Hill", SceneryKind::Hill},
                      {"Mountain", SceneryKind::Mountain},
                      {"Mesa", SceneryKind::Mesa},
                      {"Tree", SceneryKind::Tree},
                      {"Pine", SceneryKind::Pine},
                      {"Cactus", SceneryKind::Cactus},
                      {"Bush", SceneryKind::Bush},
                      {"Rock", SceneryKind::Rock},
                      {"Fence", SceneryKind::Fence},
                      {"Cloud", SceneryKind::Cloud}});

ZV_ENUM(SceneryMood, {{"Day", SceneryMood::Day}, {"Dusk", SceneryMood::Dusk}, {"Desert", SceneryMood::Desert}, {"Snow", SceneryMood::Snow}});

// A plain value record held in the component's items list, so unlike Scenery below it names no
// base type.
ZV_RECORD(SceneryItem) {
    r.field("kind", &SceneryItem::kind);
    r.field("position", &SceneryItem::position);
    r.field("size", &SceneryItem::size);
    r.field("yaw", &SceneryItem::yaw);
}

ZV_TYPE(Scenery, engine::Component) {
    t.field("mood", &Scenery::mood);
    t.field("ground", &Scenery::ground);
    t.field("items", &Scenery::items);
}

}  // namespace engine
