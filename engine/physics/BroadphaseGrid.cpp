#include "engine/physics/BroadphaseGrid.h"

#include <algorithm>

namespace eng {

namespace {

constexpr int kCoordBits = 21;
constexpr int kCoordLimit = 1 << (kCoordBits - 1);

int CellCoord(float v, float inverseCell) {
    float c = v * inverseCell;
    if (!(c > -kCoordLimit)) return -kCoordLimit;  // also catches NaN
    if (c > kCoordLimit - 1) return kCoordLimit - 1;
    // floor without the library call: this runs six times per collider per step
    int i = static_cast<int>(c);
    return i - (c < static_cast<float>(i) ? 1 : 0);
}

}  // namespace

void BroadphaseGrid::SetCellSize(float cellSize) {
    cellSize_ = cellSize > 0 ? cellSize : 2.0f;
    inverseCell_ = 1.0f / cellSize_;
}

uint64_t BroadphaseGrid::Key(int x, int y, int z) {
    auto u = [](int c) { return static_cast<uint64_t>(c + kCoordLimit); };
    return (u(x) << (2 * kCoordBits)) | (u(y) << kCoordBits) | u(z);
}

BroadphaseGrid::CellRange BroadphaseGrid::RangeOf(const Aabb& b) const {
    CellRange r;
    for (int i = 0; i < 3; ++i) {
        r.lo[i] = CellCoord(b.min[i], inverseCell_);
        r.hi[i] = CellCoord(b.max[i], inverseCell_);
    }
    return r;
}

void BroadphaseGrid::FindPairs(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted,
                               std::vector<std::pair<int, int>>& pairs) {
    GroupMasks all;
    for (uint64_t& m : all) m = ~uint64_t{0};
    oneGroup_.assign(bounds.size(), 0);
    FindPairs(bounds, wanted, oneGroup_, all, pairs);
}

void BroadphaseGrid::FindPairs(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted,
                               const std::vector<uint8_t>& groups, const GroupMasks& meets,
                               std::vector<std::pair<int, int>>& pairs) {
    pairs.clear();
    entries_.clear();
    large_.clear();
    const int n = static_cast<int>(bounds.size());
    isLarge_.assign(n, 0);
    auto meet = [&meets](int g, int h) { return ((meets[g] >> h) & 1u) != 0; };

    // Items in group order: entries of one bucket then come grouped, so a run of a group that
    // does not meet the item at hand is stepped over at once.
    groupStart_.assign(kGroups + 1, 0);
    for (int i = 0; i < n; ++i) ++groupStart_[groups[i] + 1];
    for (int g = 0; g < kGroups; ++g) groupStart_[g + 1] += groupStart_[g];
    byGroup_.resize(n);
    {
        std::vector<uint32_t>& next = runEnd_;  // borrowed as a cursor per group
        next.assign(groupStart_.begin(), groupStart_.end() - 1);
        for (int i = 0; i < n; ++i) byGroup_[next[groups[i]]++] = i;
    }

    for (int i : byGroup_) {
        CellRange r = RangeOf(bounds[i]);
        int64_t cells = 1;
        for (int a = 0; a < 3; ++a) cells *= static_cast<int64_t>(r.hi[a]) - r.lo[a] + 1;
        if (cells > kMaxCellsPerItem) {
            large_.push_back(i);
            isLarge_[i] = 1;
            continue;
        }
        const int g = groups[i];
        for (int x = r.lo[0]; x <= r.hi[0]; ++x)
            for (int y = r.lo[1]; y <= r.hi[1]; ++y)
                for (int z = r.lo[2]; z <= r.hi[2]; ++z) entries_.push_back({Key(x, y, z), i, g});
    }
    // Bucket the entries by a hash of their cell (a counting sort: linear, and stable, so each
    // bucket keeps the group order). Different cells may share a bucket; only entries of the
    // same cell are paired.
    int bits = 4;
    while ((size_t{1} << bits) < entries_.size()) ++bits;
    const size_t bucketCount = size_t{1} << bits;
    auto bucketOf = [bits](uint64_t cell) {
        return static_cast<size_t>((cell * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    };
    // Counts become bucket ends; placing the entries last to first moves each end back to its
    // bucket's start. The extra last slot is the end of the last bucket.
    bucketStart_.assign(bucketCount + 1, 0);
    for (const Entry& e : entries_) ++bucketStart_[bucketOf(e.cell)];
    for (size_t b = 1; b < bucketCount; ++b) bucketStart_[b] += bucketStart_[b - 1];
    bucketStart_[bucketCount] = static_cast<uint32_t>(entries_.size());
    sorted_.resize(entries_.size());
    for (size_t k = entries_.size(); k-- > 0;) sorted_[--bucketStart_[bucketOf(entries_[k].cell)]] = entries_[k];

    runEnd_.resize(sorted_.size());
    for (size_t b = 0; b < bucketCount; ++b) {
        const size_t begin = bucketStart_[b], end = bucketStart_[b + 1];
        for (size_t a = end; a-- > begin;)
            runEnd_[a] = a + 1 < end && sorted_[a + 1].group == sorted_[a].group ? runEnd_[a + 1]
                                                                                 : static_cast<uint32_t>(a + 1);
    }

    for (size_t b = 0; b < bucketCount; ++b) {
        const size_t begin = bucketStart_[b], end = bucketStart_[b + 1];
        for (size_t a = begin; a < end; ++a) {
            const uint64_t cell = sorted_[a].cell;
            const int i = sorted_[a].item;
            const int gi = sorted_[a].group;
            for (size_t c = a + 1; c < end;) {
                if (!meet(gi, sorted_[c].group)) {
                    c = runEnd_[c];
                    continue;
                }
                const size_t here = c++;
                if (sorted_[here].cell != cell) continue;
                const int j = sorted_[here].item;
                if (!wanted[i] && !wanted[j]) continue;
                const Aabb& bi = bounds[i];
                const Aabb& bj = bounds[j];
                if (!bi.Overlaps(bj)) continue;
                // Two boxes share every cell their overlap touches; report the pair only in the
                // cell holding the overlap's lowest corner, so it comes out once.
                uint64_t owner = Key(CellCoord(std::max(bi.min.x, bj.min.x), inverseCell_),
                                     CellCoord(std::max(bi.min.y, bj.min.y), inverseCell_),
                                     CellCoord(std::max(bi.min.z, bj.min.z), inverseCell_));
                if (owner == cell) pairs.emplace_back(std::min(i, j), std::max(i, j));
            }
        }
    }

    // Large items meet only the groups they meet, never the whole list.
    for (int l : large_) {
        const int gl = groups[l];
        for (int g = 0; g < kGroups; ++g) {
            if (!meet(gl, g)) continue;
            for (uint32_t at = groupStart_[g]; at < groupStart_[g + 1]; ++at) {
                const int k = byGroup_[at];
                if (k == l || (isLarge_[k] && k < l)) continue;
                if (!wanted[l] && !wanted[k]) continue;
                if (!bounds[l].Overlaps(bounds[k])) continue;
                pairs.emplace_back(std::min(l, k), std::max(l, k));
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
}

}  // namespace eng
