// Share sheet and toast stand-ins.
#include "kits/services/native_plugin.h"

#include "engine/platform/log.h"

namespace kits {

namespace {
int gLastImages = 0;

// Escapes line breaks only; a backslash already in the text is kept as it is.
std::string oneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}
}  // namespace

std::string NativeShare::share(const std::string& caption, const std::string& message,
                               const std::shared_ptr<const engine::Picture>& image, const std::string& packageFilter) {
    if (image) {
        // Four bytes per pixel, so a 2x2 picture needs 16. The casts come before the
        // multiplication so that large sizes do not overflow int; the sign is checked separately
        // because a negative size would turn into a huge one.
        const auto need = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4u;
        if (image->width <= 0 || image->height <= 0 || image->rgba.size() != need)
            return "the image cannot be attached (" + std::to_string(image->width) + "x" +
                   std::to_string(image->height) + ", " + std::to_string(image->rgba.size()) + " bytes)";
    }
    // Set only after the image check, so a refused share leaves the count of the last shown sheet.
    gLastImages = image ? 1 : 0;
    if (!packageFilter.empty()) engine::Log::info("share sheet limited to " + packageFilter);
    engine::Journal::record("share " + oneLine(caption) + "|" + oneLine(message));
    return {};
}

int NativeShare::lastImageCount() { return gLastImages; }

void Toast::show(const std::string& text, Duration) { engine::Journal::record("toast " + oneLine(text)); }

}  // namespace kits
