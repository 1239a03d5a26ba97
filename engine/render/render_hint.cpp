// Registration of RenderHint and its looks (scene data; built into zv_engine).
#include "engine/render/render_hint.h"

namespace engine {

// Pairs every RenderLook value with its text name and both RenderHint members with field names, so
// that scene data can refer to them. An added look needs a row here as well as in the enum.
ZV_ENUM(RenderLook, {{"None", RenderLook::None},
                     {"Road", RenderLook::Road},
                     {"Jump", RenderLook::Jump},
                     {"Barrier", RenderLook::Barrier},
                     {"BayTarget", RenderLook::BayTarget},
                     {"Turntable", RenderLook::Turntable},
                     {"Stage", RenderLook::Stage},
                     {"RetroCar", RenderLook::RetroCar},
                     {"Star", RenderLook::Star},
                     {"Padlock", RenderLook::Padlock},
                     {"Round", RenderLook::Round},
                     {"ArrowLeft", RenderLook::ArrowLeft},
                     {"ArrowRight", RenderLook::ArrowRight}});

// The look field takes its values from the enum registered above, while paint is a plain number.
ZV_TYPE(RenderHint, engine::Component) {
    t.field("look", &RenderHint::look);
    t.field("paint", &RenderHint::paint);
}

}  // namespace engine
