// The heap counter behind the allocations-per-frame figures.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/HeapCount.h"

// Compares the counter before and after: sixteen pushes into reserved room leave it unchanged,
// while make_unique of one int and of an int array adds one each, two in total.
TEST(HeapCount, CountsEveryNewAndNothingElse) {
    if (!platform::HeapCounting()) GTEST_SKIP() << "not counted in sanitizer builds";
    std::vector<int> kept;
    kept.reserve(16);
    long long before = platform::HeapAllocations();
    for (int i = 0; i < 16; ++i) kept.push_back(i);  // within the reserved room
    EXPECT_EQ(platform::HeapAllocations(), before);
    before = platform::HeapAllocations();
    auto one = std::make_unique<int>(1);
    auto many = std::make_unique<int[]>(8);
    EXPECT_EQ(platform::HeapAllocations(), before + 2);
}
