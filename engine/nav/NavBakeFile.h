#pragma once
// Private to engine/nav (it names Detour's mesh type): the baked mesh file, a bake's Detour tiles
// stored with a key of everything the bake read, so that a load can tell whether it still holds.
#include <cstddef>
#include <cstdint>
#include <string>

class dtNavMesh;

namespace eng {

/// A running 64-bit hash (not cryptographic: it tells inputs and damaged files apart).
class NavHash {
public:
    void Add(const void* data, size_t size);
    template <class T>
    void AddValue(const T& value) {
        Add(&value, sizeof value);
    }
    uint64_t Value() const;

private:
    uint64_t h_ = 0x9e3779b97f4a7c15ULL;
    uint64_t length_ = 0;
};

/// The library's share of the key: Detour's data version and layout and the Recast/Detour
/// headers this was built against. A file from another build of the library is not used.
uint64_t NavLibraryKey();

/// The file for `mesh`'s tiles (none for a null mesh), in the order they were joined, made
/// from inputs whose key is `inputKey`.
std::string EncodeNavBake(const dtNavMesh* mesh, uint64_t inputKey);

/// What a file holds, once checked.
struct NavBakeContents {
    int tiles = 0;
    int polygons = 0;
};

/// Where a bake's tiles lie: tile (x, z) covers origin + (x, z) * tileWorld, grown by `border`
/// on each side, from minY to maxY.
struct NavBakeGrid {
    int tilesX = 0, tilesZ = 0;
    float originX = 0, originZ = 0;
    float tileWorld = 0, border = 0;
    float cell = 0;  ///< the cell size: corners lie on cell boundaries
    float minY = 0, maxY = 0;
};

/// Checks the file whole (size, magic, format, library, key, checksum, every tile's place,
/// layout, indices and coordinates) and joins its tiles into `mesh`, which is set up empty for
/// `grid`. Empty when it worked, else why not (then `mesh` may hold some of the tiles: throw it
/// away).
std::string DecodeNavBake(const std::string& bytes, uint64_t inputKey, const NavBakeGrid& grid, dtNavMesh& mesh,
                          NavBakeContents* contents);

}  // namespace eng
