#pragma once
// Timed routines: C++20 coroutines that belong to a component and wait on the world's clock.
//
//   Routine Chaser::StrikeCooldown() {
//       co_await Seconds(0.75f);
//       ...
//   }
//   StartRoutine(StrikeCooldown());
//
// Starting runs the routine at once up to its first wait. Waits: Seconds (scaled time), NextFrame,
// EndOfFrame, Frames(n), Until(condition) (checked once a frame). A routine may co_await another Routine,
// which then runs as part of it. Seconds, NextFrame, Frames and Until resume after the frame updates;
// EndOfFrame resumes after drawing. A wait set in one frame never resumes before the next.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/Handle.h"

namespace platform {

class Component;
struct RoutineRecord;

class Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<> parent;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : h_(h) {}
    Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (h_) h_.destroy();
            h_ = std::exchange(other.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool Valid() const { return static_cast<bool>(h_); }
    HandleType Native() const { return h_; }

    // Awaiting a routine from another runs it inside the caller's routine.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(HandleType parent) noexcept;
    void await_resume() const noexcept {}

private:
    HandleType h_;
};

/// Names a started routine through its owner. Stays valid (reporting not running) after the routine ends,
/// and after its owner or its whole world is gone.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(Handle<Component> owner, std::uint32_t id) : owner_(owner), id_(id) {}
    bool IsRunning() const;
    void Stop();
    std::uint32_t Id() const { return id_; }

private:
    Handle<Component> owner_;  ///< empty once the owner is destroyed, and so once its world is gone
    std::uint32_t id_ = 0;
};

/// Waits for a number of seconds of scaled time (a time scale of 0 stalls it). 0 or less waits one frame.
struct Seconds {
    explicit Seconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

/// Waits until the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

/// Waits for n frames; n <= 0 does not wait.
struct Frames {
    explicit Frames(int n) : count(n) {}
    int count;
    bool await_ready() const noexcept { return count <= 0; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

/// Waits until the end of the frame, after drawing.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const;
    void await_resume() const noexcept {}
};

/// Waits until the condition holds, testing it once a frame (from the next frame on).
struct Until {
    explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h);
    void await_resume() const noexcept {}
};

}  // namespace platform
