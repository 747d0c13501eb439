#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Picks a few places of a sorted order without sorting. The elements are packed keys: a
// sort key in the high half, the element's number in the low half, so equal sort keys keep
// the numbers' order. Counting by the high bits narrows each place down to a small bucket,
// which is then searched; the working arrays are kept between calls.
class cl_RankSelector {
public:
    // keys[0..count) in ascending order of their numbers; places ascending, each below count.
    // chosen[k] gets the key that the ascending order puts at places[k].
    void Select(const std::uint64_t* keys, size_t count, const size_t* places, size_t placeCount,
                std::uint64_t* chosen);

private:
    void SelectAt(int depth, const std::uint64_t* keys, size_t count, const size_t* places, size_t placeCount,
                  std::uint64_t* chosen);

    static constexpr unsigned kBucketBits = 11;
    std::vector<std::uint32_t> m_Counts;
    std::vector<std::int8_t> m_SlotOf;
    // Candidates of each searched bucket, per depth of narrowing.
    std::vector<std::vector<std::vector<std::uint64_t>>> m_Candidates;
};
