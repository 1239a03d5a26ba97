// instantiate: a development aid that lays out ten copies of its template in a row along x,
// two units apart, when the scene starts. Not part of the shipped levels.
// Depends on engine/core (instantiate).
#pragma once
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class instantiate : public engine::Behaviour {
public:
    engine::TemplateRef original;
    void Start() override;
};

}  // namespace game
