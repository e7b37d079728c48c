/*
 * Draws a world as it stands, without ticking it, into an offscreen context and saves the picture
 * as a PNG.
 */
#include "app/Screenshot.h"

#include "app/GameDrawing.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"

bool SaveScreenshot(platform::World& world, const std::string& path, int width, int height) {
    auto context = platform::OffscreenContext::Create(width, height);
    if (!context) {
        platform::Log::Error("Screenshot", "<color=red>No offscreen drawing context</color> [" + path + "]");
        return false;
    }
    platform::Renderer renderer(*context);
    platform::SceneRenderer scene(renderer);
    // Has to come before Draw, or the game's own drawing would be missing from the picture.
    AddGameDrawing(scene);
    scene.Draw(world);
    return context->SavePng(path);
}
