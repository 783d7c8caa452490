/*
 * Turns a Detour navigation mesh into a string of bytes and back. EncodeNavBake writes a header
 * and then the tiles in slot order. DecodeNavBake tests the header, the checksum and then each
 * tile's place and contents before Detour gets the tile, and returns an empty string on success or
 * the reason it stopped. Two keys tie a file to its origin: one digests the Recast/Detour headers
 * and struct sizes, the other is given by the caller. NavHash makes both the library key and the
 * checksum.
 */
#include "engine/nav/NavBakeFile.h"

#include <bit>
#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#ifndef RESTAURANT_RECAST_HEADERS
#error "RESTAURANT_RECAST_HEADERS (a digest of the Recast/Detour headers) comes from engine/nav/CMakeLists.txt"
#endif

namespace eng {

namespace {

// Layout: magic, format, tile count, library key, input key, payload checksum; then per tile
// its x, z, byte count and Detour's tile data. Integers little-endian.
constexpr char kMagic[8] = {'R', 'N', 'A', 'V', 'B', 'A', 'K', 'E'};
constexpr uint32_t kFormat = 1;
// The fields start at 0, 8, 12, 16, 24 and 32, which makes 40 bytes. EncodeNavBake and
// DecodeNavBake use these offsets as plain numbers, so a new layout has to change both, and
// kFormat with them.
constexpr size_t kHeaderSize = 8 + 4 + 4 + 8 + 8 + 8;
constexpr size_t kEntrySize = 12;

// r must be 1 to 63, because shifting a 64-bit value by 64 is undefined.
uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Overwrites bytes already in the string, for a field whose value is known only after the tiles
// are written.
void SetU64(std::string& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void SetU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}
// The cast through unsigned char keeps a byte of 0x80 or more from spreading its sign over the
// higher bytes. The caller must have checked that the bytes lie inside the string.
uint64_t GetU(const std::string& in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
}

// Detour pads each section of a tile to four bytes: 5 becomes 8, and 8 stays 8.
int64_t Align4(int64_t n) { return (n + 3) & ~int64_t{3}; }

// Coordinates inside a box (NaN is not): far-off values would make Detour's distances overflow.
bool Inside(const float* v, int64_t count, const float* lo, const float* hi) {
    // The comparison is negated as a whole because NaN fails both halves of it, which then counts
    // as outside.
    for (int64_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            if (!(v[i * 3 + k] >= lo[k] && v[i * 3 + k] <= hi[k])) return false;
    return true;
}

// Slack on every bound: Recast rounds to cells, and detail heights may stand a little proud.
constexpr float kSlack = 1.0f;
// The sign of a polygon's area and turns (x, z) as Recast winds them.
constexpr double kWinding = -1.0;

// Strictly convex or with straight runs, wound as Recast winds polygons (clockwise seen from
// above, x right and z up the page), with some area.
bool Convex(const dtPoly& p, const float* verts) {
    double area = 0;
    for (int j = 0; j < p.vertCount; ++j) {
        const float* a = &verts[p.verts[j] * 3];
        const float* b = &verts[p.verts[(j + 1) % p.vertCount] * 3];
        const float* c = &verts[p.verts[(j + 2) % p.vertCount] * 3];
        // The cross product of a to b and a to c. For corners (0,0), (0,1), (1,1) in x and z it is
        // 0 * 1 - 1 * 1 = -1, which kWinding turns into 1, so the turn passes. A straight run
        // gives 0 and passes too.
        const double turn = (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[2]) - a[2]) -
                            (static_cast<double>(c[0]) - a[0]) * (static_cast<double>(b[2]) - a[2]);
        if (turn * kWinding < 0) return false;
        area += static_cast<double>(a[0]) * b[2] - static_cast<double>(b[0]) * a[2];
    }
    // The sum is twice the signed area. Corners that all lie on one line pass every turn test with
    // 0 and are refused only here.
    return area * kWinding > 1e-12;
}

// An edge linked to the next tile lies on the tile's side Detour's side number names.
bool OnTileSide(int side, const float* a, const float* b, const float* tileMin, const float* tileMax,
                const NavBakeGrid& grid) {
    const float half = 0.5f * grid.cell;
    // Taking this off again gives the tile's true side. With origin 0, tile size 10, border 0.5
    // and x 0, tileMax[0] is 11.5 and inner is 1.5, so side 0 lies at 10.
    const float inner = kSlack + grid.border;  // tileMin/tileMax are grown by this
    auto at = [&](int axis, float bound) { return std::fabs(a[axis] - bound) <= half && std::fabs(b[axis] - bound) <= half; };
    switch (side) {
        case 0: return at(0, tileMax[0] - inner);
        case 2: return at(2, tileMax[2] - inner);
        case 4: return at(0, tileMin[0] + inner);
        case 6: return at(2, tileMin[2] + inner);
        default: return false;
    }
}

// Everything Detour's joining and queries index by, checked before Detour sees the tile: its
// own checks stop at the magic and version. `data` is Detour-allocated (aligned for its header).
std::string CheckTile(const unsigned char* data, int64_t size, int x, int z, const NavBakeGrid& grid,
                      const std::string& where) {
    // The header has to fit before any of its fields can be read.
    if (size < Align4(sizeof(dtMeshHeader))) return where + " is too short for a tile";
    const dtMeshHeader& h = *reinterpret_cast<const dtMeshHeader*>(data);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return where + " is not Detour tile data";
    if (h.x != x || h.y != z || h.layer != 0) return where + ": its header names another place";
    // Polygons name vertices by 16-bit numbers, hence the limit of 0xffff. No count may be
    // negative, since the section sizes below are computed from them.
    if (h.polyCount < 1 || h.vertCount < 3 || h.vertCount > 0xffff || h.maxLinkCount < 1 ||
        h.detailMeshCount != h.polyCount || h.detailVertCount < 0 || h.detailTriCount < 0 || h.bvNodeCount < 0 ||
        h.bvNodeCount > int64_t{2} * h.polyCount || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount)
        return where + ": its counts do not fit together";
    // The sections in the order Detour lays them out, sized in 64 bits so that large counts do not
    // overflow. Their sum must equal the size exactly, which keeps every section pointer below
    // inside the data.
    const int64_t parts[] = {
        Align4(sizeof(dtMeshHeader)),
        Align4(int64_t{12} * h.vertCount),
        Align4(static_cast<int64_t>(sizeof(dtPoly)) * h.polyCount),
        Align4(static_cast<int64_t>(sizeof(dtLink)) * h.maxLinkCount),
        Align4(static_cast<int64_t>(sizeof(dtPolyDetail)) * h.detailMeshCount),
        Align4(int64_t{12} * h.detailVertCount),
        Align4(int64_t{4} * h.detailTriCount),
        Align4(static_cast<int64_t>(sizeof(dtBVNode)) * h.bvNodeCount),
    };
    int64_t total = 0;
    for (int64_t p : parts) total += p;
    if (total != size) return where + ": its counts need " + std::to_string(total) + " bytes, it has " + std::to_string(size);
    // The tile's box grown by border and slack in x and z. With origin 0, tile size 10, border 0.5
    // and x 2, it runs from 18.5 to 31.5 along x.
    const float tileMin[3] = {grid.originX + static_cast<float>(x) * grid.tileWorld - grid.border - kSlack,
                              grid.minY - kSlack,
                              grid.originZ + static_cast<float>(z) * grid.tileWorld - grid.border - kSlack};
    const float tileMax[3] = {grid.originX + static_cast<float>(x + 1) * grid.tileWorld + grid.border + kSlack,
                              grid.maxY + kSlack,
                              grid.originZ + static_cast<float>(z + 1) * grid.tileWorld + grid.border + kSlack};
    if (!Inside(h.bmin, 1, tileMin, tileMax) || !Inside(h.bmax, 1, tileMin, tileMax) ||
        !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb) ||
        !std::isfinite(h.bvQuantFactor) || (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0)))
        return where + ": its bounds lie outside the tile";
    // Detail vertices are held to the header's own box plus slack; polygon corners take only their
    // height limits from it.
    const float lo[3] = {h.bmin[0] - kSlack, h.bmin[1] - kSlack, h.bmin[2] - kSlack};
    const float hi[3] = {h.bmax[0] + kSlack, h.bmax[1] + kSlack, h.bmax[2] + kSlack};

