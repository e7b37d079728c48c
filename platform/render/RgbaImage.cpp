/*
 * Keeps pictures as tightly packed RGBA bytes and moves them to and from PNG files through
 * libpng's simplified API. Pixel access and saving first check that the buffer matches the size,
 * because the fields are public and can be changed separately. Loading reads the header, checks
 * the size, and only then allocates and decodes. File errors are logged and returned, not thrown.
 */
#include "platform/render/RgbaImage.h"

#include <png.h>

#include <cstring>
#include <limits>

#include "platform/core/Log.h"

namespace platform {

namespace {
// Larger pictures are refused: they would be a damaged header rather than a real screenshot or sprite.
constexpr std::uint32_t kMaxSide = 16384;
}  // namespace

RgbaImage::RgbaImage(int w, int h, Color32 fill) : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h) {
    // The factors are widened before multiplying, as 30000 x 30000 x 4 would overflow an int.
    // Negative sides have already become 0, which gives an empty picture.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
}

bool RgbaImage::Valid() const {
    return width >= 0 && height >= 0 &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
}

Color32 RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || !Valid()) return Color32(0, 0, 0, 0);
    // Pixels are counted row by row, four bytes each: at width 10, column 3 of row 2 starts at
    // byte (20 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4u;
    return Color32(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
}

// Writes outside the picture, or into a buffer of the wrong size, are ignored.
void RgbaImage::Set(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width || y >= height || !Valid()) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4u;
    pixels[i] = c.r;
    pixels[i + 1] = c.g;
    pixels[i + 2] = c.b;
    pixels[i + 3] = c.a;
}

bool RgbaImage::SavePng(const std::string& path) const {
    if (!Valid() || Empty()) {
        Log::Error("Image", "<color=red>Nothing to write</color> [" + path + "]");
        return false;
    }
    png_image image;
    // libpng expects the struct zeroed, with only the version set, before first use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), width * 4, nullptr);
    if (!ok) {
        Log::Error("Image", "<color=red>Cannot write PNG</color> [" + path + "] " + image.message);
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return true;
}

std::optional<RgbaImage> RgbaImage::LoadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        Log::Error("Image", "<color=red>Cannot read PNG</color> [" + path + "] " + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        Log::Error("Image", "<color=red>PNG size out of range</color> [" + path + "] " + std::to_string(image.width) +
                                "x" + std::to_string(image.height));
        png_image_free(&image);
        return std::nullopt;
    }
    // Set between reading the header and the pixels, this makes libpng convert whatever the file
    // holds to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), out.width * 4, nullptr)) {
        Log::Error("Image", "<color=red>Damaged PNG</color> [" + path + "] " + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    // No free is needed here, because png_image_finish_read releases libpng's own data.
    return out;
}

}  // namespace platform
