// Decoded pictures and the one decoder every picture goes through (downloads and the pictures
// named in scene files): JPEG and PNG only, told by their signature, sized from the header
// before any pixel is decoded, and refused above a side, a pixel count, or what a shared budget of
// pixels held at once still allows. A decode may run on any thread.
// Depends on stb_image (the implementation comes from Debian's libstb).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// 8-bit RGBA, rows top to bottom, width * height * 4 bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Pixels of the pictures alive at once, shared by everything that decodes into it. A decode
// reserves before it allocates; the picture gives its pixels back when its last holder drops it.
class PixelBudget {
public:
    explicit PixelBudget(std::int64_t most) : most_(most) {}
    bool reserve(std::int64_t pixels);
    void release(std::int64_t pixels) { held_ -= pixels; }
    std::int64_t held() const { return held_; }
    std::int64_t most() const { return most_; }
    void setMost(std::int64_t most) { most_ = most; }

private:
    std::atomic<std::int64_t> held_{0};
    std::atomic<std::int64_t> most_;
};

struct PictureLimits {
    int maxSide = 4096;
    std::int64_t maxPixels = 4096LL * 4096LL;
    std::shared_ptr<PixelBudget> budget;  // null: no budget
};

// Null and `error` set (a phrase that follows "picture ...": "is not a JPEG or PNG picture",
// "5000x5000 exceeds 4096x4096", "could not be decoded", ...) when the bytes are refused.
std::shared_ptr<const Picture> decodePicture(std::string_view bytes, const PictureLimits& limits, std::string& error);

}  // namespace engine
