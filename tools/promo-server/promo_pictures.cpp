// promo-pictures: draws the promotion pictures that the promo server ships in
// assets/promo/imgads for the maker's promoted games: for each
// game its icon, feature picture, exit picture, big-ad picture and the plain fallback picture.
// Each is a gradient in the game's colours with a simple road-and-hills scene and the game's title
// in a blocky font, written as JPEG; optionally also the game's own share picture.
// Run: promo-pictures OUTDIR [SHARE_ICON.jpg]
// Depends on stb_image_write (Debian's libstb) and stb_easy_font (header only).
#include <stb_image_write.h>
#define STB_EASY_FONT_IMPLEMENTATION
#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 3) {}

    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f);
        p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f);
        p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f);
    }

    void gradient(Rgb top, Rgb bottom) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) set(x, y, mix(top, bottom, float(y) / float(h_ - 1)));
    }

    // Rolling hills and a road that narrows toward the horizon.
    void landscape(Rgb hill, Rgb road) {
        const float horizon = h_ * 0.55f;
        for (int x = 0; x < w_; ++x) {
            const float hy = horizon - (std::sin(x * 0.02f) * 0.06f + std::sin(x * 0.007f + 1.3f) * 0.08f) * h_;
            for (int y = static_cast<int>(hy); y < h_; ++y) set(x, y, mix(hill, Rgb{0.1f, 0.12f, 0.1f}, (y - hy) / h_));
        }
        for (int y = static_cast<int>(horizon); y < h_; ++y) {
            const float t = (y - horizon) / (h_ - horizon);
            const float half = w_ * (0.02f + 0.4f * t);
            for (int x = static_cast<int>(w_ / 2 - half); x < static_cast<int>(w_ / 2 + half); ++x) set(x, y, road);
            if (static_cast<int>(t * 12) % 2 == 0)
                for (int x = static_cast<int>(w_ / 2 - half * 0.04f); x <= static_cast<int>(w_ / 2 + half * 0.04f); ++x)
                    set(x, y, Rgb{0.95f, 0.9f, 0.3f});
        }
    }

    // Text centred at (cx, cy), `scale` pixels per font unit, with a dark shadow.
    void text(const std::string& s, float cx, float cy, float scale, Rgb colour) {
        std::vector<char> buffer(s.size() * 400 + 64);
        std::string copy = s;
        const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
        const float tw = stb_easy_font_width(copy.data()) * scale;
        const float th = stb_easy_font_height(copy.data()) * scale;
        const float ox = cx - tw / 2, oy = cy - th / 2;
        struct Vertex {
            float x, y, z;
            unsigned char c[4];
        };
        const auto* v = reinterpret_cast<const Vertex*>(buffer.data());
        for (int pass = 0; pass < 2; ++pass) {
            const float shift = pass == 0 ? std::max(1.f, scale * 0.4f) : 0.f;
            const Rgb c = pass == 0 ? Rgb{0.05f, 0.05f, 0.08f} : colour;
            for (int q = 0; q < quads; ++q) {
                const Vertex* quad = v + q * 4;
                const int x0 = static_cast<int>(ox + quad[0].x * scale + shift), y0 = static_cast<int>(oy + quad[0].y * scale + shift);
                const int x1 = static_cast<int>(ox + quad[2].x * scale + shift), y1 = static_cast<int>(oy + quad[2].y * scale + shift);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) set(x, y, c);
            }
        }
    }

    // A rounded frame around the picture.
    void frame(Rgb c, int thickness) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (x < thickness || y < thickness || x >= w_ - thickness || y >= h_ - thickness) set(x, y, c);
    }

    bool writeJpg(const std::string& path) const {
        return stbi_write_jpg(path.c_str(), w_, h_, 3, px_.data(), 88) != 0;
    }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

struct Game {
    const char* id;     // the game's identifier on the server (first part of its picture names)
    const char* title;  // shown on its pictures
    Rgb sky, ground;
};

// The maker's games that the configuration texts promote (assets/promo/config/zevrando.txt and
// the built-in text assets/config/default_ads.txt).
const Game kGames[] = {
    {"motocliffs", "MOTO CLIFFS", {0.95f, 0.62f, 0.25f}, {0.70f, 0.52f, 0.28f}},
    {"rallydunes", "RALLY DUNES", {0.98f, 0.80f, 0.45f}, {0.85f, 0.70f, 0.40f}},
    {"trucktrials", "TRUCK TRIALS", {0.55f, 0.25f, 0.75f}, {0.35f, 0.50f, 0.20f}},
    {"bmxcanyon", "BMX CANYON", {0.85f, 0.40f, 0.30f}, {0.60f, 0.35f, 0.25f}},
    {"snowsledrush", "SNOW SLED RUSH", {0.75f, 0.88f, 0.98f}, {0.92f, 0.95f, 0.98f}},
    {"harbourcrane", "HARBOUR CRANE", {0.20f, 0.45f, 0.75f}, {0.30f, 0.35f, 0.40f}},
};

bool draw(const std::string& dir, const Game& g, const std::string& suffix, int w, int h, const std::string& label) {
    Canvas c(w, h);
    c.gradient(g.sky, mix(g.sky, Rgb{1, 1, 1}, 0.5f));
    c.landscape(g.ground, Rgb{0.22f, 0.22f, 0.24f});
    std::string title = g.title;
    const float scale = std::max(1.f, std::min(w * 0.85f / stb_easy_font_width(title.data()), h / 18.f));
    c.text(g.title, w / 2.f, h * 0.3f, scale, Rgb{1, 1, 1});
    if (!label.empty()) c.text(label, w / 2.f, h * 0.82f, std::max(1.f, scale * 0.45f), Rgb{1.f, 0.85f, 0.2f});
    c.frame(Rgb{1, 1, 1}, std::max(2, w / 90));
    const std::string path = dir + "/" + g.id + suffix;
    if (!c.writeJpg(path)) {
        std::fprintf(stderr, "promo-pictures: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s (%dx%d)\n", path.c_str(), w, h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: promo-pictures OUTDIR [SHARE_ICON.jpg]\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (const Game& g : kGames) {
        ok &= draw(dir, g, "icon.jpg", 192, 192, "");                  // icon: id + extraImageName "icon"
        ok &= draw(dir, g, "feature.jpg", 512, 256, "NEW");            // feature picture
        ok &= draw(dir, g, "exitpic.jpg", 640, 360, "PLAY FREE");      // exit page
        ok &= draw(dir, g, "BigAdLandscape.jpg", 960, 540, "INSTALL NOW");  // big ad, playMod "Landscape"
        ok &= draw(dir, g, ".jpg", 480, 270, "");                      // big-ad fallback
    }
    if (argc == 3) {
        // This game's own picture, attached to the share sheet.
        const Game self{"", "STUNT RIDER", {0.04f, 0.10f, 0.18f}, {0.30f, 0.22f, 0.12f}};
        Canvas c(256, 256);
        c.gradient(self.sky, Rgb{0.95f, 0.55f, 0.15f});
        c.landscape(self.ground, Rgb{0.22f, 0.22f, 0.24f});
        std::string title = self.title;
        c.text(title, 128.f, 70.f, 256 * 0.85f / stb_easy_font_width(title.data()), Rgb{1.f, 0.82f, 0.25f});
        ok &= c.writeJpg(argv[2]);
        std::printf("%s (256x256)\n", argv[2]);
    }
    return ok ? 0 : 1;
}
