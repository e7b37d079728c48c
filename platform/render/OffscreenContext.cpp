/*
 * Makes an OpenGL context without a window and gives it a framebuffer object to draw into. Create
 * tries the backends in order, and for each one makes the context current, loads the GL entry
 * points through it and builds the framebuffer, because each step needs the one before. Native
 * holds the EGL or OSMesa handles, while the outer class holds the framebuffer and its size. GL
 * objects can be made or deleted only while the context is current, so Resize and the destructor
 * make it current first.
 */
#include "platform/render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/GlFunctions.h"

namespace platform {

namespace {

constexpr const char* kSource = "OffscreenContext";

// ---- EGL ----

// The surfaceless EGL display is shared by the process and stays initialised once made: terminating it
// unloads Mesa's driver, which then has to be loaded again for the next context (slow, and the driver
// leaves its allocations behind when unloaded).

std::string EglErrorText() {
    char buf[32];
    // eglGetError also resets the error, so this has to be called once, straight after the call
    // that failed.
    std::snprintf(buf, sizeof buf, "0x%04x", static_cast<unsigned>(eglGetError()));
    return buf;
}

void* EglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// ---- OSMesa, loaded at run time so the process never links two GL implementations ----

using OSMesaContextT = struct osmesa_context*;
using CreateAttribsFn = OSMesaContextT (*)(const int*, OSMesaContextT);
using MakeCurrentFn = unsigned char (*)(OSMesaContextT, void*, unsigned, int, int);
using DestroyFn = void (*)(OSMesaContextT);
using GetProcFn = void* (*)(const char*);

// Values from Mesa's osmesa.h, which is not included so that its GL declarations stay out of this file.
constexpr int kOsFormat = 0x22;
constexpr int kOsRgba = 0x1908;
constexpr int kOsDepthBits = 0x30;
constexpr int kOsStencilBits = 0x31;
constexpr int kOsProfile = 0x33;
constexpr int kOsCoreProfile = 0x34;
constexpr int kOsMajor = 0x36;
constexpr int kOsMinor = 0x37;

// The four OSMesa functions needed here, looked up by name. The struct has no destructor, so the
// handle is never closed.
struct OsMesaLibrary {
    void* handle = nullptr;
    CreateAttribsFn createAttribs = nullptr;
    MakeCurrentFn makeCurrent = nullptr;
    DestroyFn destroy = nullptr;
    GetProcFn getProc = nullptr;

    bool Open(std::string& why) {
        if (handle) return true;
        for (const char* name : {"libOSMesa.so.8", "libOSMesa.so.6", "libOSMesa.so"}) {
            // RTLD_LOCAL keeps the library's own gl symbols from being picked up by libraries
            // loaded later, and RTLD_NOW makes an unresolved symbol show as a failed open rather
            // than at some later call.
            handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (handle) break;
        }
        if (!handle) {
            why = "libOSMesa not found";
            return false;
        }
        createAttribs = reinterpret_cast<CreateAttribsFn>(dlsym(handle, "OSMesaCreateContextAttribs"));
        makeCurrent = reinterpret_cast<MakeCurrentFn>(dlsym(handle, "OSMesaMakeCurrent"));
        destroy = reinterpret_cast<DestroyFn>(dlsym(handle, "OSMesaDestroyContext"));
        getProc = reinterpret_cast<GetProcFn>(dlsym(handle, "OSMesaGetProcAddress"));
        if (!createAttribs || !makeCurrent || !destroy || !getProc) {
            why = "libOSMesa lacks the context functions";
            return false;
        }
        return true;
    }
};

// The library stays loaded for the life of the process: unloading a GL driver is not safe.
OsMesaLibrary& OsMesa() {
    static OsMesaLibrary lib;
    return lib;
}

// Needs a successful Open first, which MakeOsMesa sees to before entry points are loaded.
void* OsMesaProc(const char* name) { return OsMesa().getProc(name); }

}  // namespace

const char* ToString(OffscreenBackend backend) {
    switch (backend) {
        case OffscreenBackend::Auto: return "auto";
        case OffscreenBackend::EglDesktop: return "EGL surfaceless (desktop GL)";
        case OffscreenBackend::EglGles: return "EGL surfaceless (GLES)";
        case OffscreenBackend::OsMesa: return "OSMesa";
    }
    return "?";
}

// The platform handles of one context. Either context or osContext is set, depending on which Make
// function ran, and Current and Release choose their path by that. A Make function that fails may
// leave handles behind; Release clears them.
struct OffscreenContext::Native {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    OSMesaContextT osContext = nullptr;
    // OSMesa needs a colour buffer to make a context current; drawing goes to the framebuffer object.
    unsigned char osPixel[4] = {0, 0, 0, 0};

