#pragma once
// Counts the program's heap allocations by replacing the global operator new. Include it in exactly one
// source of a benchmark executable; AllocationCount() reads the running total.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> g_allocations{0};
inline long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
/// Heap allocations per call of frame() over the given number of calls.
template <class F>
double AllocationsPerFrame(int frames, F&& frame) {
    const long long before = AllocationCount();
    for (int i = 0; i < frames; ++i) frame();
    return static_cast<double>(AllocationCount() - before) / frames;
}
}  // namespace bench

void* operator new(std::size_t size) {
    bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
