#pragma once
// An offscreen context and renderer for drawing tests, with helpers to read the picture back. Tests skip
// with a clear message when this machine can make no OpenGL context at all.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"

namespace render_test {

using platform::Color;
using platform::Color32;

/// Pixels within tolerance per channel (rasterisers round differently).
::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 3);
std::string ToString(Color32 c);

/// The colour the renderer writes for c (alpha 1).
Color32 Expected(const Color& c);

/// Bounding box of pixels that differ from background, in picture rows (top first). Empty: count 0.
struct PixelBox {
    int count = 0;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
};
PixelBox Differing(const platform::RgbaImage& image, Color32 background, int tolerance = 8);

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    /// A context and renderer of another size (replaces the current ones).
    void Remake(int width, int height);

    /// Light that shows every colour as given: ambient white, no directional light.
    static platform::LightSettings FlatLight();
    /// Camera at eye looking at target, 60 degrees vertical, the target's aspect ratio.
    platform::RenderCamera LookAt(const platform::Vec3& eye, const platform::Vec3& target) const;
    /// Ends the frame and reads the picture back.
    platform::RgbaImage Finish();

    std::unique_ptr<platform::OffscreenContext> context_;
    std::unique_ptr<platform::Renderer> renderer_;
};

}  // namespace render_test
