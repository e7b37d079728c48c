/*
 * Fills the function table by expanding the shared list into one lookup per entry, stopping at the
 * first null; entries after it stay unfilled.
 */
#include "platform/render/GlFunctions.h"

namespace platform::detail {

bool GlFunctions::Load(ProcLoader load, std::string& missing) {
#define PLATFORM_GL_LOAD(type, name)                 \
    name = reinterpret_cast<type>(load("gl" #name)); \
    if (name == nullptr) {                           \
        missing = "gl" #name;                        \
        return false;                                \
    }
    PLATFORM_GL_FUNCTIONS(PLATFORM_GL_LOAD)
#undef PLATFORM_GL_LOAD
    return true;
}

}  // namespace platform::detail
