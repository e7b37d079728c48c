#pragma once
// TrueType fonts rasterised with FreeType into glyph atlas pages, one set of pages per font and pixel
// size. Pages are fixed-size RGBA pictures (white, coverage in alpha) so text draws through the same
// textured path as sprites. Platform-internal.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/RgbaImage.h"

namespace platform::detail {

struct Glyph {
    int page = -1;     ///< atlas page, -1 for a glyph without pixels (space)
    int x = 0, y = 0;  ///< top-left in the page, pixels
    int width = 0, height = 0;
    int bearingX = 0;      ///< pen to left edge
    int bearingY = 0;      ///< baseline to top edge (up)
    float advance = 0.0f;  ///< pen advance, pixels
    unsigned index = 0;    ///< the font's glyph index, for kerning
};

/// One font at one pixel size.
class SizedFont {
public:
    static constexpr int kPageSize = 512;

    float ascender = 0, descender = 0, lineHeight = 0;  ///< pixels; descender is negative
    std::vector<RgbaImage> pages;
    std::vector<bool> pageDirty;

    const Glyph& Get(char32_t codepoint);
    float Kerning(unsigned left, unsigned right);

private:
    friend class FontCache;
    void* face_ = nullptr;  // FT_Face, owned by the FontCache entry
    int pixelSize_ = 0;
    int* faceSize_ = nullptr;  // the pixel size the shared face is set to, owned by the FontCache entry
    bool hasKerning_ = false;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<std::uint64_t, float> kerning_;
    void UseSize();
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool Place(int w, int h, int& page, int& x, int& y);
};

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// Loads a font file; -1 (with why filled) when it cannot.
    int Load(const std::string& path, std::string& why);
    /// The font at a pixel size (clamped to [1, 256]); null for an unknown font.
    SizedFont* At(int font, int pixelSize);
    /// Every sized font, for uploading dirty pages.
    template <class F>
    void ForEach(F&& fn) {
        for (auto& entry : fonts_)
            for (auto& [size, sized] : entry.sizes) fn(*sized);
    }

private:
    struct Entry {
        void* face = nullptr;  // FT_Face
        std::unique_ptr<int> faceSize = std::make_unique<int>(0);
        std::map<int, std::unique_ptr<SizedFont>> sizes;
    };
    void* library_ = nullptr;  // FT_Library
    std::vector<Entry> fonts_;
};

/// Decodes UTF-8; malformed sequences give U+FFFD and advance one byte.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace platform::detail
