#pragma once
// A small OpenGL 3.3 core / OpenGL ES 3 renderer with an immediate draw list.
//
// Each frame: BeginFrame(camera, clear colour), any number of Draw* calls, EndFrame(), then the context's
// Present (or ReadPixels for a screenshot). Draws are recorded and issued at EndFrame in a fixed order:
// lit solids and meshes, lines, camera-facing sprites and quads (blended, far to near), translucent solids
// (far to near), and last the 2D screen layer in submission order. The screen layer is in pixels of the
// target with the origin at its lower-left corner and y up.
//
// Bad input never draws garbage: a NaN/inf matrix or vertex, an out-of-range index or an unknown id
// rejects that one draw with a log line (once per kind of fault) and counts it in Stats().rejected.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/render/RenderContext.h"
#include "platform/render/RenderTypes.h"

namespace platform {

class Renderer {
public:
    /// Builds the GL resources in context, which must outlive the renderer (and the renderer any
    /// DebugOverlay drawing through it). Check Ready().
    explicit Renderer(RenderContext& context);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// False when the shaders or buffers could not be made (logged); every call then does nothing.
    bool Ready() const;
    RenderContext& Context() const;

    // ---- Resources ----

    /// A texture from an RGBA picture (top row first). smooth: linear filtering, else nearest.
    /// Invalid id (logged) for an empty or inconsistent picture.
    TextureId CreateTexture(const RgbaImage& image, bool smooth = true);
    /// Replaces the pixels of a texture (the size may change). False (logged) for an unknown id or bad
    /// picture.
    bool UpdateTexture(TextureId id, const RgbaImage& image);
    /// Frees a texture at the end of the current frame; later uses of the id draw untextured.
    void DestroyTexture(TextureId id);
    /// Size in pixels, or (0, 0) for an unknown id.
    Vec2 TextureSize(TextureId id) const;

    /// A texture that frames can be drawn into (BeginFrame with it as the target) and that draws like any other
    /// texture. Invalid id (logged) for a size outside 1 to 8192 or when the driver refuses it.
    TextureId CreateRenderTarget(int width, int height);
    /// The pixels of a render target as drawn so far, top row first; empty for an unknown id or a texture
    /// that is not a render target.
    RgbaImage ReadRenderTarget(TextureId id);

    /// Loads a TrueType/OpenType font file. Invalid id (logged with the path) when it cannot be read.
    FontId LoadFont(const std::string& path);
    /// The default font (DejaVu Sans from the system's fonts), loaded on first use; invalid when missing.
    FontId DefaultFont();

    /// Keeps a mesh on the GPU. Invalid id (logged) for NaN positions, indices out of range, a count not
    /// divisible by 3 or a colour array of the wrong length.
    MeshId CreateMesh(const MeshData& mesh);
    void DestroyMesh(MeshId id);

    // ---- Detail ----

    /// Segments around the curved shapes (spheres, cylinders, capsules), 6 to 64 (clamped); 24 at start.
    /// Changing it rebuilds those shapes between frames.
    void SetCurveDetail(int segments);
    int CurveDetail() const;

    // ---- Frame ----

    /// Starts a frame: sets the camera, the clear colour and the target, and empties the draw list. Several frames
    /// may be drawn before a Present: each EndFrame draws into its own target, so cameras stack one over another.
    void BeginFrame(const RenderCamera& camera, const Color& clearColor, const FrameTarget& target = {});
    void SetLight(const LightSettings& light);
    /// Issues the recorded frame into the context's target framebuffer.
    void EndFrame();
    /// Counts of the last EndFrame.
    const RenderStats& Stats() const;

    // ---- 3D draw list (world space, metres) ----

    /// A cube of side 1 centred on the model's origin.
    void DrawBox(const Mat4& model, const Color& color);
    /// A sphere of diameter 1 centred on the model's origin.
    void DrawSphere(const Mat4& model, const Color& color);
    /// A cylinder along the model's y axis, centred on its origin; radius and height in model units.
    void DrawCylinder(const Mat4& model, float radius, float height, const Color& color);
    /// A capsule along the model's y axis, centred on its origin; height is end to end and at least 2 radius.
    void DrawCapsule(const Mat4& model, float radius, float height, const Color& color);
    /// Edges of the side-1 cube (collider outlines).
    void DrawWireBox(const Mat4& model, const Color& color);
    /// Three great circles of the diameter-1 sphere.
    void DrawWireSphere(const Mat4& model, const Color& color);
    /// Outline of a capsule along the model's y axis.
    void DrawWireCapsule(const Mat4& model, float radius, float height, const Color& color);
    void DrawLine(const Vec3& from, const Vec3& to, const Color& color);
    /// Connected segments through points; closed joins the last point back to the first.
    void DrawLineStrip(std::span<const Vec3> points, const Color& color, bool closed = false);
    /// A triangle mesh given this frame (positions in model space, index triples), flat-lit, both sides.
    void DrawMesh(std::span<const Vec3> positions, std::span<const std::uint32_t> indices, const Mat4& model,
                  const Color& color);
    /// A kept mesh, lit, both sides; color multiplies its vertex colours.
    void DrawMesh(MeshId mesh, const Mat4& model, const Color& color);
    /// A quad always facing the camera, centred at center, size in metres; the picture's top faces up.
    void DrawSprite(const Vec3& center, const Vec2& size, TextureId texture, const Color& tint);
    /// A textured quad of side 1 in the model's xy plane (picture top toward +y), seen from both sides.
    void DrawQuad(const Mat4& model, TextureId texture, const Color& tint);

    // ---- 2D screen layer (pixels, lower-left origin, y up), drawn over the world in call order ----

    void DrawRect(const ScreenRect& rect, const RectStyle& style);
    /// Text laid out in rect by the style's alignment; lines break at '\n' (and at spaces with wrap).
    /// UTF-8; malformed bytes show as the replacement character.
    void DrawText(std::string_view utf8, const ScreenRect& rect, const TextStyle& style);
    /// Width of the widest line and height of the block, in pixels, for the given font and size.
    Vec2 MeasureText(std::string_view utf8, FontId font, float size, float lineSpacing = 1.0f);
    /// Free-form screen triangles (vertex triples) with one texture (none: untextured).
    void DrawScreenTriangles(std::span<const ScreenVertex> vertices, TextureId texture);
    /// Limits later 2D draws to rect (intersected with the enclosing clip) until the matching PopClip.
    void PushClip(const ScreenRect& rect);
    void PopClip();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
