// Fuzz entry for the scene loader: any text as a scene file, loaded into a fresh world with every game type
// registered (so the objects' creation callbacks run on what was read), then one frame. Whatever the file
// holds, loading and the frame end normally and leave a world that can be destroyed.

#include <cstddef>
#include <cstdint>

#include "platform/core/Content.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::World world(fuzz::GameWorldSettings());
    if (platform::ContentLoader::LoadSceneText(world, fuzz::Text(data, size), "scenes/fuzz.json"))
        world.Tick(1.0f / 60.0f);
    return 0;
}
