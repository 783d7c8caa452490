// The baked mesh file: what a load reads must be the mesh a bake makes, and a file that does not
// hold (other markup or settings, damaged, crafted) is baked over, never trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include <DetourNavMesh.h>

#include "NavTestScenes.h"
#include "engine/core/Log.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavBakeFile.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorld.h"
#include "engine/scene/SceneInfo.h"
#include "tests/support/TempPath.h"

using namespace eng;
using namespace navtest;

namespace {

using Json = nlohmann::json;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncates, so a short damaged file keeps no tail of the longer one written before it. The stream
// is a temporary: it is closed at the end of the statement, so the bytes are out before a scene
// loads them.
void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// With no slash in the path, rfind gives npos and npos + 1 wraps to 0, so the whole string comes
// back. The bakedMesh setting takes a bare file name, which is why the folder is cut off.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The wall scene with a second, turned obstacle, as if loaded from `sceneFile`.
void BuildScene(Scene& scene, const std::string& sceneFile, const Json& navigation) {
    // Leaves NavWorld to the caller: tests change the markup after this call and ask for
    // System<NavWorld>() only then, so that the change is part of what is loaded or baked.
    BuildWallScene(scene);
    AddObstacle(scene, {{-5, 0.5f, 5}, {2, 1, 1}, {0, 30, 0}}, "Crate");
    scene.Data<SceneInfo>().file = sceneFile;
    SetNavigationSettings(scene, navigation);
}

// Walks across the wall, round the crate and to points off the floor.
const Vec3 kQueries[][2] = {{{-5, 0, 0}, {5, 0, 0}},  {{-8, 0, 8}, {-2, 0, 2}}, {{9, 0, -9}, {-9, 0, 9}},
                            {{-5, 0, 5}, {5, 0, -5}}, {{0, 0, 9}, {30, 0, 0}}};

// The same mesh seen through the game's queries: the same polygons, the same paths.
void ExpectSameMesh(NavWorld& a, NavWorld& b) {
    // Compared with no tolerance, since both meshes should hold the same floats. The last query
    // ends at x = 30, off the floor, so the two must also agree on how they answer a goal they
    // cannot reach.
    EXPECT_EQ(a.Stats().tiles, b.Stats().tiles);
    EXPECT_EQ(a.Stats().polygons, b.Stats().polygons);
    for (const auto& q : kQueries) {
        EXPECT_EQ(a.FindPath(q[0], q[1]), b.FindPath(q[0], q[1]));
        EXPECT_EQ(a.SamplePosition(q[0]), b.SamplePosition(q[0]));
    }
}

// Collects the debug log while alive.
class LogCapture {
public:
    // Declare it before the scenes whose messages are wanted: locals die in reverse order, so the
    // scenes are gone before the sink is taken away.
    LogCapture() : file_(std::tmpfile()) { Log::SetSink(file_); }
    ~LogCapture() {
        // Detached before the file is closed, or the next message would be written to a closed
        // stream.
        Log::SetSink(nullptr);
        std::fclose(file_);
    }
    // Can be called while logging goes on. The flush and rewind allow the switch from writing to
    // reading, and reading up to the end of the file allows the switch back. A log of 1300 bytes
    // comes in as 512, 512 and 276, then a read of 0 ends the loop.
    std::string Text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) text.append(buf, n);
        return text;
    }

private:
    std::FILE* file_;
};

// Where things lie in a file of the wall scene: the file's header, then per tile 12 bytes and
// Detour's tile data.
constexpr size_t kFileHeader = 40;
// The checksum lies in the header while Reseal sums from byte 40 on, so writing the sum does not
// change what it covers.
constexpr size_t kChecksumAt = 32;

// Offsets count from the start of the file, so they hold for a copy of it as well. The header is a
// copy too: damage worked out from it starts from the good values, whatever has been written to
// the file since.
struct TileAt {
    size_t entry;  // the tile's x, z and size
    size_t data;   // Detour's tile data
    dtMeshHeader header;
};

// Steps from entry to entry by the size stored 8 bytes into each. A first tile of 1000 bytes has
// its entry at 40 and its data at 52, and the next entry is at 1052. The sizes are taken as read,
// so pass a file straight from the bake, not a damaged one.
std::vector<TileAt> Tiles(const std::string& file) {
    std::vector<TileAt> tiles;
    for (size_t at = kFileHeader; at + 12 <= file.size();) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 8, 4);
        TileAt t{at, at + 12, {}};
        // Copied out rather than cast, since a place inside a string need not be aligned for the
        // struct.
        std::memcpy(&t.header, file.data() + t.data, sizeof t.header);
        tiles.push_back(t);
        at += 12 + size;
    }
    return tiles;
}

