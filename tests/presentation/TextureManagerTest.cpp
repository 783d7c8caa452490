#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"
#include "names/SceneNames.h"
#include "presentation/TextureManager.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::Fixture;
using testing_support::TestWorld;

const std::string kScene = Fixture("fixtures/boxes.json");

struct Boxes {
    Boxes() : w(kScene) { w.Step(); }
    eng::MeshFilter& Filter(const char* id) { return *w.ById(id)->GetComponent<eng::MeshFilter>(); }
    eng::Vec2 Uv(const char* id, size_t vertex) { return Filter(id).CurrentMesh().uv[vertex]; }
    eng::WrapMode Wrap(const char* id) {
        return w.ById(id)->GetComponent<eng::MeshRenderer>()->SharedMaterial().texture->wrapMode;
    }
    nlohmann::json LastScale(const char* id) {
        auto* tm = w.ById(id)->GetComponent<game::TextureManager>();
        nlohmann::json out;
        eng::Registry::Instance().Find("TextureManager")->FindField("lastScale")->dump(*tm, out);
        return out;
    }
    TestWorld w;
};

// What tiling means, face by face of the built-in cube (the faces found from its normals): u runs
// from 0 to the scale along the face's first direction and v from 0 to the scale along its
// second (x then y on the faces across z, x then z across y, z then y across x), each changing
// along its own direction only, so the texture repeats once per unit of scale.
void ExpectTiled(Boxes& b, const char* id, float sx, float sy, float sz) {
    const eng::Mesh& mesh = b.Filter(id).CurrentMesh();
    const eng::Mesh cube = eng::Mesh::Cube();
    ASSERT_GE(mesh.uv.size(), 24u);
    ASSERT_EQ(cube.VertexCount(), 24u);
    const float scale[3] = {sx, sy, sz};
    auto across = [&](size_t i) {
        const eng::Vec3 n = cube.normals[i];
        return std::abs(n.x) > 0.5f ? 0 : std::abs(n.y) > 0.5f ? 1 : 2;
    };
    for (size_t i = 0; i < 24; ++i) {
        const int a = across(i);
        const int axes[2] = {a == 0 ? 2 : 0, a == 1 ? 2 : 1};
        for (int c = 0; c < 2; ++c) {
            const float got = c == 0 ? mesh.uv[i].x : mesh.uv[i].y, full = scale[axes[c]];
            EXPECT_TRUE(got == 0 || got == full) << id << " vertex " << i << (c == 0 ? " u " : " v ") << got;
            for (size_t j = 0; j < 24; ++j) {
                if (cube.normals[j] != cube.normals[i]) continue;
                const float other = c == 0 ? mesh.uv[j].x : mesh.uv[j].y;
                const bool apart = cube.vertices[i][axes[c]] != cube.vertices[j][axes[c]];
                EXPECT_EQ(std::abs(got - other), apart ? full : 0.0f)
                    << id << " vertices " << i << " and " << j << (c == 0 ? " u" : " v");
            }
        }
    }
    EXPECT_EQ(mesh.name, game::names::TiledMeshName);
}

TEST(TiledBoxes, AStretchedBoxRepeatsItsTextureOncePerUnitOfScale) {
    Boxes b;
    EXPECT_EQ(b.Uv("Long", 3).x, 2.0f);
    EXPECT_EQ(b.Uv("Long", 3).y, 1.0f);
    EXPECT_EQ(b.Uv("Long", 8).x, 2.0f);
    EXPECT_EQ(b.Uv("Long", 8).y, 3.0f);
    EXPECT_EQ(b.Uv("Long", 18).x, 3.0f);
    EXPECT_EQ(b.Uv("Long", 18).y, 1.0f);
    EXPECT_EQ(b.Uv("Long", 0).x, 0.0f);
    EXPECT_EQ(b.Uv("Long", 0).y, 0.0f);
    ExpectTiled(b, "Long", 2, 1, 3);
    EXPECT_EQ(b.Wrap("Long"), eng::WrapMode::Repeat);
}

