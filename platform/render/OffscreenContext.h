#pragma once
// A headless OpenGL context drawing into a framebuffer object of a given size; needs no display.
// It is made with EGL on Mesa's surfaceless platform (desktop OpenGL 3.3 core, else OpenGL ES 3), and
// falls back to OSMesa, loaded at run time, when EGL cannot give a context.

#include <memory>

#include "platform/render/RenderContext.h"

namespace platform {

enum class OffscreenBackend {
    Auto,        ///< the first of the ones below that works, in this order
    EglDesktop,  ///< EGL surfaceless, desktop OpenGL 3.3 core
    EglGles,     ///< EGL surfaceless, OpenGL ES 3.0
    OsMesa,      ///< Mesa's off-screen library, desktop OpenGL 3.3 core
};

const char* ToString(OffscreenBackend backend);

class OffscreenContext final : public RenderContext {
public:
    /// Largest accepted side, in pixels.
    static constexpr int kMaxSide = 8192;

    /// A context with a width x height framebuffer, current on return. Null, with a log line per backend
    /// tried and why it failed, when no context can be made or the size is outside [1, kMaxSide].
    static std::unique_ptr<OffscreenContext> Create(int width, int height,
                                                    OffscreenBackend backend = OffscreenBackend::Auto);
    ~OffscreenContext() override;

    RenderContextKind Kind() const override { return RenderContextKind::Offscreen; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool MakeCurrent() override;
    void Present() override;
    unsigned TargetFramebuffer() const override { return framebuffer_; }

    /// The backend that made this context (never Auto).
    OffscreenBackend Backend() const { return backend_; }
    /// Replaces the framebuffer with one of the new size (contents are lost). False (logged, old size kept)
    /// for a size outside [1, kMaxSide] or when the driver refuses.
    bool Resize(int width, int height);

private:
    struct Native;
    OffscreenContext();
    bool CreateFramebuffer(int width, int height);
    void DestroyFramebuffer();

    std::unique_ptr<Native> native_;
    OffscreenBackend backend_ = OffscreenBackend::Auto;
    int width_ = 0;
    int height_ = 0;
    unsigned framebuffer_ = 0;
    unsigned colorBuffer_ = 0;
    unsigned depthBuffer_ = 0;
};

}  // namespace platform