// Rounds up to a multiple of four, as Detour pads each section of a tile: 5 becomes 8 and 8 stays
// 8.
size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }
// This and the next functions follow Detour's order within a tile: header, vertices, polygons,
// links, detail meshes, detail vertices, detail triangles, search tree. Each builds on the one
// before, so a wrong size in one shifts those after it. A vertex is three floats, 12 bytes.
size_t VertsAt(const TileAt& t) { return t.data + Align4(sizeof(dtMeshHeader)); }
size_t PolysAt(const TileAt& t) { return VertsAt(t) + Align4(12 * static_cast<size_t>(t.header.vertCount)); }
// The links take up room for maxLinkCount entries in the data, so they have to be stepped over.
size_t DetailsAt(const TileAt& t) {
    return PolysAt(t) + Align4(sizeof(dtPoly) * static_cast<size_t>(t.header.polyCount)) +
           Align4(sizeof(dtLink) * static_cast<size_t>(t.header.maxLinkCount));
}
// Detail vertices are 12 bytes each. Detail triangles are 4: three corner indices and a byte of
// edge flags.
size_t BvAt(const TileAt& t) {
    return DetailsAt(t) + Align4(sizeof(dtPolyDetail) * static_cast<size_t>(t.header.detailMeshCount)) +
           Align4(12 * static_cast<size_t>(t.header.detailVertCount)) + Align4(4 * static_cast<size_t>(t.header.detailTriCount));
}

template <class T>
void Poke(std::string& file, size_t at, T value) {
    // Writes sizeof(T) bytes, so callers name T where a literal would give another width, as in
    // Poke<uint32_t>(f, 12, 1000). The whole value must lie within the file, since the string does
    // not grow.
    std::memcpy(file.data() + at, &value, sizeof value);
}

// A crafted file passes the checksum: only the checks of its contents stand in its way.
void Reseal(std::string& file) {
    // Must be the last step of a damage, and the file must still hold its 40 header bytes. The sum
    // runs to the present end of the file, so added or cut bytes are counted in.
    NavHash sum;
    sum.Add(file.data() + kFileHeader, file.size() - kFileHeader);
    Poke(file, kChecksumAt, sum.Value());
}

// The damage test relies on these settings giving the wall scene at least four tiles, and its
// second tile a search tree and detail triangles.
const Json kNavigation = {{"tileSize", 64}, {"detailSampleDistance", 0.6}};

// Takes the settings by value: the caller's own stay without the file name, so one set of settings
// serves both the scene that reads and the scene that bakes.
Json WithBakedMesh(Json navigation, const std::string& meshFile) {
    navigation["bakedMesh"] = BaseName(meshFile);
    return navigation;
}

}  // namespace

