#pragma once
// Plain records for the renderer's draw list: resource ids, the camera, light, screen rectangles, fills
// and text styles. No GL types appear here.

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

/// A texture made by the Renderer; 0 is "none". Ids are never reused, so a destroyed one stays invalid.
struct TextureId {
    std::uint32_t value = 0;
    bool Valid() const { return value != 0; }
    bool operator==(const TextureId&) const = default;
};

/// A TrueType font loaded by the Renderer; 0 is "none" (text then uses the default font).
struct FontId {
    std::uint32_t value = 0;
    bool Valid() const { return value != 0; }
    bool operator==(const FontId&) const = default;
};

/// A triangle mesh kept on the GPU by the Renderer (level geometry, navigation mesh); 0 is "none".
struct MeshId {
    std::uint32_t value = 0;
    bool Valid() const { return value != 0; }
    bool operator==(const MeshId&) const = default;
};

/// The view to draw from. Both matrices follow the game's axes (x right, y up, z forward): the view
/// matrix takes world space to camera space with +z ahead of the camera; the projection maps camera +z
/// into the screen (OpenGL clip space).
struct RenderCamera {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};

    /// Perspective projection; fovYDegrees is the full vertical angle, near/far in metres (0 < near < far).
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    /// Orthographic projection showing halfHeight metres above and below the centre.
    static Mat4 Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);
    /// View matrix of a camera placed at position with rotation (forward = rotation * +z).
    static Mat4 ViewFrom(const Vec3& position, const Quat& rotation);
    /// A camera at eye looking at target with the given vertical field of view.
    static RenderCamera LookAt(const Vec3& eye, const Vec3& target, float fovYDegrees, float aspect,
                               float nearPlane = 0.1f, float farPlane = 1000.0f);
};

/// One directional light plus ambient light.
struct LightSettings {
    Vec3 direction{0.3f, -1.0f, 0.45f};  ///< direction the light travels, world space (normalised when used)
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 0.8f;  ///< [Limit: >= 0]
    Color ambient{0.35f, 0.35f, 0.4f, 1.0f};
};

/// An axis-aligned rectangle in screen pixels; origin at the lower-left corner of the target, y up.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;   ///< [Limit: >= 0]
    float height = 0.0f;  ///< [Limit: >= 0]
};

/// What a frame clears before it draws.
enum class ClearMode { ColorAndDepth, DepthOnly, Nothing };

/// Where a frame is drawn: the context's framebuffer or a render target, the part of it (the viewport) and
/// what is cleared there first. The screen layer always covers the whole target.
struct FrameTarget {
    TextureId renderTarget;  ///< a texture made by CreateRenderTarget; none: the context's framebuffer
    ScreenRect viewport;     ///< pixels of the target from its lower-left; zero size: the whole target
    ClearMode clear = ClearMode::ColorAndDepth;
};

/// How an image is partly drawn according to a fill amount.
enum class RectFill {
    None,        ///< the whole rectangle
    Horizontal,  ///< origin 0 = grows from the left edge, 1 = from the right edge
    Vertical,    ///< origin 0 = grows from the bottom edge, 1 = from the top edge
    Radial360,   ///< a pie swept about the centre; origin 0 bottom, 1 right, 2 top, 3 left
    /// A quarter pie about a corner; origin 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    /// Clockwise from bottom-left starts along the left edge and ends along the bottom one.
    Radial90,
    /// A half pie about an edge's middle; origin 0 bottom, 1 left, 2 top, 3 right. Clockwise from the
    /// bottom starts pointing left, passes up and ends pointing right.
    Radial180,
};

/// Looks of a screen rectangle.
struct RectStyle {
    Color color = Color::White();  ///< multiplies the texture; alpha is clamped to [0, 1]
    TextureId texture;             ///< none: a plain colour rectangle
    /// Part of the texture shown: (u0, v0, u1, v1) with v measured from the picture's top row.
    Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    RectFill fill = RectFill::None;
    float fillAmount = 1.0f;  ///< clamped to [0, 1]
    int fillOrigin = 0;       ///< see RectFill
    bool fillClockwise = true;
    float rotationDegrees = 0.0f;  ///< about the pivot, counter-clockwise on screen
    Vec2 pivot{0.5f, 0.5f};        ///< in the rectangle's own size, (0, 0) its lower-left corner
};

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

/// Looks of a text drawn into a screen rectangle.
struct TextStyle {
    FontId font;         ///< none: the default font
    float size = 16.0f;  ///< pixel height of the em square. [Limit: 1..256]
    Color color = Color::White();
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    float lineSpacing = 1.0f;  ///< multiplies the font's line height
    bool wrap = false;         ///< break lines at spaces to fit the rectangle's width
};

/// A vertex of free-form screen triangles (DrawScreenTriangles).
struct ScreenVertex {
    Vec2 position;  ///< pixels, lower-left origin
    Vec2 uv;        ///< texture coordinates, v from the picture's top row
    Color32 color;
};

/// A mesh given as arrays; triangles are index triples into positions.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> indices;
    /// One colour per position, or empty for white (the draw colour multiplies it).
    std::vector<Color> colors;
    /// Smooth normals shared at vertices instead of one flat normal per triangle.
    bool smooth = false;
};

/// Counts of the last finished frame.
struct RenderStats {
    int drawCalls = 0;
    int solids = 0;  ///< boxes, spheres, cylinders and capsule parts
    int meshTriangles = 0;
    int lineSegments = 0;
    int sprites = 0;
    int screenQuads = 0;  ///< rectangles and glyphs of the 2D layer
    int rejected = 0;     ///< draw requests refused for bad input (NaN, bad indices, unknown ids)
};

}  // namespace platform