    // The pointer moves by the padded sizes, so these steps must keep the order of parts.
    const unsigned char* d = data + parts[0];
    const float* verts = reinterpret_cast<const float*>(d);
    d += parts[1];
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(d);
    d += parts[2] + parts[3];  // the links are Detour's to fill as it joins the tile
    const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(d);
    d += parts[4];
    const float* detailVerts = reinterpret_cast<const float*>(d);
    d += parts[5];
    const unsigned char* detailTris = d;
    d += parts[6];
    const dtBVNode* nodes = reinterpret_cast<const dtBVNode*>(d);

    // Polygon corners lie in the tile proper (the border is trimmed off), up to rounding.
    const float half = 0.5f * grid.cell;
    // Takes slack and border off again and allows half a cell: a tile from 20 to 30 with cells of
    // 0.2 accepts corners from 19.9 to 30.1.
    const float inMin[3] = {tileMin[0] + kSlack + grid.border - half, lo[1], tileMin[2] + kSlack + grid.border - half};
    const float inMax[3] = {tileMax[0] - kSlack - grid.border + half, hi[1], tileMax[2] - kSlack - grid.border + half};
    if (!Inside(verts, h.vertCount, inMin, inMax) || !Inside(detailVerts, h.detailVertCount, lo, hi))
        return where + ": a vertex lies outside the tile";
    // Each polygon alone first: the neighbour checks below read the other polygons' corners.
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[i];
        const dtPolyDetail& pd = details[i];
        const std::string bad = where + ": polygon " + std::to_string(i);
        // The upper limit also keeps the loops over verts and neis inside their fixed arrays.
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON || p.getType() != DT_POLYTYPE_GROUND)
            return bad + " is not a ground polygon";
        for (int j = 0; j < p.vertCount; ++j)
            if (p.verts[j] >= h.vertCount) return bad + " names a vertex it does not have";
        // Convex looks up corners through p.verts, so the index check has to come first.
        if (!Convex(p, verts)) return bad + " is not convex the way the bake winds them";
        // Added in 64 bits, because a base near the 32-bit limit would wrap round to a small sum
        // and pass.
        if (static_cast<int64_t>(pd.vertBase) + pd.vertCount > h.detailVertCount ||
            static_cast<int64_t>(pd.triBase) + pd.triCount > h.detailTriCount)
            return bad + ": its detail lies outside the tile";
        // Detour's nearest point on a polygon takes one of its detail edges on the outline.
        bool outline = false;
        for (int t = 0; t < pd.triCount; ++t) {
            const unsigned char* tri = &detailTris[(static_cast<size_t>(pd.triBase) + static_cast<size_t>(t)) * 4];
            for (int k = 0; k < 3; ++k) {
                // Numbers below p.vertCount mean polygon corners and the rest detail vertices:
                // with 4 corners and 2 detail vertices, 0 to 5 are valid.
                if (tri[k] >= p.vertCount + pd.vertCount) return bad + ": a detail triangle names a vertex it does not have";
                if (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) outline = true;
            }
        }
        // A polygon without detail triangles is refused here as well.
        if (!outline) return bad + ": its detail has no outline";
    }
    // Detour walks (raycasts, corridors) from polygon to polygon over these: a neighbour that
    // does not lie across the edge would send it round in circles.
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[i];
        for (int j = 0; j < p.vertCount; ++j) {
            // 0 marks an edge with no neighbour, DT_EXT_LINK a side of the tile, and any other n
            // the polygon n - 1 of this tile.
            const unsigned short n = p.neis[j];
            const unsigned short va = p.verts[j], vb = p.verts[(j + 1) % p.vertCount];
            bool agrees = n == 0;
            if (n & DT_EXT_LINK) {
                agrees = OnTileSide(n & ~DT_EXT_LINK, &verts[va * 3], &verts[vb * 3], tileMin, tileMax, grid);
            } else if (n > 0 && n <= h.polyCount && n - 1 != i) {
                // The neighbour must hold the same edge reversed and point back. If polygon 0 has
                // edge 5 to 6 with neighbour 2, polygon 1 needs edge 6 to 5 with neighbour 1.
                const dtPoly& q = polys[n - 1];
                for (int m = 0; m < q.vertCount; ++m)
                    if (q.verts[m] == vb && q.verts[(m + 1) % q.vertCount] == va && q.neis[m] == i + 1) agrees = true;
            }
            if (!agrees) return where + ": polygon " + std::to_string(i) + ": a neighbour does not lie across its edge";
        }
    }
    // A leaf names a polygon; any other node skips forward over its subtree, within the tree.
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const int n = nodes[i].i;
        // With 5 nodes, -3 at node 2 skips to 5, the end, and passes; at node 3 it would reach 6
        // and is refused. Testing n against the count first keeps i - n from overflowing.
        if (n >= 0 ? n >= h.polyCount : (n < -h.bvNodeCount || i - n > h.bvNodeCount))
            return where + ": its search tree is broken";
    }
    return "";
}

}  // namespace

