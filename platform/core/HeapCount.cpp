#include "platform/core/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define SHOOTER_HEAP_COUNT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHOOTER_HEAP_COUNT 0
#endif
#endif
#ifndef SHOOTER_HEAP_COUNT
#define SHOOTER_HEAP_COUNT 1
#endif

namespace {
std::atomic<long long> g_allocations{0};
}

namespace platform {

bool HeapCounting() { return SHOOTER_HEAP_COUNT != 0; }
long long HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace platform

#if SHOOTER_HEAP_COUNT
// The replaceable forms; the nothrow forms of the standard library call these. Over-aligned allocations keep
// the library's own functions (nothing here asks for them).
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
