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
        return ScreenVertex{Vec2(px, py), Vec2(uv.x + fx * (uv.z - uv.x), uv.y + (1.0f - fy) * (uv.w - uv.y)), color};
    }

    void Quad(float x0, float y0, float x1, float y1, std::vector<ScreenVertex>& out) const {
        const ScreenVertex a = At(x0, y0), b = At(x1, y0), c = At(x1, y1), d = At(x0, y1);
        out.insert(out.end(), {a, b, c, a, c, d});
    }
};

// Where a ray from p (inside the rectangle or on its edge) at angle (degrees, counter-clockwise from +x)
// leaves it.
Vec2 BoundaryPoint(const ScreenRect& r, const Vec2& p, float angleDeg) {
    const float a = angleDeg * kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    // Components this small are rounding left over from an axis direction.
    constexpr float kAxis = 1e-6f;
    float t = INFINITY;
    if (c > kAxis) t = std::min(t, (r.x + r.width - p.x) / c);
    if (c < -kAxis) t = std::min(t, (r.x - p.x) / c);
    if (s > kAxis) t = std::min(t, (r.y + r.height - p.y) / s);
    if (s < -kAxis) t = std::min(t, (r.y - p.y) / s);
    if (!std::isfinite(t)) t = 0.0f;
    return p + Vec2(c, s) * std::max(t, 0.0f);
}

float Wrap360(float degrees) { return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f); }

// A pie about pivot: from the start angle, sweep degrees counter-clockwise (negative: clockwise), cut
// by the rectangle. The boundary between two consecutive corners is one straight edge, so a fan through
// the start, the corners inside the sweep and the end covers the pie exactly.
void RadialFill(const RectFrame& f, const Vec2& pivot, float start, float sweep, std::vector<ScreenVertex>& out) {
    const ScreenRect& r = f.rect;
    const bool clockwise = sweep < 0.0f;
    const float extent = std::fabs(sweep);
    constexpr float kAngleEps = 1e-3f;  // degrees: corners on the sweep's edges are its ends already
    std::vector<float> along{0.0f};     // degrees from the start, in the sweep's direction
    const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (const Vec2& q : corners) {
        const Vec2 d = q - pivot;
        if (std::fabs(d.x) < 1e-4f && std::fabs(d.y) < 1e-4f) continue;  // the pivot's own corner
        const float angle = std::atan2(d.y, d.x) * kRad2Deg;
        const float delta = clockwise ? Wrap360(start - angle) : Wrap360(angle - start);
        if (delta > kAngleEps && delta < extent - kAngleEps) along.push_back(delta);
    }
    std::sort(along.begin() + 1, along.end());
    along.push_back(extent);

    const ScreenVertex c = f.At(pivot.x, pivot.y);
    const float sign = clockwise ? -1.0f : 1.0f;
    for (std::size_t i = 0; i + 1 < along.size(); ++i) {
        const Vec2 p0 = BoundaryPoint(r, pivot, start + sign * along[i]);
        const Vec2 p1 = BoundaryPoint(r, pivot, start + sign * along[i + 1]);
        // Keep every triangle counter-clockwise on screen.
        if (clockwise) {
            out.insert(out.end(), {c, f.At(p1.x, p1.y), f.At(p0.x, p0.y)});
        } else {
            out.insert(out.end(), {c, f.At(p0.x, p0.y), f.At(p1.x, p1.y)});
        }
    }
}

// Pivot and counter-clockwise start of the partial radial fills: a corner (bottom-left, top-left, top-right,
// bottom-right) for the quarter fill, an edge's middle (bottom, left, top, right) for the half fill, both
// starting along the edge that a clockwise sweep ends on.
constexpr float kPartialStart[4] = {0.0f, -90.0f, 180.0f, 90.0f};

Vec2 PartialPivot(const ScreenRect& r, RectFill fill, int origin) {
    static constexpr Vec2 kCorner[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    static constexpr Vec2 kEdge[4] = {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
    const Vec2 f = fill == RectFill::Radial90 ? kCorner[origin] : kEdge[origin];
    return {r.x + f.x * r.width, r.y + f.y * r.height};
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
    const int origin = Clamp(style.fillOrigin, 0, 3);
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    switch (style.fill) {
        case RectFill::None: f.Quad(x0, y0, x1, y1, out); break;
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
        case RectFill::Radial360: {
            static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
            const Vec2 centre(x0 + rect.width * 0.5f, y0 + rect.height * 0.5f);
            const float sweep = amount * 360.0f;
            if (amount >= 1.0f) {
                f.Quad(x0, y0, x1, y1, out);
            } else {
                RadialFill(f, centre, kStart[origin], style.fillClockwise ? -sweep : sweep, out);
            }
            break;
        }
        case RectFill::Radial90:
        case RectFill::Radial180: {
            const float range = style.fill == RectFill::Radial90 ? 90.0f : 180.0f;
            const float sweep = amount * range;
            if (amount >= 1.0f) {
                f.Quad(x0, y0, x1, y1, out);
            } else if (style.fillClockwise) {
                RadialFill(f, PartialPivot(rect, style.fill, origin), kPartialStart[origin] + range, -sweep, out);
            } else {
                RadialFill(f, PartialPivot(rect, style.fill, origin), kPartialStart[origin], sweep, out);
            }
            break;
        }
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
