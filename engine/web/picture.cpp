// The picture decoder (see picture.h).
#include "engine/web/picture.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <new>

namespace engine {

// Turns PNG or JPEG bytes into an RGBA Picture, running the cheap checks before the costly decode:
// signature, header size, side, pixel count, then the shared budget. reserve claims pixels by
// compare-and-swap and retries with the fresh count when another thread got in between, so
// parallel decodes cannot jointly overshoot. From then on decodePicture owes those pixels back: a
// failed decode or copy returns them at once, otherwise the returned pointer's deleter does.
bool PixelBudget::reserve(std::int64_t pixels) {
    std::int64_t now = held_.load();
    do {
        // Subtracting keeps a huge request from overflowing the sum. If the limit was lowered
        // below what is held, say 100 against 120, the room is -20 and the request is refused.
        if (pixels > most_.load() - now) return false;
    } while (!held_.compare_exchange_weak(now, now + pixels));
    return true;
}

namespace {

// Only what the promotion pictures and the assets use: stb knows more formats, some of which
// (HDR, PSD, PIC) cost far more to decode than their size suggests.
bool isPngOrJpeg(std::string_view b) {
    static constexpr unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr unsigned char jpeg[] = {0xFF, 0xD8, 0xFF};
    return (b.size() >= sizeof png && std::memcmp(b.data(), png, sizeof png) == 0) ||
           (b.size() >= sizeof jpeg && std::memcmp(b.data(), jpeg, sizeof jpeg) == 0);
}

std::string size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

std::shared_ptr<const Picture> decodePicture(std::string_view bytes, const PictureLimits& limits, std::string& error) {
    error.clear();
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX) || !isPngOrJpeg(bytes)) {
        error = "is not a JPEG or PNG picture";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels) || w <= 0 || h <= 0) {
        error = "could not be decoded";
        return nullptr;
    }
    if (w > limits.maxSide || h > limits.maxSide) {
        error = size(w, h) + " exceeds " + size(limits.maxSide, limits.maxSide);
        return nullptr;
    }
    // Widened before multiplying: 65536 x 65536 would overflow an int.
    const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
    if (pixels > limits.maxPixels) {
        error = size(w, h) + " has more than " + std::to_string(limits.maxPixels) + " pixels";
        return nullptr;
    }
    PixelBudget* budget = limits.budget.get();
    // The last check before decoding, so the refusals above have nothing to release.
    if (budget && !budget->reserve(pixels)) {
        error = size(w, h) + " refused: the pictures held would pass " + std::to_string(budget->most()) + " pixels";
        return nullptr;
    }
    auto giveBack = [&] {
        if (budget) budget->release(pixels);
    };
    int dw = 0, dh = 0;
    // The 4 asks stb for RGBA whatever the file stores; channels still receives the file's own
    // count.
    stbi_uc* decoded = stbi_load_from_memory(data, len, &dw, &dh, &channels, 4);
    if (!decoded || dw != w || dh != h) {  // the full decode must agree with the header
        if (decoded) stbi_image_free(decoded);
        giveBack();
        error = "could not be decoded";
        return nullptr;
    }
    Picture* p = nullptr;
    try {
        p = new Picture;
        p->width = w;
        p->height = h;
        // Until the free below, the pixels exist twice: 64 MiB each for 4096 x 4096.
        p->rgba.assign(decoded, decoded + static_cast<std::size_t>(pixels) * 4u);
    } catch (const std::bad_alloc&) {
        // Still null if the allocation of the Picture itself threw, which delete accepts.
        delete p;
        stbi_image_free(decoded);
        giveBack();
        error = "could not be decoded (out of memory)";
        return nullptr;
    }
    stbi_image_free(decoded);
    if (!budget) return std::shared_ptr<const Picture>(p);
    // The deleter keeps its own share of the budget, so a picture may outlive the limits it was
    // decoded with.
    return std::shared_ptr<const Picture>(p, [owner = limits.budget, pixels](const Picture* q) {
        owner->release(pixels);
        delete q;
    });
}

}  // namespace engine
