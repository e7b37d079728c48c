// Several cameras in one picture: each shows only the layers of its culling mask, cameras stack in ascending
// depth (a depth-only camera draws over the one below, inside its viewport), and a camera with a render texture
// draws into that texture, which a raw image then shows, instead of onto the screen.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"
#include "tests/platform/render/RenderFixture.h"

namespace render_test {
namespace {

using namespace platform;

constexpr int kMarked = 8;  // the layer of the box only some cameras see

class CameraStackTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (!context_) GTEST_SKIP();
        renderer_->SetLight(FlatLight());
        scene_ = std::make_unique<SceneRenderer>(*renderer_);
    }
    Camera* MakeCamera(const char* name, float depth, CameraClear clear, LayerMask mask) {
        SceneObject* o = world_.CreateObject(name);
        o->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -10.0f));
        auto* camera = o->AddComponent<Camera>();
        camera->depth = depth;
        camera->clearFlags = clear;
        camera->cullingMask = mask;
        camera->backgroundColor = kBackground;
        return camera;
    }
    /// A 2 m box at x on a layer, drawn in the wall colour.
    void MakeBox(float x, int layer) {
        SceneObject* o = world_.CreateObject("Box");
        o->SetLayer(layer);
        o->GetTransform().SetPosition(Vec3(x, 0.0f, 0.0f));
        o->AddComponent<BoxCollider>()->size = Vec3(2.0f);
    }
    RgbaImage Picture() {
        world_.GetSystem<Display>().SetScreenSize(context_->Width(), context_->Height());
        UICanvas::ForceUpdateCanvases(world_);
        SceneDrawOptions options;
        options.clearColor = kSky;
        scene_->Draw(world_, options);
        return context_->ReadPixels();
    }
    /// Whether the picture shows something other than the background around column x of the middle row.
    static bool Shows(const RgbaImage& image, int x, Color32 background) {
        return !Near(image.At(x, kHeight / 2), background, 8);
    }

    const Color kSky{0.2f, 0.4f, 0.8f, 1.0f};
    const Color kBackground{0.0f, 0.0f, 0.0f, 1.0f};
    const LayerMask kAll{0xffffffffu};
    const LayerMask kAllButMarked{~(1u << kMarked)};
    World world_;
    std::unique_ptr<SceneRenderer> scene_;  // keeps the render targets from picture to picture
};

TEST_F(CameraStackTest, EachCameraShowsItsLayersAndDepthOnlyCamerasDrawOverTheOnesBelow) {
    MakeBox(-2.5f, 0);
    MakeBox(2.5f, kMarked);
    const int left = kWidth / 2 - 14, right = kWidth / 2 + 14;

    Camera* main = MakeCamera("Main", 0.0f, CameraClear::SolidColor, kAllButMarked);
    RgbaImage image = Picture();
    EXPECT_TRUE(Shows(image, left, Expected(kBackground))) << "its own layers";
    EXPECT_FALSE(Shows(image, right, Expected(kBackground))) << "the marked layer is culled";

    // Over it, a depth-only camera that draws the marked layer alone.
    Camera* over = MakeCamera("Layer", 1.0f, CameraClear::DepthOnly, LayerMask{1u << kMarked});
    image = Picture();
    EXPECT_TRUE(Shows(image, left, Expected(kBackground))) << "the camera below stays";
    EXPECT_TRUE(Shows(image, right, Expected(kBackground))) << "the one above adds its layer";

    // Confined to the left half of the screen, the upper camera leaves the right side to the one below.
    over->viewport = ViewportRect{0.0f, 0.0f, 0.5f, 1.0f};
    over->cullingMask = kAll;
    image = Picture();
    EXPECT_FALSE(Shows(image, right, Expected(kBackground)));

    // A camera that clears its whole view hides those below it; one that draws nothing leaves the sky.
    over->viewport = ViewportRect{};
    over->clearFlags = CameraClear::SolidColor;
    over->cullingMask = LayerMask{0};
    image = Picture();
    EXPECT_TRUE(Near(image.At(left, kHeight / 2), Expected(kBackground), 8));
    world_.Destroy(&over->Owner());
    world_.Destroy(&main->Owner());
    world_.Tick(0.0f);
    EXPECT_TRUE(Near(Picture().At(0, 0), Expected(kSky), 8)) << "no camera: the default view over the sky";
}

TEST_F(CameraStackTest, ARenderTextureCameraDrawsIntoItsTextureAndARawImageShowsIt) {
    MakeBox(0.0f, kMarked);
    MakeCamera("Main", 0.0f, CameraClear::SolidColor, kAllButMarked);
    Camera* scope = MakeCamera("Scope", 5.0f, CameraClear::SolidColor, kAll);
    scope->targetTexture = std::make_shared<RenderTexture>(32, 32);

    RgbaImage image = Picture();
    EXPECT_FALSE(Shows(image, kWidth / 2, Expected(kBackground))) << "the scope's view is not on the screen";

    // A raw image in the screen's lower-left quarter shows the scope's picture: the box in its middle.
    SceneObject* canvasObject = world_.CreateObject("Canvas");
    canvasObject->AddComponent<UICanvas>();
    SceneObject* picture = world_.CreateObject("Picture", &canvasObject->GetTransform());
    UIRect* rect = picture->AddComponent<UIRect>();
    rect->SetAnchors(Vec2(0.0f), Vec2(0.5f));
    rect->SetSizeDelta(Vec2(0.0f));
    picture->AddComponent<UIRawImage>()->texture = scope->targetTexture;
    image = Picture();
    const Color32 quarterCentre = image.At(kWidth / 4, kHeight * 3 / 4);
    EXPECT_FALSE(Near(quarterCentre, Expected(kBackground), 8)) << ToString(quarterCentre);
    EXPECT_TRUE(Near(image.At(kWidth / 4, kHeight * 3 / 4 + 10), Expected(kBackground), 8))
        << "the picture's background round the box";
}

}  // namespace
}  // namespace render_test
