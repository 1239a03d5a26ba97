// The typewriter text.
#include "game/frontend/textloding.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace game {

namespace {
// Reveals a text step by step without cutting a multi-byte character. Bytes of the form 10xxxxxx
// continue a character, so counting and measuring skip them, and ShowText uses both to take ever
// longer prefixes.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t textloding::characterCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if (!continuation(c)) ++n;
    return n;
}

std::size_t textloding::prefixBytes(const std::string& s, std::size_t chars) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (continuation(static_cast<unsigned char>(s[i]))) continue;
        // With bytes C3 A9 21 and chars 1, the lead byte makes seen 1, A9 is skipped, and index 2
        // is returned.
        if (seen == chars) return i;
        ++seen;
    }
    return s.size();
}

void textloding::Start() { startRoutine(ShowText(), "ShowText"); }

engine::Routine textloding::ShowText() {
    const std::size_t n = characterCount(fullText);
    // The bound is inclusive: 3 characters take 4 steps, from empty to the whole text.
    for (std::size_t i = 0; i <= n; ++i) {
        currentText = fullText.substr(0, prefixBytes(fullText, i));
        if (auto* t = getComponent<engine::Text>()) t->text = currentText;
        co_await engine::WaitForSeconds{delay};
    }
}

ZV_TYPE(textloding, engine::Behaviour) {
    t.field("delay", &textloding::delay);
    t.field("fullText", &textloding::fullText);
    t.field("currentText", &textloding::currentText);
}

}  // namespace game