// Mixes whole 8-byte words, then the leftover bytes as one last word. Leftovers are closed off in
// each call, so 3 bytes and then 5 hash differently from the same 8 at once; callers must split
// their data the same way each time.
void NavHash::Add(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    length_ += size;
    auto mix = [this](uint64_t w) {
        h_ ^= Rotl(w * 0x87c37b91114253d5ULL, 31) * 0x4cf5ad432745937fULL;
        h_ = Rotl(h_, 27) * 5 + 0x52dce729;
    };
    for (; size >= 8; p += 8, size -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
    }
    if (size > 0) {
        uint64_t w = 0;
        std::memcpy(&w, p, size);
        // At most seven bytes are left, so on a little-endian machine the top byte is free to hold
        // their number, and trailing zero bytes change the word.
        mix(w ^ (static_cast<uint64_t>(size) << 56));
    }
}

// Works on a copy of the state, so more data can be added afterwards. The shifts and
// multiplications spread each bit over the whole result.
uint64_t NavHash::Value() const {
    uint64_t h = h_ ^ length_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

uint64_t NavLibraryKey() {
    NavHash h;
    const char headers[] = RESTAURANT_RECAST_HEADERS;
    h.Add(headers, sizeof headers - 1);
    // Tiles are stored as raw Detour structs, so a size that changes through a build option, such
    // as 64-bit polygon references, must change the key even when the header text does not.
    const uint32_t layout[] = {DT_NAVMESH_MAGIC,
                               DT_NAVMESH_VERSION,
                               DT_VERTS_PER_POLYGON,
                               static_cast<uint32_t>(sizeof(dtPolyRef)),
                               static_cast<uint32_t>(sizeof(dtMeshHeader)),
                               static_cast<uint32_t>(sizeof(dtPoly)),
                               static_cast<uint32_t>(sizeof(dtLink)),
                               static_cast<uint32_t>(sizeof(dtPolyDetail)),
                               static_cast<uint32_t>(sizeof(dtBVNode))};
    h.Add(layout, sizeof layout);
    return h.Value();
}

// A null mesh gives the bare 40-byte header with a count of 0, which DecodeNavBake accepts as a
// file without tiles when the keys match.
std::string EncodeNavBake(const dtNavMesh* mesh, uint64_t inputKey) {
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, kFormat);
    PutU32(out, 0);  // tile count, below
    PutU64(out, NavLibraryKey());
    PutU64(out, inputKey);
    PutU64(out, 0);  // checksum, below
    uint32_t tiles = 0;
    // Slot order is the order the bake joined them in (a new mesh hands out slots from the first).
    for (int i = 0; mesh && i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh->getTile(i);
        // Unused slots have no header or data.
        if (!t || !t->header || !t->data) continue;
        PutU32(out, static_cast<uint32_t>(t->header->x));
        PutU32(out, static_cast<uint32_t>(t->header->y));
        PutU32(out, static_cast<uint32_t>(t->dataSize));
        out.append(reinterpret_cast<const char*>(t->data), static_cast<size_t>(t->dataSize));
        ++tiles;
    }
    SetU32(out, 12, tiles);
    NavHash sum;
    // Covers only what follows the header, so the count and checksum can be filled in without
    // changing it.
    sum.Add(out.data() + kHeaderSize, out.size() - kHeaderSize);
    SetU64(out, 32, sum.Value());
    return out;
}