    bool MakeEgl(bool gles, std::string& why) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // Asked without a display, this lists the client extensions, and gives null where EGL
        // cannot answer, hence the check before a string is built from it.
        const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!getPlatformDisplay || !clientExt ||
            std::string(clientExt).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
            why = "no surfaceless EGL platform";
            return false;
        }
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // Initialising a display that is already initialised has no further effect, so several
        // contexts can pass through here.
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            why = "eglInitialize failed " + EglErrorText();
            display = EGL_NO_DISPLAY;
            return false;
        }
        // eglCreateContext makes a context for the API bound on this thread, so the binding must
        // come first and match the attributes chosen below.
        if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
            why = "eglBindAPI failed " + EglErrorText();
            return false;
        }
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // Finding no config is not treated as a failure: null is passed on and eglCreateContext
        // decides whether it can do without one.
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
        const EGLint desktopAttribs[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        const EGLint gesAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, gles ? gesAttribs : desktopAttribs);
        if (context == EGL_NO_CONTEXT) {
            why = "eglCreateContext failed " + EglErrorText();
            return false;
        }
        // With no surface there is no default framebuffer to draw to, which is why
        // CreateFramebuffer has to follow.
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            why = "eglMakeCurrent failed " + EglErrorText();
            return false;
        }
        return true;
    }

    bool MakeOsMesa(std::string& why) {
        OsMesaLibrary& lib = OsMesa();
        if (!lib.Open(why)) return false;
        // Pairs of key and value, ended by a single 0.
        const int attribs[] = {kOsFormat,  kOsRgba,        kOsDepthBits, 24, kOsStencilBits, 8,
                               kOsProfile, kOsCoreProfile, kOsMajor,     3,  kOsMinor,       3,
                               0};
        osContext = lib.createAttribs(attribs, nullptr);
        if (!osContext) {
            why = "OSMesaCreateContextAttribs failed";
            return false;
        }
        // OSMesa keeps the address of this 1x1 buffer while the context is current, so osPixel is
        // a member and not a local.
        if (!lib.makeCurrent(osContext, osPixel, GL_UNSIGNED_BYTE, 1, 1)) {
            why = "OSMesaMakeCurrent failed";
            return false;
        }
        return true;
    }

    // False when neither kind of context exists, as after a failed attempt in Create.
    bool Current() {
        if (context != EGL_NO_CONTEXT) return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
        if (osContext) return OsMesa().makeCurrent(osContext, osPixel, GL_UNSIGNED_BYTE, 1, 1);
        return false;
    }

    // Can run twice, as it does when the outer destructor calls it before ~Native: the handles are
    // reset, so the second run finds nothing to destroy.
    void Release() {
        if (context != EGL_NO_CONTEXT) {
            // A context that is still current is only marked for deletion, so it is released from
            // the thread first.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
            context = EGL_NO_CONTEXT;
        }
        display = EGL_NO_DISPLAY;
        if (osContext) {
            OsMesa().destroy(osContext);
            osContext = nullptr;
        }
    }

    ~Native() { Release(); }
};

OffscreenContext::OffscreenContext() : native_(std::make_unique<Native>()) {}

OffscreenContext::~OffscreenContext() {
    // Deleting GL objects acts on the current context, so without this check another context's
    // objects could be hit.
    if (native_->Current()) DestroyFramebuffer();
    native_->Release();
}

