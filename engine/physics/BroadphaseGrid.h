#pragma once
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/Shapes.h"

namespace eng {

/// Uniform-grid broadphase that keeps its items between steps: an item is filed under the cells
/// its bounds cover and stays there until it is placed again or removed, so items at rest cost
/// nothing, and an item that moves within the cells it covers costs no refiling either.
/// Items are small integer keys chosen by the caller (a slot number).
class BroadphaseGrid {
public:
    /// Cell edge in world units, > 0 (2 suits furniture and people).
    explicit BroadphaseGrid(float cellSize = 2.0f) { SetCellSize(cellSize); }
    /// Refiles every item under the new cells.
    void SetCellSize(float cellSize);
    float CellSize() const { return cellSize_; }

    /// Groups items may be sorted into (physics layers 0..31, and one for everything else).
    static constexpr int kGroups = 33;
    /// Which groups meet: bit h of meets[g] is set when items of groups g and h may pair.
    /// The relation must be symmetric.
    using GroupMasks = uint64_t[kGroups];
    /// Items covering more cells than this go to a list of their own, tested against all others,
    /// so a floor or a long wall costs no more than a linear pass.
    static constexpr int kMaxCellsPerItem = 64;

    /// Files `item` under the cells of `bounds` (refiles it when it was filed already).
    void Place(uint32_t item, const Aabb& bounds, uint8_t group);
    /// Takes `item` out; nothing happens when it is not filed.
    void Remove(uint32_t item);
    bool Contains(uint32_t item) const { return item < items_.size() && items_[item].filed; }
    /// Removes every item (the cells stay allocated for reuse).
    void Clear();

    /// The filed items other than `item` (which must be filed) whose bounds overlap its bounds
    /// and whose group meets its group, once each, appended to `out` in no set order.
    void Near(uint32_t item, const GroupMasks& meets, std::vector<uint32_t>& out);

    /// Every pair (i, j), i < j, of `bounds` that overlap and of which at least one has `wanted`
    /// set, once each, sorted. Files all of them afresh (forgetting what was filed before).
    void FindPairs(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted,
                   std::vector<std::pair<int, int>>& pairs);
    /// As above, but only pairs whose groups meet come out. `groups` has one entry per bounds,
    /// each below kGroups.
    void FindPairs(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted,
                   const std::vector<uint8_t>& groups, const GroupMasks& meets,
                   std::vector<std::pair<int, int>>& pairs);

private:
    struct CellRange {
        int lo[3];
        int hi[3];
        bool operator==(const CellRange&) const = default;
    };
    struct Item {
        Aabb bounds{};
        CellRange range{};
        std::vector<uint32_t> cells;  // indices into cells_, while filed and not large
        uint32_t seen = 0;            // stamp of the last query that met it
        uint32_t largeAt = 0;         // index in large_, while large
        uint8_t group = 0;
        bool filed = false;
        bool large = false;
    };
    CellRange RangeOf(const Aabb& b) const;
    static uint64_t Key(int x, int y, int z);
    void File(uint32_t item);
    void Unfile(Item& it, uint32_t item);

    float cellSize_ = 2.0f;
    float inverseCell_ = 0.5f;
    std::vector<Item> items_;  // by item key
    std::unordered_map<uint64_t, uint32_t> cellIndex_;
    std::vector<std::vector<uint32_t>> cells_;  // the items filed under each cell
    std::vector<uint32_t> large_;
    std::vector<uint32_t> filedList_;  // scratch of SetCellSize
    uint32_t stamp_ = 0;
};

}  // namespace eng
