/*
 * Turns characters into rectangles of white pixels on atlas pages, with the metrics needed to
 * position them. Load opens a font and hands out an index, At turns that index and a pixel size
 * into a SizedFont, and Get rasterises a character on first request, packs it with Place and
 * remembers the result. The sized fonts of one font share a single FreeType face, whose current
 * size is tracked in one shared integer, so UseSize must run before the face is asked for glyphs
 * or kerning.
 */
#include "platform/render/FontCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace platform::detail {

namespace {
constexpr int kMaxPixelSize = 256;
constexpr int kPadding = 1;  // empty pixels between glyphs so linear filtering never bleeds
}  // namespace

// The lead byte gives the first payload bits and the number of continuation bytes, each of which
// adds six bits. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC, the euro sign.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            extra = 1;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            extra = 2;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            extra = 3;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by extra, so C0 80 decodes to 0, falls below 0x80 and is refused; its
        // two bytes then yield two U+FFFD.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Packs left to right in shelves, on the last page only. A 10x12 glyph on a new page reserves
// 11x13 and lands at (1, 1); the next starts at x = 12, leaving column 11 empty.
bool SizedFont::Place(int w, int h, int& page, int& x, int& y) {
    const int pw = w + kPadding, ph = h + kPadding;
    if (pw > kPageSize || ph > kPageSize) return false;
    if (pages.empty() || shelfX_ + pw > kPageSize) {
        // Next shelf
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // Also true for a glyph too tall for the room below the current shelf's top, which then opens
    // a page even if the shelf has width to spare.
    if (pages.empty() || shelfY_ + ph > kPageSize) {
        pages.emplace_back(kPageSize, kPageSize, Color32(255, 255, 255, 0));
        pageDirty.push_back(true);
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    page = static_cast<int>(pages.size()) - 1;
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += pw;
    shelfHeight_ = std::max(shelfHeight_, ph);
    return true;
}

// Setting a face's size recomputes its metrics, so it is done only when another size used the face last.
void SizedFont::UseSize() {
    if (*faceSize_ == pixelSize_) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(pixelSize_));
    *faceSize_ = pixelSize_;
}

// A glyph that fails to load is cached too, so it is tried once. The reference stays valid as more
// glyphs are added, because unordered_map does not move its elements.
const Glyph& SizedFont::Get(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    auto face = static_cast<FT_Face>(face_);
    UseSize();
    g.index = FT_Get_Char_Index(face, codepoint);
    if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // FreeType gives the advance in 1/64 pixel: 640 becomes 10.
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.bearingX = slot->bitmap_left;
        g.bearingY = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY &&
            Place(g.width, g.height, g.page, g.x, g.y)) {
            RgbaImage& img = pages[static_cast<std::size_t>(g.page)];
            for (int row = 0; row < g.height; ++row) {
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                for (int col = 0; col < g.width; ++col) img.Set(g.x + col, g.y + row, Color32(255, 255, 255, src[col]));
            }
            pageDirty[static_cast<std::size_t>(g.page)] = true;
        } else {
            // The advance is kept, so a space or a glyph too big for a page still moves the pen.
            g.page = -1;
            g.width = g.height = 0;
        }
    }
    return glyphs_.emplace(codepoint, g).first->second;
}

float SizedFont::Kerning(unsigned left, unsigned right) {
    if (!hasKerning_ || left == 0 || right == 0) return 0.0f;
    // Both indices sit side by side: left 3 and right 5 give 0x0000000300000005, so the pair's
    // order matters.
    const std::uint64_t key = (static_cast<std::uint64_t>(left) << 32) | right;
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    UseSize();
    FT_Vector k{0, 0};
    float value = 0.0f;
    if (FT_Get_Kerning(static_cast<FT_Face>(face_), left, right, FT_KERNING_DEFAULT, &k) == 0)
        value = static_cast<float>(k.x) / 64.0f;
    kerning_.emplace(key, value);
    return value;
}

FontCache::FontCache() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

FontCache::~FontCache() {
    for (auto& e : fonts_) {
        e.sizes.clear();
        if (e.face) FT_Done_Face(static_cast<FT_Face>(e.face));
    }
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int FontCache::Load(const std::string& path, std::string& why) {
    if (!library_) {
        why = "FreeType did not start";
        return -1;
    }
    FT_Face face = nullptr;
    const FT_Error err = FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face);
    if (err != 0 || !face) {
        why = err == FT_Err_Cannot_Open_Resource ? "cannot open file" : "not a font file";
        return -1;
    }
    // At asks for arbitrary pixel sizes, which a bitmap-only font cannot supply.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        why = "not a scalable font";
        return -1;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    fonts_.emplace_back();
    fonts_.back().face = face;
    return static_cast<int>(fonts_.size()) - 1;
}

SizedFont* FontCache::At(int font, int pixelSize) {
    if (font < 0 || font >= static_cast<int>(fonts_.size())) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    Entry& e = fonts_[static_cast<std::size_t>(font)];
    auto it = e.sizes.find(pixelSize);
    if (it != e.sizes.end()) return it->second.get();
    auto sized = std::make_unique<SizedFont>();
    auto face = static_cast<FT_Face>(e.face);
    // The size is set directly because UseSize relies on fields not yet filled here; the shared
    // record is updated with it so the two agree.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    *e.faceSize = pixelSize;
    // The integer lives on the heap, so this pointer survives fonts_ growing and moving its
    // entries.
    sized->faceSize_ = e.faceSize.get();
    sized->face_ = face;
    sized->pixelSize_ = pixelSize;
    sized->hasKerning_ = FT_HAS_KERNING(face);
    sized->ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    sized->descender = static_cast<float>(face->size->metrics.descender) / 64.0f;
    sized->lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    return e.sizes.emplace(pixelSize, std::move(sized)).first->second.get();
}

}  // namespace platform::detail
