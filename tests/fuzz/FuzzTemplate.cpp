// Fuzz entry for the template loader: any text as a template file, built in a fresh world with every game
// type registered, then placed once as a live copy that runs a frame. Whatever the file holds, nothing crashes.

#include <cstddef>
#include <cstdint>

#include "platform/core/Content.h"
#include "platform/core/SceneObject.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::World world(fuzz::GameWorldSettings());
    platform::SceneObject* original =
        platform::ContentLoader::LoadTemplateText(world, fuzz::Text(data, size), "templates/fuzz.json", "fuzz");
    if (original != nullptr && world.Instantiate(*original) != nullptr) world.Tick(1.0f / 60.0f);
    return 0;
}
