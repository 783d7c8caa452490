#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Reflect.h"
#include "game/SceneNames.h"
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
        return eng::Registry::Instance().Find("TextureManager")->FindField("lastScale")->dump(*tm);
    }
    TestWorld w;
};

// Every vertex's UV for local scale (sx, sy, sz), face by face of the cube's vertex order.
eng::Vec2 Expected(size_t vertex, float sx, float sy, float sz) {
    const eng::Vec2 uv[24] = {{0, 0},   {sx, 0},  {0, sy},  {sx, sy}, {sx, 0},  {0, 0},   {sx, 0}, {0, 0},
                              {sx, sz}, {0, sz},  {sx, sy}, {0, sy},  {sx, sz}, {sx, 0},  {0, 0},  {0, sz},
                              {0, 0},   {0, sy},  {sz, sy}, {sz, 0},  {0, 0},   {0, sy},  {sz, sy}, {sz, 0}};
    return uv[vertex];
}

void ExpectTiled(Boxes& b, const char* id, float sx, float sy, float sz) {
    const eng::Mesh& mesh = b.Filter(id).CurrentMesh();
    ASSERT_GE(mesh.uv.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        eng::Vec2 want = Expected(i, sx, sy, sz);
        EXPECT_EQ(mesh.uv[i].x, want.x) << id << " vertex " << i;
        EXPECT_EQ(mesh.uv[i].y, want.y) << id << " vertex " << i;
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
