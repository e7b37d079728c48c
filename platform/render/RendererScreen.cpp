// The 2D half of the draw list: rectangles with fills, text and free triangles, in screen pixels.
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/RendererImpl.h"
#include "platform/render/ScreenGeometry.h"

namespace platform {

namespace {

// NaN and infinity are caught before any geometry is built, since one such value would spread into
// the vertices computed from it.
bool Finite(const ScreenRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

bool Finite(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// Sizes are clamped to this range and then rounded to whole pixels before the cache is asked, so
// one font has at most 256 different sizes: 0.3 becomes 1 and 300 becomes 256.
constexpr float kMinTextSize = 1.0f;
constexpr float kMaxTextSize = 256.0f;

struct LaidLine {
    std::u32string text;
    float width = 0.0f;
};

// Sums the advances plus the kerning between neighbours, with index 0 standing before the first
// glyph. The last advance counts in full, so this is how far the pen moves and not the extent of
// the inked pixels. DrawText steps its pen by the same sums, which is why its centred and
// right-aligned lines fit.
float LineWidth(detail::SizedFont& font, const std::u32string& line) {
    float w = 0.0f;
    unsigned prev = 0;
    for (char32_t cp : line) {
        const detail::Glyph& g = font.Get(cp);
        w += font.Kerning(prev, g.index) + g.advance;
        prev = g.index;
    }
    return w;
}

// Splits at '\n', then (with wrap) greedily at spaces so that each line fits maxWidth where it can.
std::vector<LaidLine> Layout(detail::SizedFont& font, const std::u32string& text, bool wrap, float maxWidth) {
    std::vector<LaidLine> out;
    std::u32string current;
    // Each paragraph yields at least one line, even an empty one. Blank lines therefore keep their
    // height, and callers can compute lines.size() - 1 without wrapping below zero.
    auto flushParagraph = [&](const std::u32string& para) {
        if (!wrap) {
            out.push_back({para, LineWidth(font, para)});
            return;
        }
        std::u32string line;
        std::size_t i = 0;
        // The bound includes para.size() so that an empty paragraph or a trailing space still gets
        // a pass with an empty word; the step to sp + 1 then ends the loop.
        while (i <= para.size()) {
            std::size_t sp = para.find(U' ', i);
            if (sp == std::u32string::npos) sp = para.size();
            const std::u32string word = para.substr(i, sp - i);
            const std::u32string candidate = line.empty() ? word : line + U' ' + word;
            // An empty line takes any word, so a word wider than maxWidth stands alone and sticks
            // out instead of being split. With maxWidth 50, words of 30 and 30 go on two lines,
            // while a word of 80 keeps one to itself.
            if (!line.empty() && LineWidth(font, candidate) > maxWidth) {
                out.push_back({line, LineWidth(font, line)});
                line = word;
            } else {
                line = candidate;
            }
            i = sp + 1;
        }
        out.push_back({line, LineWidth(font, line)});
    };
    for (char32_t cp : text) {
        if (cp == U'\n') {
            flushParagraph(current);
            // Carriage returns are dropped, so "\r\n" counts as one break. Text ending in a
            // newline gives a last empty line through the final flush.
            current.clear();
        } else if (cp != U'\r') {
            current.push_back(cp);
        }
    }
    flushParagraph(current);
    return out;
}

}  // namespace

// Appends vertices in call order and joins them to the last batch only when texture and clip both
// match. Looking no further back keeps later draws on top: textures A, A, B, A give three batches,
// not two.
void Renderer::Impl::AddScreen(const TexVertex* v, std::size_t count, GLuint texture) {
    if (count == 0) return;
    const Clip clip = clipStack.empty() ? Clip{} : clipStack.back();
    if (screenBatches.empty() || screenBatches.back().texture != texture || !(screenBatches.back().clip == clip)) {
        // The batch is opened before the insert, so its first index is the vertex count up to now
        // and points at the vertices about to be added.
        screenBatches.push_back({texture, clip, screenVertices.size(), 0});
    }
    screenVertices.insert(screenVertices.end(), v, v + count);
    screenBatches.back().count += count;
}

// Makes the textures for a font's pages on first use, filling the list up to the page asked for so
// that list index and page number stay equal. The page must already exist in the font. Entries are
// keyed by the font's address, so they hold only while the cache keeps that object in place.
GLuint Renderer::Impl::AtlasTexture(detail::SizedFont& font, int page) {
    std::vector<GLuint>& pages = atlasTextures[&font];
    while (static_cast<int>(pages.size()) <= page) {
        const RgbaImage& img = font.pages[pages.size()];
        context.MakeCurrent();
        pages.push_back(MakeTexture(img.width, img.height, img.pixels.data(), true));
        // The whole page has just been sent, so uploading it again as dirty would be wasted work.
        font.pageDirty[pages.size() - 1] = false;
    }
    return pages[static_cast<std::size_t>(page)];
}

// Sends again the pages whose pixels changed after their texture was made. Pages without a texture
// are skipped, because AtlasTexture sends their full content when it creates them. The context
// must already be current here.
void Renderer::Impl::UploadDirtyAtlases() {
    fonts.ForEach([&](detail::SizedFont& font) {
        auto it = atlasTextures.find(&font);
        if (it == atlasTextures.end()) return;
        for (std::size_t p = 0; p < it->second.size(); ++p) {
            if (!font.pageDirty[p]) continue;
            const RgbaImage& img = font.pages[p];
            gl.BindTexture(GL_TEXTURE_2D, it->second[p]);
            gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE,
                             img.pixels.data());
            font.pageDirty[p] = false;
        }
    });
}

// Turns the rectangle into triangles in the scratch vectors, which are reused between calls to
// spare allocations. AddScreen copies the vertices out, so the next draw may overwrite them. A
// style that yields no triangles adds neither a batch nor a count.
void Renderer::DrawRect(const ScreenRect& rect, const RectStyle& style) {
    Impl& s = *impl_;
    if (!Finite(rect) || !Finite(style.color) || !std::isfinite(style.fillAmount) || !IsFinite(style.pivot) ||
        !std::isfinite(style.rotationDegrees) || !std::isfinite(style.uv.x) || !std::isfinite(style.uv.y) ||
        !std::isfinite(style.uv.z) || !std::isfinite(style.uv.w))
        return s.Reject("rect", "rectangle or style value not finite");
    std::vector<ScreenVertex>& tris = s.scratchScreen;
    tris.clear();
    detail::AppendRectTriangles(rect, style, tris);
    if (tris.empty()) return;
    std::vector<detail::TexVertex>& verts = s.scratchTex;
    verts.clear();
    for (const ScreenVertex& v : tris) verts.push_back({Vec3(v.position, 0.0f), v.uv, v.color});
    s.AddScreen(verts.data(), verts.size(), s.TextureName(style.texture, "rect"));
    ++s.building.screenQuads;
}

// One vertex that is not finite rejects the whole call. Leftover vertices that make no full
// triangle are dropped: 8 vertices draw 6.
void Renderer::DrawScreenTriangles(std::span<const ScreenVertex> vertices, TextureId texture) {
    Impl& s = *impl_;
    for (const ScreenVertex& v : vertices)
        if (!IsFinite(v.position) || !IsFinite(v.uv)) return s.Reject("screen triangles", "vertex not finite");
    const std::size_t count = vertices.size() - vertices.size() % 3;
    std::vector<detail::TexVertex>& verts = s.scratchTex;
    verts.clear();
    for (std::size_t i = 0; i < count; ++i)
        verts.push_back({Vec3(vertices[i].position, 0.0f), vertices[i].uv, vertices[i].color});
    s.AddScreen(verts.data(), verts.size(), s.TextureName(texture, "screen triangles"));
}

void Renderer::PushClip(const ScreenRect& rect) {
    Impl& s = *impl_;
    Impl::Clip c;
    c.on = true;
    if (Finite(rect)) {
        // Edges are rounded outward so that partly covered pixels stay visible: x 10.4 with width
        // 5.2 runs from 10 to 16, a width of 6.
        c.x = static_cast<int>(std::floor(rect.x));
        c.y = static_cast<int>(std::floor(rect.y));
        c.width = std::max(0, static_cast<int>(std::ceil(rect.x + rect.width)) - c.x);
        c.height = std::max(0, static_cast<int>(std::ceil(rect.y + rect.height)) - c.y);
    } else {
        // The zero-sized clip is still pushed, so the caller's matching PopClip removes this entry
        // and not an outer one.
        s.Reject("clip", "clip rectangle not finite; everything inside is hidden");
    }
    // Only the top entry is needed, as it is already cut to the ones below it. A parent spanning 0
    // to 100 and a child spanning 80 to 130 leave 80 to 100; rectangles that don't meet end up
    // with size 0.
    if (!s.clipStack.empty() && s.clipStack.back().on) {
        const Impl::Clip& o = s.clipStack.back();
        const int x0 = std::max(c.x, o.x), y0 = std::max(c.y, o.y);
        const int x1 = std::min(c.x + c.width, o.x + o.width), y1 = std::min(c.y + c.height, o.y + o.height);
        c.x = x0;
        c.y = y0;
        c.width = std::max(0, x1 - x0);
        c.height = std::max(0, y1 - y0);
    }
    s.clipStack.push_back(c);
}

void Renderer::PopClip() {
    if (impl_->clipStack.empty()) {
        Log::Warning("Renderer", "<color=yellow>PopClip without PushClip</color> [ignored]");
        return;
    }
    impl_->clipStack.pop_back();
}

// Lays the text out without wrapping, so only newlines break it. An invalid id means the default
// font; an id missing from fontIndex measures as zero. Empty text still has the height of one
// line.
Vec2 Renderer::MeasureText(std::string_view utf8, FontId font, float size, float lineSpacing) {
    Impl& s = *impl_;
    if (!font.Valid()) font = DefaultFont();
    auto it = s.fontIndex.find(font.value);
    if (it == s.fontIndex.end() || !std::isfinite(size) || !std::isfinite(lineSpacing)) return Vec2(0.0f);
    detail::SizedFont* f =
        s.fonts.At(it->second, static_cast<int>(std::lround(Clamp(size, kMinTextSize, kMaxTextSize))));
    if (!f) return Vec2(0.0f);
    const std::vector<LaidLine> lines = Layout(*f, detail::DecodeUtf8(utf8), false, 0.0f);
    float w = 0.0f;
    for (const LaidLine& l : lines) w = std::max(w, l.width);
    // Line steps lie between baselines, so n lines have n - 1 of them plus one
    // ascender-to-descender span. With line height 20, ascender 15, descender -4 and spacing 1,
    // three lines measure 40 + 19 = 59.
    const float h = static_cast<float>(lines.size() - 1) * f->lineHeight * lineSpacing + (f->ascender - f->descender);
    return Vec2(w, h);
}

void Renderer::DrawText(std::string_view utf8, const ScreenRect& rect, const TextStyle& style) {
    Impl& s = *impl_;
    if (!Finite(rect) || !Finite(style.color) || !std::isfinite(style.size) || !std::isfinite(style.lineSpacing))
        return s.Reject("text", "rectangle or style value not finite");
    if (utf8.empty()) return;
    FontId font = style.font.Valid() && s.fontIndex.count(style.font.value) ? style.font : DefaultFont();
    auto it = s.fontIndex.find(font.value);
    if (it == s.fontIndex.end()) return s.Reject("text without font", "no font could be loaded; text not drawn");
    const int px = static_cast<int>(std::lround(Clamp(style.size, kMinTextSize, kMaxTextSize)));
    detail::SizedFont* f = s.fonts.At(it->second, px);
    if (!f) return;

    const std::vector<LaidLine> lines = Layout(*f, detail::DecodeUtf8(utf8), style.wrap, rect.width);
    const float lineStep = f->lineHeight * style.lineSpacing;
    const float block = static_cast<float>(lines.size() - 1) * lineStep + (f->ascender - f->descender);
    // Y grows upward, so the block hangs down from top. Nothing here cuts glyphs to the rectangle;
    // that takes a PushClip.
    float top = rect.y + rect.height;
    if (style.alignV == TextAlignV::Middle) top = rect.y + rect.height * 0.5f + block * 0.5f;
    if (style.alignV == TextAlignV::Bottom) top = rect.y + block;

    Color clamped = style.color;
    clamped.a = Clamp01(clamped.a);
    const Color32 c = Color32::FromColor(clamped);
    const float inv = 1.0f / static_cast<float>(detail::SizedFont::kPageSize);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const LaidLine& line = lines[li];
        // Whole pixels keep the glyphs crisp.
        const float baseline = std::round(top - f->ascender - static_cast<float>(li) * lineStep);
        float pen = rect.x;
        if (style.alignH == TextAlignH::Center) pen = rect.x + (rect.width - line.width) * 0.5f;
        if (style.alignH == TextAlignH::Right) pen = rect.x + rect.width - line.width;
        // The start is rounded but the pen then keeps its fractions, and each glyph is rounded by
        // itself. With advances of 7.4 from 10, glyphs land at 10, 17 and 25, so rounding errors
        // don't add up along the line.
        pen = std::round(pen);
        unsigned prev = 0;
        for (char32_t cp : line.text) {
            const detail::Glyph& g = f->Get(cp);
            pen += f->Kerning(prev, g.index);
            prev = g.index;
            // A glyph with a negative page has nothing to draw, but it still moves the pen.
            if (g.page >= 0) {
                const float x0 = std::round(pen) + static_cast<float>(g.bearingX);
                const float y1 = baseline + static_cast<float>(g.bearingY);
                const float x1 = x0 + static_cast<float>(g.width), y0 = y1 - static_cast<float>(g.height);
                // Atlas rows run downward while screen y runs upward, so v0, the glyph's top row,
                // goes with the upper edge y1.
                const float u0 = static_cast<float>(g.x) * inv, v0 = static_cast<float>(g.y) * inv;
                const float u1 = static_cast<float>(g.x + g.width) * inv;
                const float v1 = static_cast<float>(g.y + g.height) * inv;
                const detail::TexVertex a{Vec3(x0, y0, 0), Vec2(u0, v1), c}, b{Vec3(x1, y0, 0), Vec2(u1, v1), c},
                    d{Vec3(x1, y1, 0), Vec2(u1, v0), c}, e{Vec3(x0, y1, 0), Vec2(u0, v0), c};
                const detail::TexVertex quad[6] = {a, b, d, a, d, e};
                s.AddScreen(quad, 6, s.AtlasTexture(*f, g.page));
                ++s.building.screenQuads;
            }
            pen += g.advance;
        }
    }
}

}  // namespace platform
