#pragma once
// Heap allocations of a benchmark's frames, counted by the platform's counting operator new.

#include "platform/core/HeapCount.h"

namespace bench {
inline long long AllocationCount() { return platform::HeapAllocations(); }
/// Heap allocations per call of frame() over the given number of calls.
template <class F>
double AllocationsPerFrame(int frames, F&& frame) {
    const long long before = AllocationCount();
    for (int i = 0; i < frames; ++i) frame();
    return static_cast<double>(AllocationCount() - before) / frames;
}
}  // namespace bench
