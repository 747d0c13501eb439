#include "common/cl_RankSelector.h"
#include <algorithm>

namespace {

// Below this many candidates a bucket is searched directly.
const size_t kDirectSearch = 48;
// Places handled in one pass.
const size_t kPlacesAtOnce = 8;
// Each narrowing leaves a range at least 2^10 times smaller, so 32-bit sort keys are down to
// equal ones after four.
const int kMaxDepth = 5;

std::uint32_t High(std::uint64_t key)
{
    return static_cast<std::uint32_t>(key >> 32);
}

} // namespace

void cl_RankSelector::Select(const std::uint64_t* keys, size_t count, const size_t* places, size_t placeCount,
                             std::uint64_t* chosen)
{
    if (count == 0)
        return;
    if (m_Candidates.size() < size_t(kMaxDepth) + 1)
        m_Candidates.resize(kMaxDepth + 1);
    for (size_t k = 0; k < placeCount; k += kPlacesAtOnce)
        SelectAt(0, keys, count, places + k, std::min(kPlacesAtOnce, placeCount - k), chosen + k);
}

void cl_RankSelector::SelectAt(int depth, const std::uint64_t* keys, size_t count, const size_t* places,
                               size_t placeCount, std::uint64_t* chosen)
{
    std::uint32_t low = High(keys[0]), high = low;
    for (size_t i = 1; i < count; ++i) {
        low = std::min(low, High(keys[i]));
        high = std::max(high, High(keys[i]));
    }
    if (low == high) {
        // All sort keys equal: the numbers' order, which the keys are in.
        for (size_t k = 0; k < placeCount; ++k)
            chosen[k] = keys[places[k]];
        return;
    }
    if (count <= kDirectSearch || depth >= kMaxDepth) {
        if (m_Candidates[depth].empty())
            m_Candidates[depth].resize(1);
        std::vector<std::uint64_t>& all = m_Candidates[depth][0];
        all.assign(keys, keys + count);
        std::sort(all.begin(), all.end());
        for (size_t k = 0; k < placeCount; ++k)
            chosen[k] = all[places[k]];
        return;
    }

    // Buckets of equal width over [low, high] by the sort key's high bits.
    const size_t buckets = size_t(1) << kBucketBits;
    unsigned shift = 0;
    while (((high - low) >> shift) >= buckets)
        ++shift;
    m_Counts.assign(buckets, 0);
    for (size_t i = 0; i < count; ++i)
        ++m_Counts[(High(keys[i]) - low) >> shift];

    // The bucket of each place and its place within the bucket.
    m_SlotOf.assign(buckets, -1);
    size_t before = 0, bucket = 0;
    int slots = 0;
    int slotOfPlace[kPlacesAtOnce];
    size_t localPlace[kPlacesAtOnce];
    for (size_t k = 0; k < placeCount; ++k) {
        while (before + m_Counts[bucket] <= places[k])
            before += m_Counts[bucket++];
        if (m_SlotOf[bucket] < 0)
            m_SlotOf[bucket] = static_cast<std::int8_t>(slots++);
        slotOfPlace[k] = m_SlotOf[bucket];
        localPlace[k] = places[k] - before;
    }

    // Each searched bucket's keys, still in the numbers' order.
    std::vector<std::vector<std::uint64_t>>& candidates = m_Candidates[depth];
    if (candidates.size() < size_t(slots))
        candidates.resize(slots);
    for (int s = 0; s < slots; ++s)
        candidates[s].clear();
    for (size_t i = 0; i < count; ++i) {
        const int slot = m_SlotOf[(High(keys[i]) - low) >> shift];
        if (slot >= 0)
            candidates[slot].push_back(keys[i]);
    }

    // Places are ascending, so the places of one bucket follow each other.
    for (size_t k = 0; k < placeCount;) {
        size_t end = k + 1;
        while (end < placeCount && slotOfPlace[end] == slotOfPlace[k])
            ++end;
        const std::vector<std::uint64_t>& inBucket = candidates[slotOfPlace[k]];
        SelectAt(depth + 1, inBucket.data(), inBucket.size(), localPlace + k, end - k, chosen + k);
        k = end;
    }
}
