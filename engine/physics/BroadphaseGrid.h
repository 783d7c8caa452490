#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/Shapes.h"

namespace eng {

/// Uniform-grid broadphase: finds the pairs of boxes whose bounds overlap at a cost that grows
/// with the number of boxes (and the cells they cover), not with its square.
/// Results are sorted and independent of memory layout, so a run is repeatable.
class BroadphaseGrid {
public:
    /// Cell edge in world units, > 0 (2 suits furniture and people).
    explicit BroadphaseGrid(float cellSize = 2.0f) { SetCellSize(cellSize); }
    void SetCellSize(float cellSize);
    float CellSize() const { return cellSize_; }

    /// Every pair (i, j), i < j, of `bounds` that overlap and of which at least one has `wanted`
    /// set, once each, sorted. `wanted` has one entry per bounds. Items covering very many cells
    /// (floors, long walls) are kept aside and tested against all others, so they cost no more
    /// than a linear pass.
    void FindPairs(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted,
                   std::vector<std::pair<int, int>>& pairs);

    /// Groups items may be sorted into (physics layers 0..31, and one for everything else).
    static constexpr int kGroups = 33;
    /// Which groups meet: bit h of meets[g] is set when items of groups g and h may pair.
    /// The relation must be symmetric.
    using GroupMasks = uint64_t[kGroups];
    /// As above, but only pairs whose groups meet come out, and items of groups that never meet
    /// cost nothing against each other: a cell holding a thousand items of one such group plus
    /// one other item costs about as much as two thousand single items, not a million pairs.
    /// `groups` has one entry per bounds, each below kGroups.
    void FindPairs(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted,
                   const std::vector<uint8_t>& groups, const GroupMasks& meets,
                   std::vector<std::pair<int, int>>& pairs);

    /// Items covering more cells than this go to the linear list.
    static constexpr int kMaxCellsPerItem = 64;

private:
    struct Entry {
        uint64_t cell;
        int item;
        int group;
    };
    struct CellRange {
        int lo[3];
        int hi[3];
    };
    CellRange RangeOf(const Aabb& b) const;
    static uint64_t Key(int x, int y, int z);

    float cellSize_ = 2.0f;
    float inverseCell_ = 0.5f;
    std::vector<Entry> entries_;  // in item order
    std::vector<Entry> sorted_;   // grouped by bucket
    std::vector<uint32_t> bucketStart_;
    std::vector<CellRange> ranges_;
    std::vector<int> large_;
    std::vector<uint8_t> isLarge_;
    std::vector<int> byGroup_;          // items ordered by group, then index
    std::vector<uint32_t> groupStart_;  // kGroups + 1 offsets into byGroup_
    std::vector<uint32_t> runEnd_;      // per sorted entry: end of its bucket's run of one group
    std::vector<uint8_t> oneGroup_;
};

}  // namespace eng
