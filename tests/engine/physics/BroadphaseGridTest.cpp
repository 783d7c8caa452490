/*
 * Compares the grid's answers with a plain test of every pair of boxes. Random boxes come from
 * fixed seeds, so a failure repeats on each run. One set of tests hands FindPairs whole lists of
 * boxes, with and without groups; the last keeps items in the grid through Place and Remove and
 * asks for the neighbours of each with Near. Cases with random boxes also require that some
 * overlap exists, since two empty lists would agree and prove nothing.
 */
#include "engine/physics/BroadphaseGrid.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace eng {
namespace {

// A pair counts when at least one of its boxes is wanted. Pairs come out with i < j, sorted by i
// and then j. The tests compare whole vectors, so the grid must deliver the same order and no pair
// twice, even when two boxes share several cells.
std::vector<std::pair<int, int>> BruteForce(const std::vector<Aabb>& bounds, const std::vector<uint8_t>& wanted) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < static_cast<int>(bounds.size()); ++i)
        for (int j = i + 1; j < static_cast<int>(bounds.size()); ++j)
            if ((wanted[i] || wanted[j]) && bounds[i].Overlaps(bounds[j])) out.emplace_back(i, j);
    return out;
}

struct GridCase {
    const char* name;
    float cellSize;
    int count;
    float area;      // half width of the region the boxes are spread over
    float maxSize;   // largest edge of an ordinary box
    int largeEvery;  // every n-th box spans a large part of the region (0: none)
};

TEST(BroadphaseGridTest, FindsExactlyTheOverlappingPairsOnce) {
    const std::vector<GridCase> cases = {
        {"sparse small boxes", 2.0f, 300, 40, 1.5f, 0},
        {"dense boxes larger than a cell", 0.5f, 200, 5, 3.0f, 0},
        {"floors and walls among furniture", 2.0f, 400, 30, 2.0f, 40},
        {"boxes across the origin and far out", 1.0f, 200, 3000, 900.0f, 0},
    };
    for (const auto& c : cases) {
        // A new generator for each case keeps its boxes the same when other cases are added or
        // changed.
        Random random(11);
        auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.Value(); };
        std::vector<Aabb> bounds;
        std::vector<uint8_t> wanted;
        for (int i = 0; i < c.count; ++i) {
            Vec3 centre{uniform(-c.area, c.area), uniform(-2, 2), uniform(-c.area, c.area)};
            // Testing largeEvery first avoids a remainder by zero. With 400 boxes and every 40th
            // large, ten boxes may have edges of up to 30 m.
            float limit = c.largeEvery && i % c.largeEvery == 0 ? c.area : c.maxSize;
            Vec3 half{uniform(0.05f, limit) * 0.5f, uniform(0.05f, 2.0f) * 0.5f, uniform(0.05f, limit) * 0.5f};
            bounds.push_back({centre - half, centre + half});
            wanted.push_back(random.Range(0, 3) == 0 ? 1 : 0);
        }
        BroadphaseGrid grid(c.cellSize);
        std::vector<std::pair<int, int>> pairs;
        grid.FindPairs(bounds, wanted, pairs);
        auto expected = BruteForce(bounds, wanted);
        EXPECT_FALSE(expected.empty()) << c.name << ": the case tests nothing";
        EXPECT_EQ(pairs, expected) << c.name;
    }
}

// Layers that never meet (the notes of a money pile) pair with nothing, piled in one cell or
// spread out; the other pairs come out exactly as without groups.
TEST(BroadphaseGridTest, GroupsThatNeverMeetMakeNoPairs) {
    struct GroupCase {
        const char* name;
        int count;
        float area;
        int groupCount;
        int largeEvery;
    };
    const std::vector<GroupCase> cases = {
        {"a pile of notes in one cell", 400, 0.5f, 3, 0},
        {"furniture on many layers", 300, 20, 8, 0},
        {"floors among layers", 300, 15, 5, 30},
        {"the group of any other layer", 200, 6, BroadphaseGrid::kGroups, 0},
    };
    for (const auto& c : cases) {
        Random random(5);
        auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.Value(); };
        BroadphaseGrid::GroupMasks meets{};
        // Each pair of groups is decided once and written to both masks, so the relation is the
        // same from either side. In the last round h can only equal g, so the second condition
        // makes the last group always meet itself.
        for (int g = 0; g < BroadphaseGrid::kGroups; ++g)
            for (int h = g; h < BroadphaseGrid::kGroups; ++h)
                if (random.Range(0, 2) == 0 || g == BroadphaseGrid::kGroups - 1) {
                    meets[g] |= uint64_t{1} << h;
                    meets[h] |= uint64_t{1} << g;
                }
        // Clears bit 0 of mask 0 and nothing else, so the notes may still meet other groups.
        meets[0] &= ~uint64_t{1};  // group 0 (the notes) never meets itself
        std::vector<Aabb> bounds;
        std::vector<uint8_t> wanted, groups;
        for (int i = 0; i < c.count; ++i) {
            Vec3 centre{uniform(-c.area, c.area), uniform(-0.5f, 0.5f), uniform(-c.area, c.area)};
            float limit = c.largeEvery && i % c.largeEvery == 0 ? 2 * c.area : 1.0f;
            // Heights are fixed at 0.6 m while centres lie up to 1 m apart in y, so boxes can
            // share a cell and still pass over each other.
            Vec3 half{uniform(0.05f, limit) * 0.5f, 0.3f, uniform(0.05f, limit) * 0.5f};
            bounds.push_back({centre - half, centre + half});
            wanted.push_back(random.Range(0, 2) == 0 ? 1 : 0);
            // Every even item is a note, and odd ones may draw group 0 as well, so at least half
            // of the boxes can never pair among themselves.
            groups.push_back(static_cast<uint8_t>(i % 2 == 0 ? 0 : random.Range(0, c.groupCount)));
        }
        BroadphaseGrid grid(2.0f);
        std::vector<std::pair<int, int>> pairs;
        grid.FindPairs(bounds, wanted, groups, meets, pairs);
        // Filtering keeps the brute force order, so the grouped result has to be sorted in the
        // same way.
        std::vector<std::pair<int, int>> expected;
        for (auto [i, j] : BruteForce(bounds, wanted))
            if ((meets[groups[i]] >> groups[j]) & 1u) expected.emplace_back(i, j);
        EXPECT_FALSE(expected.empty()) << c.name << ": the case tests nothing";
        EXPECT_EQ(pairs, expected) << c.name;
    }
}

