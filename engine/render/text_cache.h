// Texts as textures: SDL2_ttf with the DejaVu fonts, laid out the way the UI model's Text reads
// (word wrap at the rect's width, explicit line breaks, each line aligned left, centre or right),
// rendered white so one texture serves every colour, and kept while used. A missing font is
// said once in the log; texts then draw nothing and the game runs on.
// Depends on SDL2_ttf, libepoxy, engine/platform/log.h.
#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct TextImage {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
    int lines = 0;
};

class TextCache {
public:
    static constexpr const char* kDefaultFontDir = "/usr/share/fonts/truetype/dejavu";

    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Starts SDL2_ttf and checks the default font in `fontDir`; false (logged) when texts cannot be
    // drawn at all.
    bool init(const std::string& fontDir = kDefaultFontDir);
    void release();
    bool available() const { return available_; }

    // `font` is a font name ("" for the regular face, a name containing "Bold" for the bold one,
    // or a DejaVu file name); `wrapWidth` in pixels (0: no wrapping); `align` 0 left, 1 centre,
    // 2 right. Null when nothing can be drawn (no font, empty text).
    const TextImage* get(const std::string& text, const std::string& font, int pixelSize, int wrapWidth, int align);

    // Once a frame: textures unused for a while are freed.
    void endFrame();
    std::size_t size() const { return cache_.size(); }

private:
    TTF_Font* fontFor(const std::string& name, int pixelSize);
    std::string fileFor(const std::string& name);

    struct Entry {
        TextImage image;
        std::uint64_t lastUsed = 0;
    };
    std::string fontDir_;
    bool available_ = false;
    bool ttfStarted_ = false;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::string, Entry> cache_;
    // One open font per file; its size is set before each use (opening a face is the slow part).
    std::map<std::string, TTF_Font*> fonts_;
    std::map<std::string, int> fontSizes_;
    std::map<std::string, std::string> resolved_;
};

}  // namespace engine
