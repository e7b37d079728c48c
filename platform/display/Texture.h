#pragma once
// Pictures: textures (RGBA pixels, loaded from PNG files of the content folder), render textures that a
// camera draws into, and sprites (a rectangle of a texture with a pivot and a border for sliced images).
//
// Pixel rows are stored bottom row first, so Pixel(0, 0) is the lower-left corner, like screen space.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/math/Math.h"

namespace platform {

class Texture {
public:
    /// Largest width or height accepted from a file.
    static constexpr int kMaxSize = 8192;

    /// pixels: width * height RGBA bytes, bottom row first (empty for a texture without pixels).
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> pixels = {});
    virtual ~Texture() = default;

    const std::string& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    /// The pixel at (x, y) from the lower-left; transparent black outside or without pixels.
    Color32 Pixel(int x, int y) const;

    /// Loads "<name>.png" from the content folder. Null, with a log line naming the asset, when it is
    /// missing, not a PNG, damaged or larger than kMaxSize.
    static std::shared_ptr<const Texture> LoadAsset(Assets& assets, std::string_view name);
    /// Decodes PNG bytes; null with the reason in why when they are not a readable PNG.
    static std::shared_ptr<Texture> DecodePng(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* why = nullptr);

private:
    std::string name_;
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

/// A texture a camera draws into (the scope screen). Holds no pixels here; drawing keeps its own buffer.
class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24, std::string name = "RenderTexture")
        : Texture(std::move(name), width, height), depthBits_(depthBits) {}
    int DepthBits() const { return depthBits_; }

private:
    int depthBits_;
};

/// A rectangle of a texture drawn by images.
class Sprite {
public:
    /// rect in texture pixels (x, y from the lower-left, width, height); pivot in [0, 1] of the rect;
    /// border in pixels (left, bottom, right, top) for sliced drawing.
    Sprite(std::string name, std::shared_ptr<const Texture> texture, Vec4 rect, Vec2 pivot = {0.5f, 0.5f},
           Vec4 border = Vec4{0.0f});

    const std::string& Name() const { return name_; }
    const std::shared_ptr<const Texture>& GetTexture() const { return texture_; }
    Vec4 Rect() const { return rect_; }
    Vec2 Pivot() const { return pivot_; }
    Vec4 Border() const { return border_; }
    /// The rect's size in pixels.
    Vec2 Size() const { return {rect_.z, rect_.w}; }

    /// The whole of the texture "<name>.png" as a sprite; null (logged) when the texture cannot be loaded.
    static std::shared_ptr<const Sprite> LoadAsset(Assets& assets, std::string_view name);
    /// A sprite covering all of texture.
    static std::shared_ptr<const Sprite> FromTexture(std::shared_ptr<const Texture> texture);

private:
    std::string name_;
    std::shared_ptr<const Texture> texture_;
    Vec4 rect_;
    Vec2 pivot_;
    Vec4 border_;
};

}  // namespace platform
