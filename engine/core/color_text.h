// Colours written as text in data files: "#RRGGBB" or "#RRGGBBAA", two hex digits a channel.
// Depends on engine/core/math.h only (the fuzz target builds it alone).
#pragma once
#include <string_view>

#include "engine/core/math.h"

namespace engine {

// False (and `out` untouched) unless the text is exactly one of the two forms.
bool parseColorText(std::string_view text, Color& out);

}  // namespace engine
