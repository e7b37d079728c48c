#pragma once
// Triangles of the 2D layer's rectangles: plain, filled horizontally, vertically or radially, rotated
// about a pivot. Pure geometry, independent of GL. Platform-internal.

#include <vector>

#include "platform/render/RenderTypes.h"

namespace platform::detail {

/// Appends the triangles (vertex triples) of rect drawn with style to out; nothing for an empty rectangle
/// or a fill amount of 0. The colour's alpha is clamped to [0, 1] here.
void AppendRectTriangles(const ScreenRect& rect, const RectStyle& style, std::vector<ScreenVertex>& out);

/// Signed area of a triangle list (positive when counter-clockwise on screen), for checks.
float TrianglesArea(const std::vector<ScreenVertex>& vertices);

}  // namespace platform::detail