TEST(BroadphaseGridTest, ReusedGridForgetsTheLastCall) {
    BroadphaseGrid grid(1.0f);
    std::vector<std::pair<int, int>> pairs;
    // The boxes share the space from 0.5 to 1 on each axis. Just the first is wanted, which is
    // enough for the pair.
    grid.FindPairs({{{0, 0, 0}, {1, 1, 1}}, {{0.5f, 0.5f, 0.5f}, {2, 2, 2}}}, {1, 0}, pairs);
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 1}}));
    // The pairs vector still holds {0, 1} from the call before, so FindPairs has to clear it
    // itself. Both boxes are wanted now, but they are 4 m apart on each axis.
    grid.FindPairs({{{0, 0, 0}, {1, 1, 1}}, {{5, 5, 5}, {6, 6, 6}}}, {1, 1}, pairs);
    EXPECT_TRUE(pairs.empty());
    grid.FindPairs({}, {}, pairs);
    EXPECT_TRUE(pairs.empty());
}

// Items kept between calls: after moves small and large (within their cells and across),
// removals, returns, group changes and a new cell size, each item's neighbours are exactly
// those a fresh look at all of them finds.
TEST(BroadphaseGridTest, KeptItemsAnswerAsAFreshGridWould) {
    Random random(17);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.Value(); };
    BroadphaseGrid::GroupMasks meets{};
    for (int g = 0; g < BroadphaseGrid::kGroups; ++g) meets[g] = ~uint64_t{0};
    // The value 2 is bit 1, group 1 itself; its bits for other groups stay set.
    meets[1] &= ~uint64_t{2};  // group 1 never meets itself
    const int n = 150;
    std::vector<Aabb> bounds(n);
    std::vector<uint8_t> groups(n);
    // Together with bounds and groups this is the test's own record of what the grid should hold;
    // the expected neighbours are worked out from these three alone.
    std::vector<bool> filed(n, false);
    auto randomBox = [&](int i) {
        Vec3 centre{uniform(-15, 15), uniform(-1, 1), uniform(-15, 15)};
        float limit = i % 25 == 0 ? 40.0f : 2.5f;  // a few floors among furniture
        Vec3 half{uniform(0.05f, limit) * 0.5f, uniform(0.05f, 2) * 0.5f, uniform(0.05f, limit) * 0.5f};
        bounds[i] = {centre - half, centre + half};
    };
    BroadphaseGrid grid(2.0f);
    for (int i = 0; i < n; ++i) {
        randomBox(i);
        groups[i] = static_cast<uint8_t>(random.Range(0, 3));
        grid.Place(i, bounds[i], groups[i]);
        filed[i] = true;
    }
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < n; ++i) {
            // Changes also reach items that are out of the grid: a box may move or change group
            // while removed and must come back with its newest values.
            switch (random.Range(0, 8)) {
                case 0: {  // a nudge, mostly within the same cells
                    Vec3 d{uniform(-0.2f, 0.2f), 0, uniform(-0.2f, 0.2f)};
                    bounds[i] = {bounds[i].min + d, bounds[i].max + d};
                    break;
                }
                case 1: randomBox(i); break;
                case 2: filed[i] = false; break;
                case 3: filed[i] = true; break;
                case 4: groups[i] = static_cast<uint8_t>(random.Range(0, 3)); break;
                default: continue;  // at rest
            }
            if (filed[i]) grid.Place(i, bounds[i], groups[i]);
            else grid.Remove(i);
        }
        // The change comes after this round's moves and before its checks, with no item placed
        // again, so the grid must refile what it holds by itself.
        if (round == 6) grid.SetCellSize(1.25f);
        int pairsSeen = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(grid.Contains(i), filed[i]);
            if (!filed[i]) continue;
            std::vector<uint32_t> near;
            grid.Near(i, meets, near);
            // Near may answer in any order, hence the sort. A neighbour reported twice would still
            // be there twice and fail the comparison.
            std::sort(near.begin(), near.end());
            std::vector<uint32_t> want;
            for (int j = 0; j < n; ++j)
                if (j != i && filed[j] && ((meets[groups[i]] >> groups[j]) & 1u) && bounds[i].Overlaps(bounds[j]))
                    want.push_back(static_cast<uint32_t>(j));
            EXPECT_EQ(near, want) << "round " << round << ", item " << i;
            pairsSeen += static_cast<int>(want.size());
        }
        EXPECT_GT(pairsSeen, 0) << "round " << round << " tests nothing";
    }
}

}  // namespace
}  // namespace eng
