#pragma once
// Internal: the scheduling record of one started routine (shared with the routines it awaits).

#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Routine.h"

namespace platform {

class Component;
class World;

struct RoutineRecord {
    enum class Wait : std::uint8_t { None, Seconds, Frames, EndOfFrame, Until };

    World* world = nullptr;
    Component* owner = nullptr;
    std::uint32_t id = 0;
    std::string name;
    Routine top;                      ///< owns the outermost coroutine frame
    std::coroutine_handle<> current;  ///< innermost suspended frame, resumed next
    Wait wait = Wait::None;
    double resumeAt = 0.0;      ///< scaled time, for Seconds
    long long resumeFrame = 0;  ///< frame number, for Frames
    long long setFrame = 0;     ///< frame in which the current wait began
    std::function<bool()> until;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

}  // namespace platform
