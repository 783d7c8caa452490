#include "engine/physics/BroadphaseGrid.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr int kCoordBits = 21;
constexpr int kCoordLimit = 1 << (kCoordBits - 1);

int CellCoord(float v, float inverseCell) {
    float c = std::floor(v * inverseCell);
    if (!(c > -kCoordLimit)) return -kCoordLimit;  // also catches NaN
    if (c > kCoordLimit - 1) return kCoordLimit - 1;
    return static_cast<int>(c);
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
    pairs.clear();
    entries_.clear();
    large_.clear();
    const int n = static_cast<int>(bounds.size());
    isLarge_.assign(n, 0);

    for (int i = 0; i < n; ++i) {
        CellRange r = RangeOf(bounds[i]);
        int64_t cells = 1;
        for (int a = 0; a < 3; ++a) cells *= static_cast<int64_t>(r.hi[a]) - r.lo[a] + 1;
        if (cells > kMaxCellsPerItem) {
            large_.push_back(i);
            isLarge_[i] = 1;
            continue;
        }
        for (int x = r.lo[0]; x <= r.hi[0]; ++x)
            for (int y = r.lo[1]; y <= r.hi[1]; ++y)
                for (int z = r.lo[2]; z <= r.hi[2]; ++z) entries_.push_back({Key(x, y, z), i});
    }
    std::sort(entries_.begin(), entries_.end());

    for (size_t start = 0; start < entries_.size();) {
        size_t end = start + 1;
        while (end < entries_.size() && entries_[end].cell == entries_[start].cell) ++end;
        const uint64_t cell = entries_[start].cell;
        for (size_t a = start; a < end; ++a) {
            const int i = entries_[a].item;
            for (size_t b = a + 1; b < end; ++b) {
                const int j = entries_[b].item;
                if (!wanted[i] && !wanted[j]) continue;
                const Aabb& bi = bounds[i];
                const Aabb& bj = bounds[j];
                if (!bi.Overlaps(bj)) continue;
                // Two boxes share every cell their overlap touches; report the pair only in the
                // cell holding the overlap's lowest corner, so it comes out once.
                uint64_t owner = Key(CellCoord(std::max(bi.min.x, bj.min.x), inverseCell_),
                                     CellCoord(std::max(bi.min.y, bj.min.y), inverseCell_),
                                     CellCoord(std::max(bi.min.z, bj.min.z), inverseCell_));
                if (owner == cell) pairs.emplace_back(i, j);
            }
        }
        start = end;
    }

    for (int l : large_) {
        for (int k = 0; k < n; ++k) {
            if (k == l || (isLarge_[k] && k < l)) continue;
            if (!wanted[l] && !wanted[k]) continue;
            if (!bounds[l].Overlaps(bounds[k])) continue;
            pairs.emplace_back(std::min(l, k), std::max(l, k));
        }
    }
    std::sort(pairs.begin(), pairs.end());
}

}  // namespace eng
