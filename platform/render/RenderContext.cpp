/*
 * Holds what window and offscreen contexts share: loading the GL entry points, describing the
 * driver and reading the drawn frame back. A derived class makes its native context first and then
 * calls LoadGl, because the version strings can only be queried from a current context. ReadPixels
 * and SavePng work through the virtual size, target and MakeCurrent methods.
 */
#include "platform/render/RenderContext.h"

#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/GlFunctions.h"

namespace platform {

RenderContext::RenderContext() : gl_(std::make_unique<detail::GlFunctions>()) {}

// Defined here because the header only forward-declares GlFunctions, and unique_ptr needs the full
// type to delete it.
RenderContext::~RenderContext() = default;

bool RenderContext::LoadGl(void* (*loader)(const char*), const std::string& how) {
    std::string missing;
    if (!gl_->Load(loader, missing)) {
        Log::Error("RenderContext", "<color=red>Missing OpenGL function</color> [" + missing + "] via " + how);
        return false;
    }
    auto text = [this](GLenum what) {
        const GLubyte* s = gl_->GetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    const std::string version = text(GL_VERSION);
    // rfind from position 0 matches a prefix only. An ES version string already begins with
    // "OpenGL ES", so the description adds "OpenGL " just for desktop.
    gles_ = version.rfind("OpenGL ES", 0) == 0;
    description_ = how + ", " + (gles_ ? "" : "OpenGL ") + version + ", " + text(GL_RENDERER);
    return true;
}

RgbaImage RenderContext::ReadPixels() {
    const int w = Width();
    const int h = Height();
    RgbaImage image(w, h);
    if (image.Empty() || !MakeCurrent()) return image;
    const auto& gl = *gl_;
    gl.BindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer());
    // Framebuffer 0 has no colour attachments, so its back buffer is named instead.
    if (TargetFramebuffer() == 0) {
        gl.ReadBuffer(GL_BACK);
    } else {
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    // Rows must be tightly packed for the copy below. An alignment of 8 would pad a 3-pixel row
    // from 12 to 16 bytes.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> bottomUp(image.pixels.size());
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL rows run bottom to top; pictures run top to bottom.
    const std::size_t row = static_cast<std::size_t>(w) * 4u;
    for (int y = 0; y < h; ++y) {
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
    }
    return image;
}

bool RenderContext::SavePng(const std::string& path) { return ReadPixels().SavePng(path); }

}  // namespace platform
