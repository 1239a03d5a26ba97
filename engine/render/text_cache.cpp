// Text textures (see text_cache.h).
#include "engine/render/text_cache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/platform/log.h"
#include "engine/render/gl_util.h"

namespace engine {

namespace {

// Turns strings into white textures whose alpha holds the glyphs, and keeps them by text, font,
// size, wrap width and alignment. get() looks the request up, and on a miss opens the font through
// fontFor(), breaks lines with layout(), renders each line and joins them into one picture. init()
// must succeed before get() returns anything, and endFrame() advances the frame count by which
// unused entries are dropped. Pointers from get() last only until their entry is dropped or
// release() runs, so they are for use within the frame.
constexpr const char* kRegular = "DejaVuSans.ttf";
constexpr const char* kBold = "DejaVuSans-Bold.ttf";

bool fileExists(const std::string& p) {
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

int widthOf(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    // An empty string or a failed measurement gives 0, which layout() treats as fitting.
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Greedy word wrap; a word wider than the line stands on a line of its own.
std::vector<std::string> layout(TTF_Font* f, const std::string& text, int wrap) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With `<=`, a text that ends in a line break still gets its last empty line: "a\n" gives "a"
    // and "".
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        // Lines that fit are kept as they are, spaces included; blank ones measure 0 and so remain
        // as empty lines.
        if (wrap <= 0 || widthOf(f, para) <= wrap) {
            lines.push_back(para);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < para.size()) {
                std::size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                i = sp == std::string::npos ? para.size() : sp + 1;
                // An empty word between two spaces still adds its space, so double spaces inside a
                // line survive. Leading and trailing single spaces of a wrapped paragraph are
                // dropped.
                std::string tryLine = line.empty() ? word : line + " " + word;
                // A break needs something on the line already; otherwise an overlong word would
                // push an empty line first.
                if (!line.empty() && widthOf(f, tryLine) > wrap) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = tryLine;
                }
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

TextCache::~TextCache() { release(); }

bool TextCache::init(const std::string& fontDir) {
    // Drops everything held from an earlier init(), so fonts and textures of another directory
    // cannot linger.
    release();
    fontDir_ = fontDir;
    if (TTF_Init() != 0) {
        Log::warn(std::string("texts are not drawn: the font library does not start (") + TTF_GetError() + ")");
        return false;
    }
    // Recorded before the font check, so that release() still calls TTF_Quit() when the font is
    // missing.
    ttfStarted_ = true;
    std::string regular = fontDir_ + "/" + kRegular;
    if (!fileExists(regular)) {
        Log::warn("texts are not drawn: the font " + regular + " is missing (install fonts-dejavu-core)");
        return false;
    }
    available_ = true;
    return true;
}

// Needs a current GL context while textures are held. Fonts are closed before TTF_Quit(), because
// a TTF_Font must not be closed after the library has shut down.
void TextCache::release() {
    for (auto& [k, e] : cache_)
        if (e.image.texture) glDeleteTextures(1, &e.image.texture);
    cache_.clear();
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    fontSizes_.clear();
    resolved_.clear();
    if (ttfStarted_) TTF_Quit();
    ttfStarted_ = false;
    available_ = false;
}

std::string TextCache::fileFor(const std::string& name) {
    // The answer is remembered per name, so the disk is searched and the "not installed" message
    // logged once for each name until release().
    auto it = resolved_.find(name);
    if (it != resolved_.end()) return it->second;
    std::string file = fontDir_ + "/" + kRegular;
    if (!name.empty()) {
        // "DejaVuSerif" and "DejaVuSerif.ttf" lead to the same file. A name with a slash is not
        // tried as a file, so lookups stay inside fontDir_.
        std::string own = fontDir_ + "/" + name + (name.size() > 4 && name.substr(name.size() - 4) == ".ttf" ? "" : ".ttf");
        if (name.find('/') == std::string::npos && fileExists(own)) file = own;
        else if (name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos)
            file = fontDir_ + "/" + kBold;
        else
            Log::info("font \"" + name + "\" is not installed; texts in it use DejaVu Sans");
        // Catches a missing bold face as well, which falls back to the regular one.
        if (!fileExists(file)) file = fontDir_ + "/" + kRegular;
    }
    resolved_[name] = file;
    return file;
}

TTF_Font* TextCache::fontFor(const std::string& name, int px) {
    // Names that resolve to one file share one TTF_Font, so a call with another size also changes
    // the font returned earlier. Finish measuring and rendering before asking for the next size.
    std::string file = fileFor(name);
    TTF_Font*& f = fonts_[file];
    if (!f) {
        f = TTF_OpenFont(file.c_str(), px);
        if (!f) {
            Log::warn("the font " + file + " cannot be opened: " + TTF_GetError());
            return nullptr;
        }
        fontSizes_[file] = px;
        return f;
    }
    if (fontSizes_[file] != px) {
        if (TTF_SetFontSize(f, px) != 0) return nullptr;
        fontSizes_[file] = px;
    }
    return f;
}

const TextImage* TextCache::get(const std::string& text, const std::string& font, int px, int wrap, int align) {
    if (!available_ || text.empty() || px < 2) return nullptr;
    // Capped before the key is built, so all sizes above 512 share one entry.
    px = std::min(px, 512);
    // The separator keeps neighbouring numbers apart: size 12 with wrap 3 must not read like size
    // 1 with wrap 23.
    std::string key = font + '\x1f' + std::to_string(px) + '\x1f' + std::to_string(wrap) + '\x1f' +
                      std::to_string(align) + '\x1f' + text;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUsed = frame_;
        // An entry without a texture records a failed attempt, which is then not repeated each
        // frame while the text is still asked for.
        return it->second.image.texture ? &it->second.image : nullptr;
    }
    Entry& e = cache_[key];
    e.lastUsed = frame_;
    TTF_Font* f = fontFor(font, px);
    if (!f) return nullptr;
    std::vector<std::string> lines = layout(f, text, wrap);
    // A word wider than its box (a long label on a small button) makes the whole text smaller,
    // down to half its size, rather than spill over its neighbours.
    if (wrap > 0) {
        int widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, widthOf(f, l));
        if (widest > wrap) {
            // Scales by the overflow: 40 px with a widest line of 160 in a box of 100 gives 25,
            // while a line of 300 would give 13 and is held at 20. The 64-bit product avoids
            // overflow.
            int smaller = std::max(px / 2, static_cast<int>(static_cast<long long>(px) * wrap / widest));
            if (smaller < px && smaller >= 2)
                if (TTF_Font* g = fontFor(font, smaller)) {
                    f = g;
                    // Line breaks are worked out again, since more words may fit on a line at the
                    // smaller size.
                    lines = layout(f, text, wrap);
                }
        }
    }
    // Read after any shrinking, because it depends on the font's current size.
    const int skip = TTF_FontLineSkip(f);
    std::vector<SDL_Surface*> rendered;
    int width = 0;
    for (const std::string& l : lines) {
        SDL_Surface* s = l.empty() ? nullptr : TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
        // The copy loop takes alpha from the top byte of a 32-bit pixel, which holds only for
        // ARGB8888.
        if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = c;
        }
        // Null is stored for blank lines too, so that an index in `rendered` stays the line number
        // and blank lines keep their height.
        rendered.push_back(s);
        if (s) width = std::max(width, s->w);
    }
    const int height = skip * static_cast<int>(lines.size());
    if (width > 0 && height > 0 && width <= 8192 && height <= 8192) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
        // Transparent texels are white as well; black ones would darken the glyph edges under
        // bilinear filtering.
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
        for (std::size_t li = 0; li < rendered.size(); ++li) {
            SDL_Surface* s = rendered[li];
            if (!s) continue;
            int x0 = align == 1 ? (width - s->w) / 2 : align == 2 ? width - s->w : 0;
            int y0 = static_cast<int>(li) * skip;
            SDL_LockSurface(s);
            for (int y = 0; y < s->h && y0 + y < height; ++y) {
                // Rows are stepped by pitch, in bytes, as a surface may pad them.
                const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < s->w; ++x) {
                    std::uint8_t a = static_cast<std::uint8_t>(row[x] >> 24);
                    rgba[(static_cast<std::size_t>(y0 + y) * width + x0 + x) * 4 + 3] = a;
                }
            }
            SDL_UnlockSurface(s);
        }
        e.image.texture = uploadTexture(rgba.data(), width, height);
        e.image.width = width;
        e.image.height = height;
        e.image.lines = static_cast<int>(lines.size());
    }
    for (SDL_Surface* s : rendered)
        if (s) SDL_FreeSurface(s);
    return e.image.texture ? &e.image : nullptr;
}

void TextCache::endFrame() {
    // Ages are counted in calls, not in time. The limit is chosen once before the loop: over 600
    // entries, those idle for more than 30 frames go instead of 300.
    ++frame_;
    // Texts unused for ~5 s go; a hard cap keeps counters and timers from piling up textures.
    const std::uint64_t keepFor = cache_.size() > 600 ? 30 : 300;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > keepFor) {
            if (it->second.image.texture) glDeleteTextures(1, &it->second.image.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
