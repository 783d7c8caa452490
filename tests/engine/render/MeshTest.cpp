/*
 * Checks the built-in meshes: the cube vertex by vertex, the other shapes by rules that hold
 * whatever their exact points are, such as outward winding, unit normals and indices in range. It
 * then checks that a MeshFilter shares one built-in mesh with other users until it is asked for a
 * mesh to change, and from then on works on its own copy. Code that edits vertices or texture
 * coordinates depends on both the fixed cube order and that copy.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/PrimitiveMesh.h"

namespace eng {
namespace {

// The cube's faces as tiled texturing reads them: which vertex indices lie on which face.
struct Face {
    const char* name;
    int indices[4];
    Vec3 normal;
};
// The back and top faces do not use four indices in a row, so a face cannot be found by dividing
// the vertex index by 4.
const Face kCubeFaces[] = {
    {"front", {0, 1, 2, 3}, {0, 0, 1}},     {"back", {6, 7, 10, 11}, {0, 0, -1}},
    {"top", {4, 5, 8, 9}, {0, 1, 0}},       {"bottom", {12, 13, 14, 15}, {0, -1, 0}},
    {"left", {16, 17, 18, 19}, {-1, 0, 0}}, {"right", {20, 21, 22, 23}, {1, 0, 0}},
};

TEST(MeshTest, CubeHasTheStandardVertexOrderUvsAndFaces) {
    Mesh cube = Mesh::Cube();
    // Six faces with four vertices each: a corner is stored three times, since a vertex has only
    // one normal and one texture coordinate.
    ASSERT_EQ(cube.VertexCount(), 24u);
    ASSERT_EQ(cube.normals.size(), 24u);
    ASSERT_EQ(cube.uv.size(), 24u);
    const Vec3 positions[24] = {
        {0.5f, -0.5f, 0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f},   {-0.5f, 0.5f, 0.5f},
        {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f},
        {0.5f, 0.5f, 0.5f},   {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f},
        {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f},  {-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f},
        {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f},
        {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},  {0.5f, 0.5f, 0.5f},   {0.5f, -0.5f, 0.5f},
    };
    for (int i = 0; i < 24; ++i) EXPECT_EQ(cube.vertices[i], positions[i]) << "vertex " << i;
    for (const Face& f : kCubeFaces)
        for (int i : f.indices) {
            EXPECT_EQ(cube.normals[i], f.normal) << f.name << " vertex " << i;
            // The dot product is the distance from the origin along the normal, so 0.5 means that
            // the vertex lies on the plane of its face.
            EXPECT_FLOAT_EQ(Dot(cube.vertices[i], f.normal), 0.5f) << f.name << " vertex " << i;
        }
    // Each face shows the whole texture once, unstretched: u and v each run from 0 to 1 along one
    // of the face's own directions (u = 0.5 +- the position along it), the two directions
    // differ, and every face turns it the same way as seen from outside (none is mirrored).
    float turn = 0;
    for (const Face& f : kCubeFaces) {
        SCOPED_TRACE(f.name);
        Vec3 along[2];  // the direction u, then v, grows along
        for (int c = 0; c < 2; ++c) {
            int fits = 0;
            // Leaving out the normal's axis, four candidates remain: two axes, each in both
            // directions. For sign -1 a vertex at 0.5 must have the coordinate 0 and one at -0.5
            // the coordinate 1. These values are exact in floating point, so == can be used.
            for (int axis = 0; axis < 3; ++axis)
                for (float sign : {-1.0f, 1.0f}) {
                    // All four vertices share one position along the normal, so no coordinate
                    // running from 0 to 1 could follow it.
                    if (f.normal[axis] != 0) continue;
                    bool all = true;
                    for (int i : f.indices) {
                        const float coordinate = c == 0 ? cube.uv[i].x : cube.uv[i].y;
                        all = all && coordinate == 0.5f + sign * cube.vertices[i][axis];
                    }
                    if (!all) continue;
                    ++fits;
                    along[c] = Vec3{};
                    along[c][axis] = sign;
                }
            ASSERT_EQ(fits, 1) << (c == 0 ? "u" : "v") << " does not run from 0 to 1 along one of the face's directions";
        }
        // Both directions are unit axes lying in the face, so this is 1 or -1 when they differ and
        // 0 when they are parallel. The sign tells which way round u and v lie as seen from
        // outside.
        const float thisTurn = Dot(Cross(along[0], along[1]), f.normal);
        ASSERT_NE(thisTurn, 0.0f) << "u and v run the same way";
        // Zero means that no face has been measured yet; the first face sets the sign that the
        // others must match.
        if (turn == 0) turn = thisTurn;
        EXPECT_EQ(thisTurn, turn) << "mirrored against the other faces";
    }
    // Two triangles per face, each made of that face's vertices only.
    ASSERT_EQ(cube.TriangleCount(), 12u);
    // Each face has a normal of its own, so three equal normals mean that the triangle stays on
    // one face.
    for (size_t t = 0; t < cube.triangles.size(); t += 3) {
        Vec3 n = cube.normals[cube.triangles[t]];
        EXPECT_EQ(cube.normals[cube.triangles[t + 1]], n);
        EXPECT_EQ(cube.normals[cube.triangles[t + 2]], n);
    }
}

struct MeshCase {
    const char* name;
    Mesh mesh;
    // Half sizes, as in a bounding box: a capsule of height 2 has the y extent 1.
    Vec3 extents;
    bool closed;  // convex around the origin: every face looks away from it
};

TEST(MeshTest, EveryBuiltInIsWoundOutwardWithUnitNormals) {
    // The short capsule's height is just twice its radius, which leaves no straight part, so its
    // extents are those of a sphere of radius 0.25. The quad is not closed: it lies in the plane z
    // = 0 through the origin, where the test against the centroid would give 0.
    const MeshCase cases[] = {
        {"cube", Mesh::Cube(), {0.5f, 0.5f, 0.5f}, true},
        {"quad", Mesh::Quad(), {0.5f, 0.5f, 0}, false},
        {"cylinder", Mesh::Cylinder(12), {0.5f, 1, 0.5f}, true},
        {"sphere", Mesh::Sphere(6, 12), {0.5f, 0.5f, 0.5f}, true},
        {"capsule", Mesh::Capsule(0.5f, 2, 4, 12), {0.5f, 1, 0.5f}, true},
        {"short capsule", Mesh::Capsule(0.25f, 0.5f, 3, 8), {0.25f, 0.25f, 0.25f}, true},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = c.mesh;
        ASSERT_EQ(m.normals.size(), m.VertexCount());
        ASSERT_EQ(m.uv.size(), m.VertexCount());
        ASSERT_GT(m.TriangleCount(), 0u);
        ASSERT_EQ(m.triangles.size() % 3, 0u);
        BoundingBox box = m.LocalBounds();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(box.center[k], 0.0f, 1e-5f);
            EXPECT_NEAR(box.extents[k], c.extents[k], 1e-5f);
        }
        for (size_t i = 0; i < m.VertexCount(); ++i) {
            EXPECT_NEAR(m.normals[i].Length(), 1.0f, 1e-4f);
            EXPECT_GE(m.uv[i].x, 0.0f);
            EXPECT_LE(m.uv[i].x, 1.0f);
            EXPECT_GE(m.uv[i].y, 0.0f);
            EXPECT_LE(m.uv[i].y, 1.0f);
        }
        for (size_t t = 0; t < m.triangles.size(); t += 3) {
            uint32_t a = m.triangles[t], b = m.triangles[t + 1], cc = m.triangles[t + 2];
            ASSERT_LT(std::max({a, b, cc}), m.VertexCount());
            // The cross product of two edges follows the winding order, and its length is twice
            // the area. A zero length means that corners coincide or lie on one line, as can
            // happen where rings shrink to a pole.
            Vec3 face = Cross(m.vertices[b] - m.vertices[a], m.vertices[cc] - m.vertices[a]);
            ASSERT_GT(face.SqrLength(), 0.0f) << "degenerate triangle " << t / 3;
            // The sum is not normalised because only the sign of the dot product matters.
            Vec3 normals = m.normals[a] + m.normals[b] + m.normals[cc];
            EXPECT_GT(Dot(face, normals), 0.0f) << "triangle " << t / 3 << " against its normals";
            Vec3 centroid = (m.vertices[a] + m.vertices[b] + m.vertices[cc]) / 3.0f;
            if (c.closed) {
                EXPECT_GT(Dot(face, centroid), 0.0f) << "triangle " << t / 3 << " faces inwards";
            }
        }
    }
    EXPECT_EQ(Mesh::Quad().normals[0], (Vec3{0, 0, -1}));
    for (const Vec3& v : Mesh::Sphere(5, 7).vertices) EXPECT_NEAR(v.Length(), 0.5f, 1e-5f);
}

// Every mesh a scene file can name is built, named by its scene name, with whole triangles
// inside the index range; each low-detail stand-in has fewer triangles than the shape it stands
// for, and the coarsest fewer again.
TEST(MeshTest, EveryNamedBuiltInIsWholeAndTheCoarseOnesAreCoarser) {
    auto triangles = [](PrimitiveMesh kind) { return Mesh::Builtin(kind)->TriangleCount(); };
    // The loop runs over the enum's name table, so a mesh added there is checked without a change
    // here.
    for (const auto& [name, kind] : EnumNames<PrimitiveMesh>::Names()) {
        SCOPED_TRACE(name);
        std::shared_ptr<const Mesh> mesh = Mesh::Builtin(kind);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->TriangleCount(), 0u);
        EXPECT_EQ(mesh->triangles.size() % 3, 0u);
        for (auto i : mesh->triangles) ASSERT_LT(static_cast<size_t>(i), mesh->vertices.size());
        EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
    }
    EXPECT_EQ(Mesh::Builtin(PrimitiveMesh::Bead)->name, "Bead");
    EXPECT_EQ(Mesh::Builtin(PrimitiveMesh::Stick)->name, "Stick");
    EXPECT_EQ(Mesh::Builtin(PrimitiveMesh::Speck)->name, "Speck");
    EXPECT_LT(triangles(PrimitiveMesh::Ball), triangles(PrimitiveMesh::Sphere));
    EXPECT_LT(triangles(PrimitiveMesh::Bead), triangles(PrimitiveMesh::Ball));
    EXPECT_LT(triangles(PrimitiveMesh::Speck), triangles(PrimitiveMesh::Bead));
    EXPECT_LT(triangles(PrimitiveMesh::Pill), triangles(PrimitiveMesh::Capsule));
    EXPECT_LT(triangles(PrimitiveMesh::Stick), triangles(PrimitiveMesh::Pill));
    EXPECT_LT(triangles(PrimitiveMesh::Disc), triangles(PrimitiveMesh::Cylinder));
}

TEST(MeshTest, OwnCopyLeavesTheSharedBuiltInUntouched) {
    std::shared_ptr<const Mesh> shared = Mesh::Builtin(PrimitiveMesh::Cube);
    EXPECT_EQ(shared, Mesh::Builtin(PrimitiveMesh::Cube));
    // Built separately from the shared mesh, so it still holds the original values if the shared
    // one is changed by mistake.
    const Mesh pristine = Mesh::Cube();

    Scene scene;
    MeshFilter* a = scene.CreateObject("a")->AddComponent<MeshFilter>();
    MeshFilter* b = scene.CreateObject("b")->AddComponent<MeshFilter>();
    EXPECT_EQ(a->SharedMesh(), shared);
    EXPECT_FALSE(a->HasOwnMesh());

    // The first call makes the copy; until then the filter only points to the shared mesh.
    Mesh& own = a->GetMesh();
    for (Vec2& uv : own.uv) uv = uv * 3.0f;
    EXPECT_EQ(&a->GetMesh(), &own);  // the same copy every time
    EXPECT_EQ(&a->CurrentMesh(), &own);
    // Vertex 3 had the texture coordinate (1, 1), which the loop above tripled.
    EXPECT_EQ(a->CurrentMesh().uv[3], (Vec2{3, 3}));
    EXPECT_EQ(shared->uv, pristine.uv);
    EXPECT_EQ(b->CurrentMesh().uv, pristine.uv);
    // SharedMesh still names the built-in while CurrentMesh gives the edited copy, so code that
    // draws has to use CurrentMesh to show the edits.
    EXPECT_EQ(a->SharedMesh(), shared);

    // Naming another built-in drops the stale copy.
    a->mesh = PrimitiveMesh::Quad;
    EXPECT_EQ(a->CurrentMesh().name, "Quad");
    EXPECT_EQ(a->GetMesh().VertexCount(), 4u);

    auto custom = std::make_shared<const Mesh>(Mesh::Sphere(3, 4));
    a->SetSharedMesh(custom);
    // The GetMesh call on the quad had made a new copy; setting a shared mesh discards it, or the
    // custom mesh would stay hidden behind it.
    EXPECT_FALSE(a->HasOwnMesh());
    EXPECT_EQ(a->SharedMesh(), custom);
    EXPECT_EQ(a->GetMesh().VertexCount(), custom->VertexCount());
}

}  // namespace
}  // namespace eng
