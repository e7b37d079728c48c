#pragma once
// A picture in memory: 8-bit RGBA pixels, rows top to bottom, and its PNG file form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

struct RgbaImage {
    int width = 0;                     ///< pixels. [Limit: >= 0]
    int height = 0;                    ///< pixels. [Limit: >= 0]
    std::vector<std::uint8_t> pixels;  ///< width * height * 4 bytes, top row first.

    RgbaImage() = default;
    /// A width x height picture filled with fill.
    RgbaImage(int w, int h, Color32 fill = Color32(0, 0, 0, 0));

    bool Empty() const { return width <= 0 || height <= 0; }
    /// True when pixels holds exactly width * height * 4 bytes.
    bool Valid() const;
    /// The pixel at column x, row y counted from the top; transparent black outside the picture.
    Color32 At(int x, int y) const;
    void Set(int x, int y, Color32 c);

    /// Writes the picture as an 8-bit RGBA PNG. False, with a log line naming the file, when it cannot.
    bool SavePng(const std::string& path) const;
    /// Reads any PNG (palette, grey, 16-bit, with or without alpha) as 8-bit RGBA. Nothing, with a log
    /// line naming the file and the reason, when the file is missing or not a readable PNG.
    static std::optional<RgbaImage> LoadPng(const std::string& path);
};

}  // namespace platform