TEST(NavBakedMesh, ReadMeshIsTheMeshABakeMakes) {
    // Between them the cases cover tile sizes 64, 32 and 0, the layers and monotone partitions,
    // and detail sampling switched off.
    const Json cases[] = {kNavigation,
                          {{"tileSize", 32}, {"partition", "layers"}, {"detailSampleDistance", 0}},
                          {{"tileSize", 0}, {"partition", "monotone"}}};
    for (const Json& navigation : cases) {
        SCOPED_TRACE(navigation.dump());
        const std::string sceneFile = testing_support::TempPath("wall.json");
        const std::string meshFile = testing_support::TempPath("wall.navmesh");
        Scene writer;
        BuildScene(writer, sceneFile, WithBakedMesh(navigation, meshFile));
        std::string error;
        ASSERT_EQ(WriteNavBakedMesh(writer, meshFile, &error), NavBakeWrite::Written) << error;

        // Same markup, same settings: just the first of the two names the file, so a difference
        // between them must come from writing or reading it.
        Scene read, baked;
        BuildScene(read, sceneFile, WithBakedMesh(navigation, meshFile));
        BuildScene(baked, sceneFile, navigation);
        NavWorld& fromFile = read.System<NavWorld>();
        NavWorld& fresh = baked.System<NavWorld>();
        ASSERT_TRUE(fromFile.HasMesh());
        // Without these two checks a refused file would go unnoticed: both sides would be fresh
        // bakes and the comparison would pass.
        EXPECT_TRUE(fromFile.Stats().fromFile);
        EXPECT_FALSE(fresh.Stats().fromFile);
        ExpectSameMesh(fromFile, fresh);

        // Byte for byte, tile by tile, in the same slots (so with the same references).
        NavMeshBuilder builder(fresh.BakeSettings());
        // One builder makes both meshes. The markup has to be added before Load as well as before
        // Build, since a file holds only for the markup and settings it was made from.
        builder.AddScene(baked);
        NavMeshPtr a = builder.Build(nullptr);
        std::string why;
        NavMeshPtr b = builder.Load(Slurp(meshFile), nullptr, &why);
        ASSERT_TRUE(a && b) << why;
        ASSERT_EQ(a->getMaxTiles(), b->getMaxTiles());
        // The getTile(int) that Detour makes public is the const one; on a non-const mesh the call
        // would pick the private overload and not compile.
        const dtNavMesh& ca = *a;
        const dtNavMesh& cb = *b;
        // Walks the empty slots too: there both sizes must be 0, and the bytes are not compared.
        // Detour keeps a tile's links inside its data and fills them in as tiles are added, so
        // equal bytes mean equal connections between tiles as well.
        for (int i = 0; i < ca.getMaxTiles(); ++i) {
            const dtMeshTile* ta = ca.getTile(i);
            const dtMeshTile* tb = cb.getTile(i);
            ASSERT_EQ(ta->dataSize, tb->dataSize) << "slot " << i;
            EXPECT_EQ(ca.getTileRef(ta), cb.getTileRef(tb)) << "slot " << i;
            if (ta->dataSize > 0) {
                EXPECT_EQ(std::memcmp(ta->data, tb->data, static_cast<size_t>(ta->dataSize)), 0) << "slot " << i;
            }
        }
        // The next case uses the same path and expects its own write to answer Written, so it
        // starts with no file there.
        std::remove(meshFile.c_str());
    }
}

TEST(NavBakedMesh, FileIsReadOnlyForTheMarkupAndSettingsItWasMadeFrom) {
    // The change, if there is one, is made to the loading scene and to the freshly baked one
    // alike. The last field says whether the file should still hold afterwards.
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        Json navigation;
        bool read;
    };
    // All cases read the one file written below. The hidden wall must still be read after the
    // moved wall was baked instead, so baking over a file has to leave the file itself alone.
    const Case cases[] = {
        {"nothing changed", nullptr, kNavigation, true},
        // The crowd's settings do not shape the mesh.
        {"crowd settings", nullptr, {{"tileSize", 64}, {"detailSampleDistance", 0.6}, {"crowdRate", 30}, {"maxAgents", 8}}, true},
        {"the wall moved a centimetre", [](Scene& s) { s.FindByPath("Wall")->transform.SetLocalPosition({0.01f, 1, 0}); },
         kNavigation, false},
        {"the wall hidden (hidden markup counts)", [](Scene& s) { s.FindByPath("Wall")->SetActive(false); }, kNavigation, true},
        {"an obstacle more", [](Scene& s) { AddObstacle(s, {{5, 0.5f, 5}, {1, 1, 1}}, "Stool"); }, kNavigation, false},
        {"a walkable more", [](Scene& s) { AddWalkable(s, {{0, 0.3f, 0}, {2, 0.2f, 2}}, "Step"); }, kNavigation, false},
        {"another agent radius", nullptr, {{"tileSize", 64}, {"detailSampleDistance", 0.6}, {"agentRadius", 0.5}}, false},
        {"another tiling", nullptr, {{"tileSize", 32}, {"detailSampleDistance", 0.6}}, false},
        {"another partition", nullptr, {{"tileSize", 64}, {"detailSampleDistance", 0.6}, {"partition", "layers"}}, false},
        {"flat polygons", nullptr, {{"tileSize", 64}, {"detailSampleDistance", 0}}, false},
    };
    const std::string sceneFile = testing_support::TempPath("wall.json");
    const std::string meshFile = testing_support::TempPath("wall.navmesh");
    Scene writer;
    BuildScene(writer, sceneFile, WithBakedMesh(kNavigation, meshFile));
    std::string error;
    ASSERT_EQ(WriteNavBakedMesh(writer, meshFile, &error), NavBakeWrite::Written) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Scene loaded, baked;
        BuildScene(loaded, sceneFile, WithBakedMesh(c.navigation, meshFile));
        BuildScene(baked, sceneFile, c.navigation);
        // Made before either scene is asked for its NavWorld, so that the load sees the changed
        // markup.
        if (c.change) {
            c.change(loaded);
            c.change(baked);
        }
        NavWorld& nav = loaded.System<NavWorld>();
        ASSERT_TRUE(nav.HasMesh());
        EXPECT_EQ(nav.Stats().fromFile, c.read);
        // A refusal must be logged with the path and the reason. Where the file holds, nothing is
        // asked of the log.
        if (!c.read) {
            EXPECT_NE(log.Text().find(meshFile + ": made from other markup or bake settings; baked instead"),
                      std::string::npos)
                << log.Text();
        }
        ExpectSameMesh(nav, baked.System<NavWorld>());
    }
    // Markup added in play and rebuilt: the file no longer holds, the new markup is baked.
    Scene scene;
    BuildScene(scene, sceneFile, WithBakedMesh(kNavigation, meshFile));
    NavWorld& nav = scene.System<NavWorld>();
    ASSERT_TRUE(nav.HasMesh());
    EXPECT_TRUE(nav.Stats().fromFile);
    AddObstacle(scene, {{5, 0.5f, -5}, {3, 1, 3}}, "Crate2");
    nav.Rebuild();
    EXPECT_FALSE(nav.Stats().fromFile);
    // The crate is 3 wide, so from its centre the nearest floor is at least 1.5 away, well beyond
    // the 0.3 searched.
    EXPECT_FALSE(nav.SamplePosition({5, 0, -5}, 0.3f).has_value()) << "the new crate is cut out";
    std::remove(meshFile.c_str());
}

