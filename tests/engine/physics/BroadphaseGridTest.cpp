#include "engine/physics/BroadphaseGrid.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace eng {
namespace {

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
        Random random(11);
        auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.Value(); };
        std::vector<Aabb> bounds;
        std::vector<uint8_t> wanted;
        for (int i = 0; i < c.count; ++i) {
            Vec3 centre{uniform(-c.area, c.area), uniform(-2, 2), uniform(-c.area, c.area)};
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
        for (int g = 0; g < BroadphaseGrid::kGroups; ++g)
            for (int h = g; h < BroadphaseGrid::kGroups; ++h)
                if (random.Range(0, 2) == 0 || g == BroadphaseGrid::kGroups - 1) {
                    meets[g] |= uint64_t{1} << h;
                    meets[h] |= uint64_t{1} << g;
                }
        meets[0] &= ~uint64_t{1};  // group 0 (the notes) never meets itself
        std::vector<Aabb> bounds;
        std::vector<uint8_t> wanted, groups;
        for (int i = 0; i < c.count; ++i) {
            Vec3 centre{uniform(-c.area, c.area), uniform(-0.5f, 0.5f), uniform(-c.area, c.area)};
            float limit = c.largeEvery && i % c.largeEvery == 0 ? 2 * c.area : 1.0f;
            Vec3 half{uniform(0.05f, limit) * 0.5f, 0.3f, uniform(0.05f, limit) * 0.5f};
            bounds.push_back({centre - half, centre + half});
            wanted.push_back(random.Range(0, 2) == 0 ? 1 : 0);
            groups.push_back(static_cast<uint8_t>(i % 2 == 0 ? 0 : random.Range(0, c.groupCount)));
        }
        BroadphaseGrid grid(2.0f);
        std::vector<std::pair<int, int>> pairs;
        grid.FindPairs(bounds, wanted, groups, meets, pairs);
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
    grid.FindPairs({{{0, 0, 0}, {1, 1, 1}}, {{0.5f, 0.5f, 0.5f}, {2, 2, 2}}}, {1, 0}, pairs);
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 1}}));
    grid.FindPairs({{{0, 0, 0}, {1, 1, 1}}, {{5, 5, 5}, {6, 6, 6}}}, {1, 1}, pairs);
    EXPECT_TRUE(pairs.empty());
    grid.FindPairs({}, {}, pairs);
    EXPECT_TRUE(pairs.empty());
}

}  // namespace
}  // namespace eng
