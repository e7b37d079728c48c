/*
 * Moves control between a routine, the routines it awaits and whoever resumes it. One record is
 * shared along a chain of awaited routines, and its current handle names the frame to resume next.
 * The wait types write their kind and the point they are due into that record, then leave the
 * coroutine suspended.
 */
#include "platform/core/Routine.h"

#include <exception>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/RoutineRecord.h"
#include "platform/core/World.h"

namespace platform {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    RoutineRecord* r = p.record;
    // A nested routine that ends hands control straight back to its awaiting parent. After a stop
    // or an exception the parent stays suspended, and the noop handle returns control to whoever
    // resumed the chain.
    if (p.parent && r != nullptr && !r->stopped) {
        r->current = p.parent;
        return p.parent;
    }
    if (r != nullptr && !p.parent) r->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) { what = e.what(); } catch (...) {
    }
    Log::Error("Routine", "<color=red>Routine ended by an exception</color> [" + what + "]");
    // Set before the final suspend point is reached, so FinalAwaiter does not resume an awaiting
    // parent.
    if (record != nullptr) record->stopped = true;
}

std::coroutine_handle<> Routine::await_suspend(HandleType parent) noexcept {
    RoutineRecord* r = parent.promise().record;
    h_.promise().parent = parent;
    h_.promise().record = r;
    if (r != nullptr) r->current = h_;
    return h_;
}

// Destroying a component stops its routines, so an owner that is gone has none running.
bool RoutineHandle::IsRunning() const {
    const Component* owner = owner_.Get();
    return owner != nullptr && owner->GetWorld().IsRoutineRunning(id_);
}

void RoutineHandle::Stop() {
    if (Component* owner = owner_.Get()) owner->GetWorld().StopRoutine(id_);
}

namespace {
RoutineRecord& RecordOf(Routine::HandleType h) { return *h.promise().record; }

void BeginWait(Routine::HandleType h, RoutineRecord::Wait kind) {
    RoutineRecord& r = RecordOf(h);
    r.current = h;
    r.wait = kind;
    r.setFrame = r.world->GetTime().frameCount;
    r.until = nullptr;
}
}  // namespace

void Seconds::await_suspend(Routine::HandleType h) const {
    BeginWait(h, RoutineRecord::Wait::Seconds);
    RoutineRecord& r = RecordOf(h);
    // At time 10.0, Seconds(0.75f) is due at 10.75; a negative value counts as 0.
    r.resumeAt = r.world->GetTime().time + static_cast<double>(seconds > 0.0f ? seconds : 0.0f);
}

void NextFrame::await_suspend(Routine::HandleType h) const {
    BeginWait(h, RoutineRecord::Wait::Frames);
    RoutineRecord& r = RecordOf(h);
    r.resumeFrame = r.setFrame + 1;
}

void Frames::await_suspend(Routine::HandleType h) const {
    BeginWait(h, RoutineRecord::Wait::Frames);
    RoutineRecord& r = RecordOf(h);
    r.resumeFrame = r.setFrame + count;
}

void EndOfFrame::await_suspend(Routine::HandleType h) const { BeginWait(h, RoutineRecord::Wait::EndOfFrame); }

void Until::await_suspend(Routine::HandleType h) {
    BeginWait(h, RoutineRecord::Wait::Until);
    // Must follow BeginWait, which clears until.
    RecordOf(h).until = std::move(condition);
}

}  // namespace platform
