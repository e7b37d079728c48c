#include "tests/platform/render/RenderFixture.h"

#include <cstdlib>

#include "platform/core/Log.h"

// Mesa's off-screen library keeps a few allocations of its current context until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

// The software GL driver's worker threads can crash the leak checker's stop-the-world tracer at exit, which
// fails a test that passed. Address and undefined-behaviour checks stay on; leaks are checked elsewhere.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace render_test {

using namespace platform;

std::string ToString(Color32 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

::testing::AssertionResult Near(Color32 a, Color32 e, int tol) {
    if (std::abs(a.r - e.r) <= tol && std::abs(a.g - e.g) <= tol && std::abs(a.b - e.b) <= tol &&
        std::abs(a.a - e.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << ToString(a) << " expected " << ToString(e);
}

Color32 Expected(const Color& c) { return Color32::FromColor(Color(c.r, c.g, c.b, 1.0f)); }

PixelBox Differing(const RgbaImage& image, Color32 bg, int tol) {
    PixelBox box;
    box.minX = image.width;
    box.minY = image.height;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Color32 p = image.At(x, y);
            if (std::abs(p.r - bg.r) > tol || std::abs(p.g - bg.g) > tol || std::abs(p.b - bg.b) > tol) {
                ++box.count;
                box.minX = std::min(box.minX, x);
                box.minY = std::min(box.minY, y);
                box.maxX = std::max(box.maxX, x);
                box.maxY = std::max(box.maxY, y);
            }
        }
    return box;
}

void RenderFixture::SetUp() { Remake(kWidth, kHeight); }

void RenderFixture::Remake(int width, int height) {
    renderer_.reset();
    context_.reset();
    {
        LogCapture quiet;  // backend fall-through lines are expected on some machines
        context_ = OffscreenContext::Create(width, height);
        if (!context_) {
            GTEST_SKIP() << "No OpenGL context can be made on this machine (tried EGL surfaceless and OSMesa):\n"
                         << quiet.Dump();
        }
    }
    renderer_ = std::make_unique<Renderer>(*context_);
    ASSERT_TRUE(renderer_->Ready()) << context_->Description();
    renderer_->SetLight(FlatLight());
}

LightSettings RenderFixture::FlatLight() {
    LightSettings l;
    l.intensity = 0.0f;
    l.ambient = Color::White();
    return l;
}

RenderCamera RenderFixture::LookAt(const Vec3& eye, const Vec3& target) const {
    return RenderCamera::LookAt(eye, target, 60.0f,
                                static_cast<float>(context_->Width()) / static_cast<float>(context_->Height()));
}

RgbaImage RenderFixture::Finish() {
    renderer_->EndFrame();
    return context_->ReadPixels();
}

}  // namespace render_test