// Adds tiles to the mesh as it goes, so after a non-empty result the mesh may already hold the
// earlier ones, and contents counts them. The mesh must be initialised beforehand, as addTile
// needs.
std::string DecodeNavBake(const std::string& bytes, uint64_t inputKey, const NavBakeGrid& grid, dtNavMesh& mesh,
                          NavBakeContents* contents) {
    const int tilesX = grid.tilesX, tilesZ = grid.tilesZ;
    *contents = {};
    if constexpr (std::endian::native != std::endian::little) return "baked meshes are read on little-endian machines only";
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return "not a baked mesh file";
    if (GetU(bytes, 8, 4) != kFormat)
        return "file format " + std::to_string(GetU(bytes, 8, 4)) + ", this build reads " + std::to_string(kFormat);
    // Both keys are compared before the payload is hashed, so a stale file is reported as stale
    // rather than as damaged.
    if (GetU(bytes, 16, 8) != NavLibraryKey()) return "made with another build of Recast/Detour";
    if (GetU(bytes, 24, 8) != inputKey) return "made from other markup or bake settings";
    NavHash sum;
    sum.Add(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
    if (GetU(bytes, 32, 8) != sum.Value()) return "damaged (its checksum does not match)";
    // The checksum leaves the count out, but a wrong one still shows: too high runs out of bytes,
    // too low leaves some over.
    const uint64_t count = GetU(bytes, 12, 4);
    if (count > static_cast<uint64_t>(tilesX) * static_cast<uint64_t>(tilesZ)) return "holds more tiles than its grid has";

    size_t at = kHeaderSize;
    int64_t lastIndex = -1;
    for (uint64_t n = 0; n < count; ++n) {
        // at never passes the end, so this subtraction cannot wrap.
        if (bytes.size() - at < kEntrySize) return "ends inside a tile";
        // Read back as signed, so a stored 0xffffffff becomes -1 and fails the range test below.
        const int64_t x = static_cast<int32_t>(GetU(bytes, at, 4));
        const int64_t z = static_cast<int32_t>(GetU(bytes, at + 4, 4));
        const uint64_t size = GetU(bytes, at + 8, 4);
        at += kEntrySize;
        const std::string where = "tile " + std::to_string(x) + "," + std::to_string(z);
        // Joined in the bake's order, so the tiles and polygons get the bake's references.
        const int64_t index = z * tilesX + x;
        // The index must rise from tile to tile, which rules out duplicates too. In a grid 4 wide,
        // tile 3,0 has index 3 and tile 0,1 has 4. x needs its own range test, as 5,0 would share
        // index 5 with 1,1.
        if (x < 0 || x >= tilesX || z < 0 || z >= tilesZ || index <= lastIndex) return where + " is out of place";
        lastIndex = index;
        if (size > bytes.size() - at) return "ends inside " + where;
        // A size of 0 still asks for one byte, so null means only that memory ran out; CheckTile
        // then refuses the tile as too short.
        unsigned char* data = static_cast<unsigned char*>(dtAlloc(size > 0 ? size : 1, DT_ALLOC_PERM));
        if (!data) return "no memory for " + where;
        std::memcpy(data, bytes.data() + at, size);
        at += size;
        std::string why = CheckTile(data, static_cast<int64_t>(size), static_cast<int>(x), static_cast<int>(z), grid, where);
        if (why.empty() && dtStatusFailed(mesh.addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr)))
            why = "Detour refuses " + where;
        if (!why.empty()) {
            // The mesh owns the data only once addTile succeeds, through DT_TILE_FREE_DATA; until
            // then it has to be freed here.
            dtFree(data);
            return why;
        }
        ++contents->tiles;
        // The mesh keeps this same buffer, so the header can still be read through the pointer.
        contents->polygons += reinterpret_cast<const dtMeshHeader*>(data)->polyCount;
    }
    if (at != bytes.size()) return std::to_string(bytes.size() - at) + " bytes after the last tile";
    return "";
}

}  // namespace eng
