#include "platform/render/ScreenGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform::detail {

namespace {

struct RectFrame {
    ScreenRect rect;
    Vec4 uv;
    Color32 color;

    ScreenVertex At(float px, float py) const {
        const float fx = (px - rect.x) / rect.width;
        const float fy = (py - rect.y) / rect.height;
        // v runs from the picture's top row, while screen y runs up.
        return ScreenVertex{Vec2(px, py), Vec2(uv.x + fx * (uv.z - uv.x), uv.y + (1.0f - fy) * (uv.w - uv.y)),
                            color};
    }

    void Quad(float x0, float y0, float x1, float y1, std::vector<ScreenVertex>& out) const {
        const ScreenVertex a = At(x0, y0), b = At(x1, y0), c = At(x1, y1), d = At(x0, y1);
        out.insert(out.end(), {a, b, c, a, c, d});
    }
};

// Where a ray from the rectangle's centre at angle (degrees, counter-clockwise from +x) leaves it.
Vec2 BoundaryPoint(const Vec2& centre, float hw, float hh, float angleDeg) {
    const float a = angleDeg * kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    float t = INFINITY;
    if (std::fabs(c) > 1e-7f) t = std::min(t, hw / std::fabs(c));
    if (std::fabs(s) > 1e-7f) t = std::min(t, hh / std::fabs(s));
    return centre + Vec2(c, s) * t;
}

void RadialFill(const RectFrame& f, float amount, int origin, bool clockwise,
                std::vector<ScreenVertex>& out) {
    const ScreenRect& r = f.rect;
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const Vec2 centre(r.x + hw, r.y + hh);
    static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    const float start = kStart[Clamp(origin, 0, 3)];
    const float sweep = amount * 360.0f;
    const float end = clockwise ? start - sweep : start + sweep;

    // The boundary between two consecutive corners is one straight edge, so a fan through the start, the
    // corners inside the sweep and the end covers the pie exactly.
    std::vector<float> angles{start};
    const float cornerDeg = std::atan2(hh, hw) * kRad2Deg;
    for (float corner : {cornerDeg, 180.0f - cornerDeg, 180.0f + cornerDeg, 360.0f - cornerDeg}) {
        float a;
        if (clockwise) {
            a = start - std::fmod(std::fmod(start - corner, 360.0f) + 360.0f, 360.0f);
            if (a > end && a < start) angles.push_back(a);
        } else {
            a = start + std::fmod(std::fmod(corner - start, 360.0f) + 360.0f, 360.0f);
            if (a < end && a > start) angles.push_back(a);
        }
    }
    if (clockwise) {
        std::sort(angles.begin() + 1, angles.end(), std::greater<float>());
    } else {
        std::sort(angles.begin() + 1, angles.end());
    }
    angles.push_back(end);

    const ScreenVertex c = f.At(centre.x, centre.y);
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const Vec2 p0 = BoundaryPoint(centre, hw, hh, angles[i]);
        const Vec2 p1 = BoundaryPoint(centre, hw, hh, angles[i + 1]);
        // Keep every triangle counter-clockwise on screen.
        if (clockwise) {
            out.insert(out.end(), {c, f.At(p1.x, p1.y), f.At(p0.x, p0.y)});
        } else {
            out.insert(out.end(), {c, f.At(p0.x, p0.y), f.At(p1.x, p1.y)});
        }
    }
}

}  // namespace

void AppendRectTriangles(const ScreenRect& rect, const RectStyle& style, std::vector<ScreenVertex>& out) {
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    Color clamped = style.color;
    clamped.a = Clamp01(clamped.a);
    const RectFrame f{rect, style.uv, Color32::FromColor(clamped)};
    const float amount = style.fill == RectFill::None ? 1.0f : Clamp01(style.fillAmount);
    if (!(amount > 0.0f)) return;

    const std::size_t first = out.size();
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    switch (style.fill) {
        case RectFill::None:
            f.Quad(x0, y0, x1, y1, out);
            break;
        case RectFill::Horizontal:
            if (style.fillOrigin == 1) {
                f.Quad(x1 - rect.width * amount, y0, x1, y1, out);
            } else {
                f.Quad(x0, y0, x0 + rect.width * amount, y1, out);
            }
            break;
        case RectFill::Vertical:
            if (style.fillOrigin == 1) {
                f.Quad(x0, y1 - rect.height * amount, x1, y1, out);
            } else {
                f.Quad(x0, y0, x1, y0 + rect.height * amount, out);
            }
            break;
        case RectFill::Radial360:
            if (amount >= 1.0f) {
                f.Quad(x0, y0, x1, y1, out);
            } else {
                RadialFill(f, amount, style.fillOrigin, style.fillClockwise, out);
            }
            break;
    }

    // Rotation about the pivot
    if (style.rotationDegrees != 0.0f && std::isfinite(style.rotationDegrees)) {
        const Vec2 pivot(rect.x + style.pivot.x * rect.width, rect.y + style.pivot.y * rect.height);
        const float a = style.rotationDegrees * kDeg2Rad;
        const float c = std::cos(a), s = std::sin(a);
        for (std::size_t i = first; i < out.size(); ++i) {
            const Vec2 d = out[i].position - pivot;
            out[i].position = pivot + Vec2(c * d.x - s * d.y, s * d.x + c * d.y);
        }
    }
}

float TrianglesArea(const std::vector<ScreenVertex>& v) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        area += 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

}  // namespace platform::detail
