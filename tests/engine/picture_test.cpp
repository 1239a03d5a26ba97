// The one picture decoder: only JPEG and PNG by their signature, the side and pixel caps read from
// the header before decoding, and the shared budget of pixels held at once.
// Depends on engine/web/picture.h and stb_image_write (Debian's libstb).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/web/picture.h"

namespace {

using engine::decodePicture;
using engine::PictureLimits;
using engine::PixelBudget;

// Feeds decodePicture with images encoded in memory, so no picture files are needed. The encoding
// helpers write through stb_image_write, which hands its output to append; the context pointer
// must therefore be the std::string that collects the bytes. One test runs a table of inputs and
// limits and compares the exact error text. The other follows one budget through decodes, refusals
// and releases, reading held() after the steps that change it or must not.
void append(void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); }

std::vector<std::uint8_t> pixels(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    // The pattern wraps at 256 and fills alpha as well: the first pixel is 0, 7, 14, 21. Swapped
    // channels or a lost alpha would show in a byte comparison.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
    return px;
}
std::string png(int w, int h) {
    std::string out;
    const auto px = pixels(w, h);
    // The last argument is the row stride in bytes, four per pixel with no padding.
    stbi_write_png_to_func(append, &out, w, h, 4, px.data(), w * 4);
    return out;
}
std::string jpeg(int w, int h) {
    std::string out;
    const auto px = pixels(w, h);
    // JPEG is lossy, so its table case checks only the size of the result, not the pixel values.
    stbi_write_jpg_to_func(append, &out, w, h, 4, px.data(), 90);
    return out;
}
std::string bmp(int w, int h) {
    std::string out;
    const auto px = pixels(w, h);
    stbi_write_bmp_to_func(append, &out, w, h, 4, px.data());
    return out;
}
std::string hdr(int w, int h) {
    std::string out;
    std::vector<float> px(static_cast<std::size_t>(w) * h * 3, 0.5f);
    stbi_write_hdr_to_func(append, &out, w, h, 3, px.data());
    return out;
}

TEST(PictureDecode, FormatsAndCapsTable) {
    struct Case {
        const char* name;
        std::string bytes;
        PictureLimits limits;
        std::string error;  // empty: decodes
    };
    const std::string fullPng = png(64, 48);
    // A PNG signature is 8 bytes, so that prefix passes the format check and fails only in
    // decoding. The pixel cap is inclusive: 64 * 48 = 3072 is refused under 3071 and accepted
    // under 3072.
    const Case cases[] = {
        {"png", fullPng, {}, ""},
        {"jpeg", jpeg(40, 30), {}, ""},
        {"bmp", bmp(4, 4), {}, "is not a JPEG or PNG picture"},
        {"hdr", hdr(4, 4), {}, "is not a JPEG or PNG picture"},
        {"gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", {}, "is not a JPEG or PNG picture"},
        {"empty", "", {}, "is not a JPEG or PNG picture"},
        {"text", "this is not a picture at all", {}, "is not a JPEG or PNG picture"},
        {"png signature only", fullPng.substr(0, 8), {}, "could not be decoded"},
        {"truncated png", fullPng.substr(0, fullPng.size() / 2), {}, "could not be decoded"},
        {"side", png(64, 48), {32, 1 << 20, nullptr}, "64x48 exceeds 32x32"},
        {"pixels", png(64, 48), {4096, 64 * 48 - 1, nullptr}, "64x48 has more than 3071 pixels"},
        {"pixels exactly", png(64, 48), {4096, 64 * 48, nullptr}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a non-empty text proves that a successful decode also clears the error.
        std::string error = "stale";
        auto p = decodePicture(c.bytes, c.limits, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(p != nullptr, c.error.empty());
        if (p) EXPECT_EQ(p->rgba.size(), static_cast<std::size_t>(p->width) * p->height * 4);
    }
    std::string error;
    auto p = decodePicture(fullPng, {}, error);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 64);
    EXPECT_EQ(p->height, 48);
    EXPECT_EQ(p->rgba, pixels(64, 48)) << "RGBA, top row first";
}

TEST(PictureDecode, BudgetCountsThePicturesAliveAtOnce) {
    auto budget = std::make_shared<PixelBudget>(100);
    const PictureLimits limits{4096, 1 << 20, budget};
    std::string error;
    auto a = decodePicture(png(8, 8), limits, error);  // 64
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(budget->held(), 64);
    auto b = decodePicture(png(6, 6), limits, error);  // 36 more: exactly full
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(budget->held(), 100);
    EXPECT_FALSE(decodePicture(png(1, 1), limits, error));
    EXPECT_EQ(error, "1x1 refused: the pictures held would pass 100 pixels");
    // 60 bytes still hold the 8-byte signature and the 25-byte IHDR chunk, so the size, 81 pixels,
    // is known before any image data is needed.
    EXPECT_FALSE(decodePicture(png(9, 9).substr(0, 60), limits, error)) << "refused before its decode fails";
    EXPECT_EQ(budget->held(), 100);
    auto copy = a;
    a.reset();
    EXPECT_EQ(budget->held(), 100) << "still held through the copy";
    copy.reset();
    EXPECT_EQ(budget->held(), 36);
    // 36 + 64 is 100 again, so this fits only if the first picture's pixels were really returned.
    auto c = decodePicture(png(8, 8), limits, error);
    EXPECT_TRUE(c) << error;
    c.reset();
    // A failed decode gives its reservation back.
    std::string broken = png(5, 5);
    // The cut removes the 12-byte IEND chunk and the end of the image data. The header survives
    // and 36 + 25 = 61 fits the budget, so the failure comes from decoding.
    broken.resize(broken.size() - 20);
    EXPECT_FALSE(decodePicture(broken, limits, error));
    EXPECT_EQ(error, "could not be decoded");
    EXPECT_EQ(budget->held(), 36);
}

}  // namespace