TEST(TiledBoxes, AUnitBoxGetsOneRepeatPerFace) {
    Boxes b;
    ExpectTiled(b, "Unit", 1, 1, 1);
    // The cube's faces in its vertex order: front, top, back, bottom, left, right.
    const size_t faces[6][4] = {{0, 1, 2, 3}, {4, 5, 8, 9}, {6, 7, 10, 11}, {12, 13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23}};
    for (auto& face : faces) {
        std::set<std::pair<float, float>> corners;
        for (size_t v : face) corners.insert({b.Uv("Unit", v).x, b.Uv("Unit", v).y});
        EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}})) << "face of vertex " << face[0];
    }
    EXPECT_EQ(b.LastScale("Unit"), nlohmann::json::array({1.0, 1.0, 1.0}));
}

TEST(TiledBoxes, AZeroScaleBoxAndBoxesWithoutTheComponentAreLeftAlone) {
    Boxes b;
    EXPECT_FALSE(b.Filter("Flat").HasOwnMesh());
    EXPECT_EQ(b.LastScale("Flat"), nlohmann::json::array({0.0, 0.0, 0.0}));
    EXPECT_FALSE(b.Filter("Plain").HasOwnMesh());
    EXPECT_FALSE(b.Filter("Ground").HasOwnMesh());
    const eng::Mesh fresh = eng::Mesh::Cube();
    auto builtin = eng::Mesh::Builtin(eng::PrimitiveMesh::Cube);
    ASSERT_EQ(builtin->uv.size(), fresh.uv.size());
    for (size_t i = 0; i < fresh.uv.size(); ++i) {
        EXPECT_EQ(builtin->uv[i].x, fresh.uv[i].x) << "the shared cube was changed at vertex " << i;
        EXPECT_EQ(builtin->uv[i].y, fresh.uv[i].y) << "the shared cube was changed at vertex " << i;
    }
    EXPECT_EQ(b.Filter("Plain").SharedMesh(), builtin);
    EXPECT_EQ(b.Wrap("Plain"), eng::WrapMode::Repeat) << "the wrap mode belongs to the shared texture";
    EXPECT_EQ(b.Wrap("Ground"), eng::WrapMode::Clamp) << "a texture no tiled box uses is not touched";
}

TEST(TiledBoxes, ATinyScaleChangeIsIgnoredAndARealOneRetiles) {
    Boxes b;
    b.w.ById("Long")->transform.SetLocalScale({2.000001f, 1, 3});
    b.w.Step();
    EXPECT_EQ(b.Uv("Long", 1).x, 2.0f) << "below the threshold: not tiled again";

    // A box tiled at unit scale and stretched later keeps its own mesh and is tiled anew.
    b.w.ById("Unit")->transform.SetLocalScale({3, 1, 2});
    b.w.Step();
    EXPECT_TRUE(b.Filter("Unit").HasOwnMesh());
    ExpectTiled(b, "Unit", 3, 1, 2);
    EXPECT_EQ(b.LastScale("Unit"), nlohmann::json::array({3.0, 1.0, 2.0}));
    b.w.ById("Unit")->transform.SetLocalScale({1, 1, 1});
    b.w.Step();
    ExpectTiled(b, "Unit", 1, 1, 1);
    b.w.ById("Unit")->transform.SetLocalScale({4, 4, 4});
    b.w.Step();
    ExpectTiled(b, "Unit", 4, 4, 4);

    // The wrap mode is looked at only when a box is tiled.
    b.w.ById("Long")->GetComponent<eng::MeshRenderer>()->SharedMaterial().texture->wrapMode = eng::WrapMode::Clamp;
    b.w.Step(3);
    EXPECT_EQ(b.Wrap("Long"), eng::WrapMode::Clamp);
    b.w.ById("Flat")->transform.SetLocalScale({1, 2, 1});
    b.w.Step();
    ExpectTiled(b, "Flat", 1, 2, 1);
    EXPECT_EQ(b.Wrap("Long"), eng::WrapMode::Repeat);
}

}  // namespace