// Returns a context that is current with its framebuffer bound, or null after logging. Naming a
// backend tries that one alone; Auto falls through desktop GL, GLES and OSMesa until one works.
std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, OffscreenBackend backend) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Log::Error(kSource, "<color=red>Framebuffer size out of range</color> [" + std::to_string(width) + "x" +
                                std::to_string(height) + "]");
        return nullptr;
    }
    std::vector<OffscreenBackend> order;
    if (backend == OffscreenBackend::Auto) {
        order = {OffscreenBackend::EglDesktop, OffscreenBackend::EglGles, OffscreenBackend::OsMesa};
    } else {
        order = {backend};
    }
    for (OffscreenBackend tryBackend : order) {
        // A new object for each attempt, so that a failed backend's handles are released before
        // the next is tried.
        std::unique_ptr<OffscreenContext> ctx(new OffscreenContext());
        std::string why;
        bool made = false;
        switch (tryBackend) {
            case OffscreenBackend::EglDesktop: made = ctx->native_->MakeEgl(false, why); break;
            case OffscreenBackend::EglGles: made = ctx->native_->MakeEgl(true, why); break;
            case OffscreenBackend::OsMesa: made = ctx->native_->MakeOsMesa(why); break;
            // Not reached, since Auto has been expanded into the three real backends above.
            case OffscreenBackend::Auto: break;
        }
        if (made) {
            // Entry points must come from the library that made the context, so OSMesa has its own
            // loader and both EGL backends share the other.
            made = ctx->LoadGl(tryBackend == OffscreenBackend::OsMesa ? &OsMesaProc : &EglProc, ToString(tryBackend));
            if (!made) why = "entry points missing";
        }
        if (made) made = ctx->CreateFramebuffer(width, height);
        if (made) {
            ctx->backend_ = tryBackend;
            return ctx;
        }
        // The reason is empty when CreateFramebuffer failed, which has already logged its own
        // error.
        if (!why.empty()) {
            Log::Warning(kSource, std::string("<color=yellow>Backend unavailable</color> [") + ToString(tryBackend) +
                                      "] " + why);
        }
    }
    Log::Error(kSource,
               "<color=red>No offscreen OpenGL context could be made</color> [" + std::string(ToString(backend)) + "]");
    return nullptr;
}

bool OffscreenContext::MakeCurrent() {
    if (!native_->Current()) {
        Log::Error(kSource, "<color=red>Cannot make the context current</color> [" + description_ + "]");
        return false;
    }
    return true;
}

// There is no surface to swap, so presenting means waiting until all issued GL commands are
// complete.
void OffscreenContext::Present() { gl_->Finish(); }

// Needs the context current. The members change only on success, when the new framebuffer is left
// bound; on failure the new objects are deleted and framebuffer 0 is bound.
bool OffscreenContext::CreateFramebuffer(int width, int height) {
    const auto& gl = *gl_;
    GLuint fbo = 0, color = 0, depth = 0;
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.GenRenderbuffers(1, &color);
    gl.BindRenderbuffer(GL_RENDERBUFFER, color);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    // Depth and stencil share one packed renderbuffer, so a single attachment serves both.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteRenderbuffers(1, &color);
        gl.DeleteRenderbuffers(1, &depth);
        gl.DeleteFramebuffers(1, &fbo);
        Log::Error(kSource, "<color=red>Framebuffer incomplete</color> [" + std::to_string(width) + "x" +
                                std::to_string(height) + "] status " + std::to_string(status));
        return false;
    }
    framebuffer_ = fbo;
    colorBuffer_ = color;
    depthBuffer_ = depth;
    width_ = width;
    height_ = height;
    return true;
}

// Needs the context current. Zeroing the names makes a second call do nothing.
void OffscreenContext::DestroyFramebuffer() {
    if (framebuffer_ == 0) return;
    const auto& gl = *gl_;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    GLuint fbo = framebuffer_, color = colorBuffer_, depth = depthBuffer_;
    gl.DeleteRenderbuffers(1, &color);
    gl.DeleteRenderbuffers(1, &depth);
    gl.DeleteFramebuffers(1, &fbo);
    framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
}

bool OffscreenContext::Resize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Log::Error(kSource, "<color=red>Framebuffer size out of range</color> [" + std::to_string(width) + "x" +
                                std::to_string(height) + "]");
        return false;
    }
    // An unchanged size returns before the context is made current.
    if (width == width_ && height == height_) return true;
    if (!MakeCurrent()) return false;
    // CreateFramebuffer overwrites the members, so the old names are saved here; the old objects
    // are deleted only once the new ones are complete, and a failed resize leaves the former
    // framebuffer usable.
    const unsigned oldFbo = framebuffer_, oldColor = colorBuffer_, oldDepth = depthBuffer_;
    const int oldW = width_, oldH = height_;
    if (!CreateFramebuffer(width, height)) {
        framebuffer_ = oldFbo;
        colorBuffer_ = oldColor;
        depthBuffer_ = oldDepth;
        width_ = oldW;
        height_ = oldH;
        // The failed attempt left framebuffer 0 bound, so the old one has to be bound again.
        gl_->BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return false;
    }
    const auto& gl = *gl_;
    GLuint fbo = oldFbo, color = oldColor, depth = oldDepth;
    // The new framebuffer stays bound. Nothing is copied across, so the picture has to be drawn
    // again after a resize.
    gl.DeleteRenderbuffers(1, &color);
    gl.DeleteRenderbuffers(1, &depth);
    gl.DeleteFramebuffers(1, &fbo);
    return true;
}

}  // namespace platform
