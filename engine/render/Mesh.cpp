/*
 * Generates the built-in primitive meshes and measures a mesh's local box. Round shapes are
 * described as a profile of rings from top to bottom, which AddLathe sweeps around y into vertices
 * and triangles, while AddCap closes flat ends. Both append to the mesh they are given and number
 * their vertices from its current size, so they can be called in turn on one mesh. Builtin makes
 * each kind on first request and hands out that same mesh afterwards.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace eng {

namespace {

// One ring of a surface of revolution around y: its radius and height, the normal's
// horizontal and vertical parts, and the texture row.
struct Ring {
    float radius;
    float y;
    float normalOut;
    float normalUp;
    float v;
};

// The cross product's length is twice the triangle's area, so the squared limit 1e-12 rejects
// areas below 5e-7.
bool Degenerate(const Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    return Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]).SqrLength() < 1e-12f;
}

void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    // Only the indices are left out. The vertices stay, so indices already handed out remain
    // valid.
    if (Degenerate(m, a, b, c)) return;  // pole caps of spheres and capsules
    m.triangles.insert(m.triangles.end(), {a, b, c});
}

// Direction around the axis for segment j. Going round from +z towards -x makes u run to the
// right as seen from outside.
Vec3 Around(int j, int segments) {
    // With 4 segments, j = 1 gives t = pi/2 and the direction (-1, 0, 0).
    float t = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
    if (j == segments) t = 0.0f;  // the seam column repeats column 0 exactly
    return {-std::sin(t), 0.0f, std::cos(t)};
}

// Rings from top to bottom, segments + 1 columns so the seam gets its own u = 1.
void AddLathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
    // Taken before anything is appended, so the indices below are right even when the mesh already
    // holds another part.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    uint32_t columns = static_cast<uint32_t>(segments) + 1;
    for (const Ring& ring : rings)
        for (int j = 0; j <= segments; ++j) {
            Vec3 d = Around(j, segments);
            m.vertices.push_back({d.x * ring.radius, ring.y, d.z * ring.radius});
            // At a sphere's pole normalOut is 0, so the normal is straight up or down although the
            // radius there is 0 too.
            m.normals.push_back(Normalized(Vec3{d.x * ring.normalOut, ring.normalUp, d.z * ring.normalOut}));
            m.uv.push_back({static_cast<float>(j) / static_cast<float>(segments), ring.v});
        }
    // Written as i + 1 < size because size - 1 would wrap around for an empty list of rings.
    for (uint32_t i = 0; i + 1 < rings.size(); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            // Vertices lie row by row. With base 0 and 24 segments there are 25 columns, so i = 1,
            // j = 2 gives topLeft 27, topRight 28, bottomLeft 52 and bottomRight 53.
            uint32_t topLeft = base + i * columns + j, topRight = topLeft + 1;
            uint32_t bottomLeft = topLeft + columns, bottomRight = bottomLeft + 1;
            // Both triangles wind clockwise as seen from outside. Where the upper ring has radius
            // 0 the first one collapses, where the lower ring has radius 0 the second does, and
            // AddTriangle drops it.
            AddTriangle(m, topLeft, topRight, bottomRight);
            AddTriangle(m, topLeft, bottomRight, bottomLeft);
        }
}

// A flat disc closing a cylinder end, facing up (+y) or down.
void AddCap(Mesh& m, float y, float radius, int segments, bool up) {
    // The centre comes first, so rim vertex j is center + 1 + j. The cap has its own rim because
    // the side's vertices at the same places carry different normals.
    uint32_t center = static_cast<uint32_t>(m.vertices.size());
    Vec3 normal{0, up ? 1.0f : -1.0f, 0};
    m.vertices.push_back({0, y, 0});
    m.normals.push_back(normal);
    m.uv.push_back({0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        Vec3 d = Around(j, segments);
        m.vertices.push_back({d.x * radius, y, d.z * radius});
        m.normals.push_back(normal);
        // The rim maps to the circle inscribed in the texture whatever the radius: the +z
        // direction gets (0.5, 1).
        m.uv.push_back({0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
        uint32_t a = center + 1 + j, b = a + 1;
        // With 4 segments the first a lies towards +z and b towards -x. Cross(b, a) then points to
        // +y, so the upward cap lists b first and the downward one a.
        if (up)
            AddTriangle(m, center, b, a);
        else
            AddTriangle(m, center, a, b);
    }
}

}  // namespace

BoundingBox Mesh::LocalBounds() const {
    if (vertices.empty()) return {};
    // Starting from a vertex instead of zero keeps the box from being stretched to the origin.
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    return BoundingBox::FromMinMax(lo, hi);
}

Mesh Mesh::Cube() {
    Mesh m;
    m.name = "Cube";
    // Each corner appears three times, once per face that meets there, since every face needs its
    // own normal and UVs. Positions, UVs and normals are parallel lists: a reordering must be made
    // in all three and in the triangle indices.
    m.vertices = {
        {0.5f, -0.5f, 0.5f},   {-0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f},
        {0.5f, 0.5f, -0.5f},   {-0.5f, 0.5f, -0.5f},  {0.5f, -0.5f, -0.5f},  {-0.5f, -0.5f, -0.5f},
        {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, -0.5f},   {-0.5f, 0.5f, -0.5f},
        {0.5f, -0.5f, -0.5f},  {0.5f, -0.5f, 0.5f},   {-0.5f, -0.5f, 0.5f},  {-0.5f, -0.5f, -0.5f},
        {-0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},   {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, -0.5f},
        {0.5f, -0.5f, -0.5f},  {0.5f, 0.5f, -0.5f},   {0.5f, 0.5f, 0.5f},    {0.5f, -0.5f, 0.5f},
    };
    m.uv = {
        {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 1}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 0}, {1, 0},
        {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0},
    };
    const Vec3 front{0, 0, 1}, back{0, 0, -1}, up{0, 1, 0}, down{0, -1, 0}, left{-1, 0, 0}, right{1, 0, 0};
    m.normals = {front, front, front, front, up,   up,   back, back, up,    up,    back,  back,
                 down,  down,  down,  down,  left, left, left, left, right, right, right, right};
    m.triangles = {
        0,  2,  3,  0,  3,  1,   // front
        8,  4,  5,  8,  5,  9,   // top
        10, 6,  7,  10, 7,  11,  // back
        12, 13, 14, 12, 14, 15,  // bottom
        16, 17, 18, 16, 18, 19,  // left
        20, 21, 22, 20, 22, 23,  // right
    };
    return m;
}

Mesh Mesh::Quad() {
    Mesh m;
    m.name = "Quad";
    m.vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    m.normals.assign(4, Vec3{0, 0, -1});
    m.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // For 0, 3, 1 the edges are (1, 1, 0) and (1, 0, 0), whose cross product is (0, 0, -1), the
    // same way as the normals.
    m.triangles = {0, 3, 1, 3, 0, 2};
    return m;
}

Mesh Mesh::Cylinder(int segments) {
    // Fewer than three segments enclose no volume, and zero would divide by zero in Around.
    segments = std::max(segments, 3);
    Mesh m;
    m.name = "Cylinder";
    // Two rings are enough, as the normal is the same all the way down a straight side. With 24
    // segments the side has 50 vertices and each cap 26, 102 in all.
    AddLathe(m, {{0.5f, 1.0f, 1.0f, 0.0f, 1.0f}, {0.5f, -1.0f, 1.0f, 0.0f, 0.0f}}, segments);
    AddCap(m, 1.0f, 0.5f, segments, true);
    AddCap(m, -1.0f, 0.5f, segments, false);
    return m;
}

Mesh Mesh::Sphere(int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Mesh m;
    m.name = "Sphere";
    std::vector<Ring> lathe;
    for (int k = 0; k <= rings; ++k) {
        // phi runs from 0 at the top pole to pi at the bottom. With 16 rings, k = 8 is the
        // equator: radius 0.5, y about 0, v = 0.5.
        float phi = kPi * static_cast<float>(k) / static_cast<float>(rings);
        // The sine of a float pi is not exactly 0, so the last ring is set to 0 to make its
        // vertices meet in one point. On a sphere, s and c serve as both position and normal.
        float s = k == rings ? 0.0f : std::sin(phi), c = std::cos(phi);
        lathe.push_back({0.5f * s, 0.5f * c, s, c, 1.0f - static_cast<float>(k) / static_cast<float>(rings)});
    }
    AddLathe(m, lathe, segments);
    return m;
}

Mesh Mesh::Capsule(float radius, float height, int rings, int segments) {
    // The radius is settled first because the height's lower limit depends on it. That limit keeps
    // `half` from going negative; at exactly 2 * radius the middle band has no height and its
    // triangles are dropped.
    radius = std::max(radius, 1e-4f);
    height = std::max(height, 2.0f * radius);
    rings = std::max(rings, 1);
    segments = std::max(segments, 3);
    Mesh m;
    m.name = "Capsule";
    float half = height * 0.5f - radius;  // half the straight middle
    std::vector<Ring> lathe;
    // Top cap down to the equator, then the bottom cap from a second equator ring: the band
    // between the two equators is the straight middle, with horizontal normals.
    for (int cap = 0; cap < 2; ++cap)
        for (int k = 0; k <= rings; ++k) {
            // The first cap covers 0 to pi/2 and the second pi/2 to pi. With the defaults the
            // equators lie at y = 0.5 and -0.5.
            float phi = kPi * 0.5f * (static_cast<float>(k) / static_cast<float>(rings) + static_cast<float>(cap));
            bool pole = (cap == 1 && k == rings) || (cap == 0 && k == 0);
            float s = pole ? 0.0f : std::sin(phi), c = std::cos(phi);
            float y = (cap == 0 ? half : -half) + radius * c;
            // v follows the height, not the ring number, so a texture is not squeezed along the
            // straight middle. With height 2, y = 0.5 gives 1.5 / 2 = 0.75.
            lathe.push_back({radius * s, y, s, c, (y + height * 0.5f) / height});
        }
    AddLathe(m, lathe, segments);
    return m;
}

Mesh Mesh::Dome(int rings, int segments) {
    rings = std::max(rings, 1);
    segments = std::max(segments, 3);
    Mesh m;
    m.name = "Dome";
    std::vector<Ring> lathe;
    for (int k = 0; k <= rings; ++k) {
        // Only a quarter turn, so the last ring is the equator, which the cap below closes. With 3
        // rings the steps are 30 degrees.
        float phi = kPi * 0.5f * static_cast<float>(k) / static_cast<float>(rings);
        float s = k == 0 ? 0.0f : std::sin(phi), c = std::cos(phi);
        lathe.push_back({0.5f * s, 0.5f * c, s, c, 1.0f - static_cast<float>(k) / static_cast<float>(rings)});
    }
    AddLathe(m, lathe, segments);
    AddCap(m, 0.0f, 0.5f, segments, false);
    return m;
}

Mesh Mesh::Cone(int segments) {
    segments = std::max(segments, 3);
    Mesh m;
    m.name = "Cone";
    // The slant's normal leans up by the slope of a radius-0.5, height-1 side.
    const float ny = 0.5f / std::sqrt(1.25f), nr = 1.0f / std::sqrt(1.25f);
    // The tip is a whole ring of radius 0, not one vertex, so that each column keeps its own
    // slanted normal there.
    AddLathe(m, {{0.0f, 1.0f, nr, ny, 1.0f}, {0.5f, 0.0f, nr, ny, 0.0f}}, segments);
    AddCap(m, 0.0f, 0.5f, segments, false);
    return m;
}

namespace {
// A built-in made from a generator that another built-in shares, under its own name.
std::shared_ptr<const Mesh> Named(Mesh m, const char* name) {
    m.name = name;
    return std::make_shared<const Mesh>(std::move(m));
}
}  // namespace

// Each static is initialised when its case is first reached, which C++ does once even with several
// threads. The static keeps a reference, so the mesh outlives its users' pointers.
std::shared_ptr<const Mesh> Mesh::Builtin(PrimitiveMesh kind) {
    switch (kind) {
        case PrimitiveMesh::Cube: {
            static const std::shared_ptr<const Mesh> cube = std::make_shared<const Mesh>(Cube());
            return cube;
        }
        case PrimitiveMesh::Cylinder: {
            static const std::shared_ptr<const Mesh> cylinder = std::make_shared<const Mesh>(Cylinder());
            return cylinder;
        }
        case PrimitiveMesh::Sphere: {
            static const std::shared_ptr<const Mesh> sphere = std::make_shared<const Mesh>(Sphere());
            return sphere;
        }
        case PrimitiveMesh::Capsule: {
            static const std::shared_ptr<const Mesh> capsule = std::make_shared<const Mesh>(Capsule());
            return capsule;
        }
        case PrimitiveMesh::Dome: {
            static const std::shared_ptr<const Mesh> dome = std::make_shared<const Mesh>(Dome());
            return dome;
        }
        case PrimitiveMesh::Cone: {
            static const std::shared_ptr<const Mesh> cone = std::make_shared<const Mesh>(Cone());
            return cone;
        }
        case PrimitiveMesh::Ball: {
            // 64 triangles, against 720 for the default sphere.
            static const std::shared_ptr<const Mesh> ball = Named(Sphere(5, 8), "Ball");
            return ball;
        }
        case PrimitiveMesh::Pill: {
            static const std::shared_ptr<const Mesh> pill = Named(Capsule(0.5f, 2.0f, 2, 8), "Pill");
            return pill;
        }
        case PrimitiveMesh::Disc: {
            // Differs from Cylinder only in its segments: it still spans y from -1 to 1, so a thin
            // disc needs scaling.
            static const std::shared_ptr<const Mesh> disc = Named(Cylinder(12), "Disc");
            return disc;
        }
        case PrimitiveMesh::Bead: {
            static const std::shared_ptr<const Mesh> bead = Named(Sphere(4, 7), "Bead");
            return bead;
        }
        case PrimitiveMesh::Stick: {
            static const std::shared_ptr<const Mesh> stick = Named(Capsule(0.5f, 2.0f, 1, 6), "Stick");
            return stick;
        }
        case PrimitiveMesh::Speck: {
            // Two bands with a single ring between the poles: a double pyramid of 12 triangles.
            static const std::shared_ptr<const Mesh> speck = Named(Sphere(2, 6), "Speck");
            return speck;
        }
        case PrimitiveMesh::Quad: {
            static const std::shared_ptr<const Mesh> quad = std::make_shared<const Mesh>(Quad());
            return quad;
        }
    }
    return nullptr;
}

}  // namespace eng