TEST(NavBakedMesh, DamagedOrCraftedFileIsBakedOver) {
    const std::string sceneFile = testing_support::TempPath("wall.json");
    const std::string meshFile = testing_support::TempPath("wall.navmesh");
    Scene writer;
    BuildScene(writer, sceneFile, WithBakedMesh(kNavigation, meshFile));
    std::string error;
    ASSERT_EQ(WriteNavBakedMesh(writer, meshFile, &error), NavBakeWrite::Written) << error;
    // Kept in memory because the cases overwrite or delete the file on disk; each starts again
    // from this copy.
    const std::string good = Slurp(meshFile);
    const std::vector<TileAt> tiles = Tiles(good);
    ASSERT_GE(tiles.size(), 4u);
    // The second tile has a neighbour before and after it in the file, which the swap below uses.
    // The damages hold a reference to it, so the list of tiles has to outlive them.
    const TileAt& t = tiles[1];
    // The search tree and detail cases write into these sections, so a tile without them would
    // have other bytes overwritten.
    ASSERT_GT(t.header.bvNodeCount, 1);
    ASSERT_GT(t.header.detailTriCount, 0);

    // A null damage means there is no file at all. The last field is a piece of the reason the log
    // must give, so a file refused for some other reason fails the case.
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* says;
    };
    // Up to the flipped vertex bit the checksum is left stale. The cases that touch the header's
    // first bytes still expect a reason of their own, so the header is judged before the checksum
    // is reported. The resealed cases have to get past both.
    const Case cases[] = {
        {"no file", nullptr, "cannot be read"},
        {"empty", [](std::string& f) { f.clear(); }, "not a baked mesh file"},
        {"cut inside its header", [](std::string& f) { f.resize(20); }, "not a baked mesh file"},
        {"another kind of file", [](std::string& f) { f[0] = '{'; }, "not a baked mesh file"},
        {"a later format", [](std::string& f) { f[8] = 9; }, "file format 9"},
        {"another Recast/Detour", [](std::string& f) { f[16] ^= 1; }, "another build of Recast/Detour"},
        {"cut short", [](std::string& f) { f.pop_back(); }, "checksum"},
        {"a byte more", [](std::string& f) { f.push_back(0); }, "checksum"},
        {"a vertex bit flipped", [&](std::string& f) { f[VertsAt(t) + 2] ^= 0x10; }, "checksum"},
        // Crafted, checksum and all: every index Detour follows is checked first.
        {"a byte more, resealed", [](std::string& f) { f.push_back(0); Reseal(f); }, "1 bytes after the last tile"},
        {"cut inside a tile, resealed", [&](std::string& f) { f.resize(tiles.back().data + 40); Reseal(f); }, "ends inside tile"},
        {"more tiles than the grid", [](std::string& f) { Poke<uint32_t>(f, 12, 1000); Reseal(f); }, "more tiles than its grid"},
        {"a tile off the grid", [&](std::string& f) { Poke<int32_t>(f, t.entry, 40); Reseal(f); }, "is out of place"},
        {"two tiles swapped", [&](std::string& f) {
             // Each tile takes its own entry and length along, and the two together are as long as
             // before, so the later tiles stay where they were. Nothing but the order is wrong.
             const std::string first = f.substr(tiles[0].entry, tiles[1].entry - tiles[0].entry);
             const std::string second = f.substr(tiles[1].entry, tiles[2].entry - tiles[1].entry);
             f.replace(tiles[0].entry, first.size() + second.size(), second + first);
             Reseal(f);
         }, "out of place"},
        {"a tile's header moved", [&](std::string& f) { Poke<int>(f, t.data + offsetof(dtMeshHeader, x), t.header.x + 1); Reseal(f); },
         "its header names another place"},
        {"a polygon more than its data", [&](std::string& f) {
             // The counts that go with polyCount are raised too, so they still agree with each
             // other and only the length of the data gives the extra polygon away.
             Poke<int>(f, t.data + offsetof(dtMeshHeader, polyCount), t.header.polyCount + 1);
             Poke<int>(f, t.data + offsetof(dtMeshHeader, detailMeshCount), t.header.detailMeshCount + 1);
             Poke<int>(f, t.data + offsetof(dtMeshHeader, offMeshBase), t.header.offMeshBase + 1);
             Reseal(f);
         }, "bytes, it has"},
        {"no links", [&](std::string& f) { Poke<int>(f, t.data + offsetof(dtMeshHeader, maxLinkCount), 0); Reseal(f); },
         "counts do not fit"},
        {"an off-mesh link", [&](std::string& f) { Poke<int>(f, t.data + offsetof(dtMeshHeader, offMeshConCount), 1); Reseal(f); },
         "counts do not fit"},
        {"a vertex not a number", [&](std::string& f) { Poke<float>(f, VertsAt(t) + 4, NAN); Reseal(f); }, "a vertex lies outside"},
        {"a vertex far off", [&](std::string& f) { Poke<float>(f, VertsAt(t), 1e30f); Reseal(f); }, "a vertex lies outside"},
        {"a tile's bounds far off", [&](std::string& f) {
             Poke<float>(f, t.data + offsetof(dtMeshHeader, bmax), t.header.bmax[0] + 50);
             Reseal(f);
         }, "its bounds lie outside the tile"},
        {"a polygon's vertex past the end", [&](std::string& f) {
             // Valid indices end at vertCount - 1, so this is the first one past the end.
             Poke<unsigned short>(f, PolysAt(t) + offsetof(dtPoly, verts), static_cast<unsigned short>(t.header.vertCount));
             Reseal(f);
         }, "names a vertex it does not have"},
        {"a polygon's neighbour past the end", [&](std::string& f) {
             // Detour stores a neighbour as its index plus one, with 0 for none. The last polygon
             // is therefore polyCount, and polyCount + 1 is the first that does not exist.
             Poke<unsigned short>(f, PolysAt(t) + offsetof(dtPoly, neis), static_cast<unsigned short>(t.header.polyCount + 1));
             Reseal(f);
         }, "a neighbour does not lie across its edge"},
        {"a polygon wound the other way", [&](std::string& f) {
             dtPoly p{};
             std::memcpy(&p, f.data() + PolysAt(t), sizeof p);
             // Turns round just the corners in use; the rest of the array is filler.
             std::reverse(p.verts, p.verts + p.vertCount);
             std::memcpy(f.data() + PolysAt(t), &p, sizeof p);
             Reseal(f);
         }, "is not convex the way the bake winds them"},
        {"a tile's edge linked to the wrong side", [&](std::string& f) {
             // Looks for the first edge that leads into another tile, changes that one and stops.
             for (int i = 0; i < t.header.polyCount; ++i) {
                 const size_t at = PolysAt(t) + sizeof(dtPoly) * static_cast<size_t>(i);
                 dtPoly p{};
                 std::memcpy(&p, f.data() + at, sizeof p);
                 for (int e = 0; e < p.vertCount; ++e) {
                     if (!(p.neis[e] & DT_EXT_LINK)) continue;
                     // The low three bits give the side of the tile, and adding 4 modulo 8 gives
                     // the opposite side: 2 becomes 6, and 6 becomes 2.
                     p.neis[e] = static_cast<unsigned short>(DT_EXT_LINK | ((p.neis[e] + 4) & 7));
                     std::memcpy(f.data() + at, &p, sizeof p);
                     Reseal(f);
                     return;
                 }
             }
             // Reached when no edge was changed; the case would otherwise go on with an undamaged
             // file.
             ADD_FAILURE() << "no polygon of the tile has an edge on the tile's side";
         }, "a neighbour does not lie across its edge"},
        {"a polygon of nine corners", [&](std::string& f) {
             // Detour polygons hold at most six corners, so nine would run past the arrays.
             Poke<unsigned char>(f, PolysAt(t) + offsetof(dtPoly, vertCount), 9);
             Reseal(f);
         }, "is not a ground polygon"},
        {"detail past the end", [&](std::string& f) {
             Poke<unsigned int>(f, DetailsAt(t) + offsetof(dtPolyDetail, triBase), static_cast<unsigned int>(t.header.detailTriCount));
             Reseal(f);
         }, "its detail lies outside the tile"},
        {"detail without an outline", [&](std::string& f) {
             dtPolyDetail pd{};
             std::memcpy(&pd, f.data() + DetailsAt(t), sizeof pd);
             // The detail triangles lie right before the search tree, so their start is found by
             // going back from it by their padded size.
             const size_t tris = BvAt(t) - Align4(4 * static_cast<size_t>(t.header.detailTriCount));
             // The fourth byte of a triangle marks which of its edges are on the polygon's
             // outline. With triBase 0 the third triangle's flags are at byte (0 + 2) * 4 + 3 =
             // 11. Clearing them for all the polygon's triangles leaves it no outline.
             for (unsigned int k = 0; k < pd.triCount; ++k) f[tris + (pd.triBase + k) * 4 + 3] = 0;
             Reseal(f);
         }, "its detail has no outline"},
        {"a search tree leaf past the polygons", [&](std::string& f) {
             // In a leaf, i is a polygon's index, so polyCount is one past the last.
             Poke<int>(f, BvAt(t) + offsetof(dtBVNode, i), t.header.polyCount);
             Reseal(f);
         }, "search tree is broken"},
        {"a search tree skip past the end", [&](std::string& f) {
             // A negative i tells how many nodes to skip when a box is missed. From the first
             // node, bvNodeCount + 1 lands beyond the end of the tree.
             Poke<int>(f, BvAt(t) + offsetof(dtBVNode, i), -(t.header.bvNodeCount + 1));
             Reseal(f);
         }, "search tree is broken"},
    };
    // Baked once for all cases: the damage is to the file, while markup and settings stay the
    // same.
    Scene baked;
    BuildScene(baked, sceneFile, kNavigation);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = good;
        if (c.damage) {
            c.damage(file);
            Spit(meshFile, file);
        } else {
            // The file from the write above, or from an earlier case, would otherwise still be
            // there.
            std::remove(meshFile.c_str());
        }
        LogCapture log;
        Scene scene;
        BuildScene(scene, sceneFile, WithBakedMesh(kNavigation, meshFile));
        NavWorld& nav = scene.System<NavWorld>();
        ASSERT_TRUE(nav.HasMesh());
        EXPECT_FALSE(nav.Stats().fromFile);
        const std::string text = log.Text();
        EXPECT_NE(text.find(meshFile + ": "), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find("; baked instead"), std::string::npos) << text;
        ExpectSameMesh(nav, baked.System<NavWorld>());
    }
    std::remove(meshFile.c_str());
}

// An obstacle with no floor gives nothing to walk on. That must still be written without an error,
// and the world then reports no mesh and answers a path query with an empty path.
TEST(NavBakedMesh, SceneWithNothingWalkableWritesAndReadsAnEmptyMesh) {
    const std::string sceneFile = testing_support::TempPath("empty.json");
    const std::string meshFile = testing_support::TempPath("empty.navmesh");
    Scene writer;
    writer.Data<SceneInfo>().file = sceneFile;
    AddObstacle(writer, {{0, 0.5f, 0}, {1, 1, 1}});
    SetNavigationSettings(writer, {{"bakedMesh", BaseName(meshFile)}});
    std::string error;
    ASSERT_EQ(WriteNavBakedMesh(writer, meshFile, &error), NavBakeWrite::Written) << error;
    EXPECT_FALSE(writer.System<NavWorld>().HasMesh());
    EXPECT_TRUE(writer.System<NavWorld>().FindPath({0, 0, 0}, {1, 0, 1}).empty());
    std::remove(meshFile.c_str());
}
