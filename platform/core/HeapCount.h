#pragma once
// Counts the program's heap allocations (every operator new), so that runs and benchmarks can tell how many a
// steady frame makes. Any program that asks for the count gets the counting operator new with it.

namespace platform {

/// Whether allocations are counted: not in sanitizer builds, whose own allocator must stay in place.
bool HeapCounting();
/// The operator new calls made so far by every thread (0 when not counting).
long long HeapAllocations();

}  // namespace platform
