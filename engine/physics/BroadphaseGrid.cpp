/*
 * Finds overlapping boxes by hashing them into uniform cells, so that a query tests only items
 * sharing a cell plus the few too big to file per cell. Placing an item turns its bounds into a
 * cell range and records the item in each cell and the cells in the item, which lets removal undo
 * it without a search of the grid. Queries read those lists and mark visited items with a shared
 * stamp, so they change state even though they only report. The batch pair search clears the grid,
 * places everything, then queries item by item.
 */
#include "engine/physics/BroadphaseGrid.h"

#include <algorithm>

namespace eng {

namespace {

// Three coordinates of 21 bits take 63 bits, so a whole cell position fits in one 64-bit key.
constexpr int kCoordBits = 21;
constexpr int kCoordLimit = 1 << (kCoordBits - 1);

// Coordinates are clamped to -1048576..1048575 before the cast, as converting an out-of-range
// float to int is undefined; everything beyond shares the border cells.
int CellCoord(float v, float inverseCell) {
    float c = v * inverseCell;
    if (!(c > -kCoordLimit)) return -kCoordLimit;  // also catches NaN
    if (c > kCoordLimit - 1) return kCoordLimit - 1;
    // floor without the library call: this runs six times per placement
    int i = static_cast<int>(c);
    // The cast truncates toward zero, so -0.25 gives 0 and, being below it, is corrected to -1.
    return i - (c < static_cast<float>(i) ? 1 : 0);
}

}  // namespace

void BroadphaseGrid::SetCellSize(float cellSize) {
    const float next = cellSize > 0 ? cellSize : 2.0f;
    if (next == cellSize_) return;
    cellSize_ = next;
    inverseCell_ = 1.0f / cellSize_;
    // Listed first because Unfile clears the filed flag, and unfiled before the cells go because
    // it indexes into cells_.
    filedList_.clear();
    for (uint32_t i = 0; i < items_.size(); ++i)
        if (items_[i].filed) filedList_.push_back(i);
    for (uint32_t i : filedList_) Unfile(items_[i], i);
    cellIndex_.clear();
    cells_.clear();
    for (uint32_t i : filedList_) File(i);
}

uint64_t BroadphaseGrid::Key(int x, int y, int z) {
    // The offset makes each coordinate non-negative, so no sign bits spill into its neighbours'
    // fields.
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

void BroadphaseGrid::File(uint32_t item) {
    Item& it = items_[item];
    it.filed = true;
    it.range = RangeOf(it.bounds);
    int64_t count = 1;
    for (int a = 0; a < 3; ++a) count *= static_cast<int64_t>(it.range.hi[a]) - it.range.lo[a] + 1;
    // With cells of 2, a box from 0 to 7.9 on each axis covers 4 * 4 * 4 = 64 cells and is still
    // filed per cell; 5 * 4 * 4 = 80 makes it large.
    it.large = count > kMaxCellsPerItem;
    it.cells.clear();
    if (it.large) {
        it.largeAt = static_cast<uint32_t>(large_.size());
        large_.push_back(item);
        return;
    }
    for (int x = it.range.lo[0]; x <= it.range.hi[0]; ++x)
        for (int y = it.range.lo[1]; y <= it.range.hi[1]; ++y)
            for (int z = it.range.lo[2]; z <= it.range.hi[2]; ++z) {
                // The size is read before the append, so a fresh key maps to the slot about to be
                // added.
                auto [at, fresh] = cellIndex_.try_emplace(Key(x, y, z), static_cast<uint32_t>(cells_.size()));
                if (fresh) cells_.emplace_back();
                cells_[at->second].push_back(item);
                it.cells.push_back(at->second);
            }
}

void BroadphaseGrid::Unfile(Item& it, uint32_t item) {
    if (!it.filed) return;
    it.filed = false;
    if (it.large) {
        // Swap with the last entry; the moved item's largeAt must follow, or its own removal would
        // hit the wrong slot.
        const uint32_t moved = large_.back();
        large_[it.largeAt] = moved;
        items_[moved].largeAt = it.largeAt;
        large_.pop_back();
        it.large = false;
        return;
    }
    // Order inside a cell does not matter: results are sorted or deduplicated by the caller.
    for (uint32_t c : it.cells) {
        auto& list = cells_[c];
        auto at = std::find(list.begin(), list.end(), item);
        if (at != list.end()) {
            *at = list.back();
            list.pop_back();
        }
    }
    it.cells.clear();
}

void BroadphaseGrid::Place(uint32_t item, const Aabb& bounds, uint8_t group) {
    if (item >= items_.size()) items_.resize(item + 1);
    Item& it = items_[item];
    it.bounds = bounds;
    it.group = group;
    // Still under the same cells: the kept bounds are all that changes.
    if (it.filed && RangeOf(bounds) == it.range) return;
    Unfile(it, item);
    File(item);
}

void BroadphaseGrid::Remove(uint32_t item) {
    if (item < items_.size()) Unfile(items_[item], item);
}

void BroadphaseGrid::Clear() {
    for (uint32_t i = 0; i < items_.size(); ++i) {
        items_[i].filed = false;
        items_[i].large = false;
        items_[i].cells.clear();
    }
    // Emptied lists keep their positions, so the indices held in cellIndex_ stay valid.
    for (auto& c : cells_) c.clear();
    large_.clear();
}

void BroadphaseGrid::Near(uint32_t item, const GroupMasks& meets, std::vector<uint32_t>& out) {
    Item& self = items_[item];
    // Zero is skipped because it is what a new item's seen holds, which would make it look already
    // visited.
    if (++stamp_ == 0) {  // wrapped: forget the old stamps
        for (Item& it : items_) it.seen = 0;
        stamp_ = 1;
    }
    self.seen = stamp_;
    const uint64_t mask = meets[self.group];
    auto consider = [&](uint32_t j) {
        Item& other = items_[j];
        if (other.seen == stamp_) return;
        // Stamped before the test, so a rejected item is not tested again from another shared
        // cell.
        other.seen = stamp_;
        if (((mask >> other.group) & 1u) && self.bounds.Overlaps(other.bounds)) out.push_back(j);
    };
    if (self.large) {
        for (uint32_t j = 0; j < items_.size(); ++j)
            if (items_[j].filed) consider(j);
        return;
    }
    for (uint32_t c : self.cells)
        for (uint32_t j : cells_[c]) consider(j);
    for (uint32_t j : large_) consider(j);
}

void BroadphaseGrid::FindPairs(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted,
                               std::vector<std::pair<int, int>>& pairs) {
    GroupMasks all;
    for (uint64_t& m : all) m = ~uint64_t{0};
    std::vector<uint8_t> oneGroup(bounds.size(), 0);
    FindPairs(bounds, wanted, oneGroup, all, pairs);
}

void BroadphaseGrid::FindPairs(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted,
                               const std::vector<uint8_t>& groups, const GroupMasks& meets,
                               std::vector<std::pair<int, int>>& pairs) {
    pairs.clear();
    Clear();
    const uint32_t n = static_cast<uint32_t>(bounds.size());
    for (uint32_t i = 0; i < n; ++i) Place(i, bounds[i], groups[i]);
    std::vector<uint32_t> near;
    for (uint32_t i = 0; i < n; ++i) {
        near.clear();
        Near(i, meets, near);
        // Near reports an overlap from both sides; keeping j > i leaves one of them.
        for (uint32_t j : near)
            if (j > i && j < n && (wanted[i] || wanted[j])) pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
    }
    std::sort(pairs.begin(), pairs.end());
}

}  // namespace eng
