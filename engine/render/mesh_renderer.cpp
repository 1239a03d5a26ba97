// Registration of MeshRenderer and its surface styles (scene data; built into zv_engine).
#include "engine/render/mesh_renderer.h"

namespace engine {

// Pairs every Surface value with the text name that stands for it in scene data, and each
// MeshRenderer member with a field name. The names are what saved scenes refer to, so renaming one
// breaks the scenes that use it.
ZV_ENUM(Surface, {{"Lit", Surface::Lit},
                  {"Unlit", Surface::Unlit},
                  {"Road", Surface::Road},
                  {"Checker", Surface::Checker},
                  {"Stripes", Surface::Stripes},
                  {"Crate", Surface::Crate},
                  {"Glass", Surface::Glass},
                  {"Metal", Surface::Metal},
                  {"Ground", Surface::Ground},
                  {"Concrete", Surface::Concrete},
                  {"Rock", Surface::Rock},
                  {"Foliage", Surface::Foliage},
                  {"Bark", Surface::Bark},
                  {"Cloud", Surface::Cloud}});

// Lists every data member of MeshRenderer; one added to the class needs its own line here to be
// registered as a field.
ZV_TYPE(MeshRenderer, engine::Behaviour) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("color", &MeshRenderer::color);
    t.field("surface", &MeshRenderer::surface);
    t.field("center", &MeshRenderer::center);
    t.field("size", &MeshRenderer::size);
    t.field("rotation", &MeshRenderer::rotation);
    t.field("castShadow", &MeshRenderer::castShadow);
}

}  // namespace engine
