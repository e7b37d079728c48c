#pragma once
// Where the renderer draws: an OpenGL context and the framebuffer it targets. Two kinds exist: a window
// (Window.h) and a headless offscreen context (OffscreenContext.h) that draws into a framebuffer object
// of a given size, so screenshots work on a machine without a display.

#include <memory>
#include <string>

#include "platform/render/RgbaImage.h"

namespace platform {

namespace detail {
struct GlFunctions;
}

enum class RenderContextKind { Window, Offscreen };

class RenderContext {
public:
    virtual ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    virtual RenderContextKind Kind() const = 0;
    /// Size of the drawable in pixels (for a window: its current drawable size, updated on resize).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// Makes this context current on the calling thread. False (logged) when the driver refuses.
    virtual bool MakeCurrent() = 0;
    /// Shows the finished frame: swaps a window's buffers; waits for the GPU offscreen.
    virtual void Present() = 0;
    /// The GL framebuffer the renderer draws into (0 for a window's back buffer).
    virtual unsigned TargetFramebuffer() const = 0;

    /// True when the context speaks OpenGL ES 3 rather than desktop OpenGL 3.3 core.
    bool IsGles() const { return gles_; }
    /// How the context was made and what drives it, for logs and reports ("EGL surfaceless, OpenGL 4.5 ...").
    const std::string& Description() const { return description_; }

    /// The pixels of the target framebuffer as drawn so far, top row first. Call after the renderer's
    /// EndFrame and before Present (a window's back buffer is undefined after a swap).
    RgbaImage ReadPixels();
    /// ReadPixels written as a PNG; false (logged) when the file cannot be written.
    bool SavePng(const std::string& path);

    /// The loaded GL entry points. Platform-internal.
    const detail::GlFunctions& Gl() const { return *gl_; }

protected:
    RenderContext();
    /// Loads the entry points through loader and fills the description; false (logged) on failure.
    bool LoadGl(void* (*loader)(const char*), const std::string& how);

    std::unique_ptr<detail::GlFunctions> gl_;
    std::string description_;
    bool gles_ = false;
};

}  // namespace platform
