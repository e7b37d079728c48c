/*
 * Turns PNG bytes into RGBA textures and wraps textures as sprites. LoadAsset reads the file,
 * hands its bytes to DecodePng and logs the reason if decoding fails; Sprite::LoadAsset goes
 * through the asset store and then FromTexture. Failure at any stage travels up as a null pointer.
 */
#include "platform/display/Texture.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> pixels)
    : name_(std::move(name)), width_(std::max(0, width)), height_(std::max(0, height)), pixels_(std::move(pixels)) {
    // A buffer of the wrong length is dropped while the size is kept, so Pixel can index without
    // checking the length again: 2 x 2 needs exactly 16 bytes.
    if (!pixels_.empty() && pixels_.size() != static_cast<std::size_t>(width_) * height_ * 4) pixels_.clear();
}

Color32 Texture::Pixel(int x, int y) const {
    if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return Color32{0, 0, 0, 0};
    // Widened before multiplying so large pictures do not overflow int. With width 4, pixel (1, 2)
    // starts at byte (2 * 4 + 1) * 4 = 36.
    std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return Color32{pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

std::shared_ptr<Texture> Texture::DecodePng(std::span<const std::uint8_t> bytes, std::string name, std::string* why) {
    auto fail = [&](std::string reason) -> std::shared_ptr<Texture> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return fail(std::string("not a readable PNG: ") + image.message);
    // Checked from the header alone, before the pixel buffer is allocated, so a huge declared size
    // costs no memory.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSize || image.height > kMaxSize) {
        png_image_free(&image);
        return fail("picture size " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    " outside 1-" + std::to_string(kMaxSize));
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format; libpng
    // then converts every source layout to four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    std::vector<std::uint8_t> topDown(PNG_IMAGE_SIZE(image));
    // A negative row stride would flip while reading, but keep it simple and flip afterwards.
    if (!png_image_finish_read(&image, nullptr, topDown.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        return fail("damaged PNG: " + message);
    }
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> pixels(topDown.size());
    // Reverses the row order: with h = 3, decoded row 2 (the lowest) becomes stored row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * row,
                    topDown.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
    return std::make_shared<Texture>(std::move(name), w, h, std::move(pixels));
}

std::shared_ptr<const Texture> Texture::LoadAsset(Assets& assets, std::string_view name) {
    auto bytes = assets.ReadText(name, ".png", 256u << 20);
    if (!bytes) return nullptr;  // ReadText logged which asset
    std::string why;
    auto texture =
        DecodePng({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, std::string(name), &why);
    if (!texture)
        Log::Error("Assets", "<color=red>Unreadable picture</color> [" + std::string(name) + ": " + why + "]");
    return texture;
}

Sprite::Sprite(std::string name, std::shared_ptr<const Texture> texture, Vec4 rect, Vec2 pivot, Vec4 border)
    : name_(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot), border_(border) {}

std::shared_ptr<const Sprite> Sprite::FromTexture(std::shared_ptr<const Texture> texture) {
    if (!texture) return nullptr;
    Vec4 rect{0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    // Name and rect are taken from the texture first, because the pointer is moved away in the
    // return.
    std::string name = texture->Name();
    return std::make_shared<Sprite>(std::move(name), std::move(texture), rect);
}

std::shared_ptr<const Sprite> Sprite::LoadAsset(Assets& assets, std::string_view name) {
    return FromTexture(assets.Load<Texture>(name));
}

}  // namespace platform
