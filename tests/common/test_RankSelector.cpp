/*
 * Checks rank selection against a full sort. Sort keys from a table of cases are packed with their
 * positions, one copy of the packed keys goes through std::sort, and the selector is asked for the
 * keys at chosen places in that order. The two must agree at each place. The same selector object
 * serves the whole table, so the order of the cases also tests what it keeps from one call to the
 * next.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include "common/cl_RankSelector.h"

namespace {

// Packed keys of the given sort keys, numbered in order.
std::vector<std::uint64_t> Pack(const std::vector<std::uint32_t>& sortKeys)
{
    // The sort key fills the high 32 bits and the index the low ones: sort key 5 at index 2
    // becomes 0x0000000500000002. Equal sort keys therefore order by index and no two packed keys
    // are equal, which gives each place exactly one right answer, even in the "all equal" case.
    std::vector<std::uint64_t> keys;
    for (size_t i = 0; i < sortKeys.size(); ++i)
        keys.push_back((std::uint64_t(sortKeys[i]) << 32) | i);
    return keys;
}

TEST(RankSelector, FindsWhatAFullSortPutsAtThePlaces)
{
    // The seed is fixed, so a failure can be repeated. The cases draw from this one engine in
    // turn, so adding or reordering cases changes the numbers of the later ones.
    std::mt19937 engine(7);
    const auto uniform = [&](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(engine);
    };
    struct Case {
        const char* name;
        size_t count;
        std::function<std::uint32_t(size_t)> sortKey;
    };
    const Case cases[] = {
        {"one", 1, [](size_t) { return 5u; }},
        {"two", 2, [](size_t i) { return i == 0 ? 9u : 3u; }},
        {"below the direct search", 47, [&](size_t) { return uniform(0, 1000); }},
        {"just above it", 49, [&](size_t) { return uniform(0, 1000); }},
        {"whole range", 5000, [&](size_t) { return uniform(0, 0xffffffffu); }},
        {"narrow range", 5000, [&](size_t) { return uniform(0x3f800000u, 0x3f800400u); }},
        {"few values", 5000, [&](size_t) { return uniform(0, 3) * 1000u; }},
        {"all equal", 5000, [](size_t) { return 77u; }},
        {"one far above the rest", 5000, [](size_t i) { return i == 1234 ? 0xfffffff0u : 100u; }},
        {"one far below the rest", 5000, [](size_t i) { return i == 4321 ? 0u : 0x80000000u; }},
        {"clusters far apart", 5000,
         [&](size_t i) { return i % 3 == 0 ? uniform(10, 20) : i % 3 == 1 ? uniform(1u << 20, (1u << 20) + 50)
                                                                           : uniform(0xf0000000u, 0xf0000007u); }},
        {"descending", 5000, [](size_t i) { return std::uint32_t(5000 - i); }},
    };
    cl_RankSelector selector; // one selector for all: its kept arrays must not leak between calls
    for (const Case& c : cases) {
        std::vector<std::uint32_t> sortKeys;
        for (size_t i = 0; i < c.count; ++i)
            sortKeys.push_back(c.sortKey(i));
        const std::vector<std::uint64_t> keys = Pack(sortKeys);
        std::vector<std::uint64_t> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        // The five quarter places, and every tenth place (more than one pass takes at once).
        std::vector<size_t> quarters, tenths;
        // For 5000 keys these are the places 0, 1249, 2499, 3749 and 4999. For two keys they are
        // 0, 0, 0, 0 and 1, so repeated places are tested too.
        for (size_t k = 0; k < 5; ++k)
            quarters.push_back(k * (c.count - 1) / 4);
        // The step must be at least 1, since count / 10 is 0 for the smallest cases and the loop
        // would not end. 47 keys give step 4 and twelve places, 5000 keys give step 500 and ten.
        for (size_t k = 0; k < c.count; k += std::max<size_t>(1, c.count / 10))
            tenths.push_back(k);
        for (const std::vector<size_t>& places : {quarters, tenths}) {
            std::vector<std::uint64_t> chosen(places.size());
            selector.Select(keys.data(), keys.size(), places.data(), places.size(), chosen.data());
            for (size_t k = 0; k < places.size(); ++k) {
                EXPECT_EQ(chosen[k], sorted[places[k]]) << c.name << ", place " << places[k];
            }
        }
    }
}

} // namespace
