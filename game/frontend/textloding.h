// textloding: types the text of its object's UI text out, one character per `delay` seconds,
// once, from when the scene starts. Characters are whole UTF-8 code points.
// Depends on engine/core, engine/ui (Text), engine/routine.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace game {

class textloding : public engine::Behaviour {
public:
    float delay = 0.1f;
    std::string fullText;
    std::string currentText;

    void Start() override;
    engine::Routine ShowText();

    // Byte length of the first `chars` code points of `s` (the whole text when it has fewer).
    static std::size_t prefixBytes(const std::string& s, std::size_t chars);
    static std::size_t characterCount(const std::string& s);
};

}  // namespace game
