#include "engine/render/draw/DrawListBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace eng {
namespace {

constexpr int kWidth = 400, kHeight = 600;
constexpr unsigned int kWhite = 1;

// Stand-ins for the GL side's caches: a mesh's extent from its vertices, a texture number per
// picture name ("@wood" has a picture, "@nothing" has none), one glyph per character.
class FakeResources : public DrawResources {
public:
    const DrawMesh* FindMesh(const Mesh& mesh) override {
        if (mesh.triangles.empty()) return nullptr;
        auto& held = meshes[&mesh];
        if (!held) {
            held = std::make_unique<DrawMesh>();
            held->bounds = mesh.LocalBounds();
            held->radius = 0.87f;  // the unit cube's
        }
        return held.get();
    }
    unsigned int MaterialTexture(const std::string& name) override { return name == "@wood" ? 7 : kWhite; }
    Picture SpritePicture(const std::string& name) override {
        if (name == "circle") return {PictureKind::Circle, 0, 1};
        return {PictureKind::Texture, 20 + static_cast<unsigned int>(name.size()), 1};
    }
    unsigned int White() override { return kWhite; }
    void LayoutText(const std::string& utf8, float lineHeight, TextAlignment, float, FontFace,
                    std::vector<TextQuad>& out) override {
        for (size_t i = 0; i < utf8.size(); ++i) {
            float x = static_cast<float>(i) * lineHeight * 0.5f;
            out.push_back({x, -0.5f * lineHeight, x + 0.5f * lineHeight, 0.5f * lineHeight, 0, 0, 1, 1});
        }
    }
    float OutlineWidth(float, float, FontFace) const override { return 0.1f; }

    std::map<const Mesh*, std::unique_ptr<DrawMesh>> meshes;
};

int ModeOf(const DrawList& list, const DrawList::QuadRun& run) {
    return static_cast<int>(list.quadVertices[run.firstQuad * 4].params[0] + 0.5f);
}

// A camera at z = -10 looking along +z; materials plain red, see-through blue, wood-textured.
class DrawListBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.System<UiSystem>().SetScreenSize(kWidth, kHeight);
        auto& lib = scene.Data<MaterialLibrary>();
        lib.Add("Red", {1, 0, 0, 1});
        lib.Add("Glass", {0, 0, 1, 0.5f});
        lib.Add("Wood", {1, 1, 1, 1}, "@wood");
        lib.Add("Unknown", {1, 1, 1, 1}, "@nothing");
        GameObject* cam = scene.CreateObject("Camera");
        cam->transform.SetLocalPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
    }

    GameObject* Cube(const std::string& material, Vec3 position) {
        GameObject* o = scene.CreateObject(material);
        o->transform.SetLocalPosition(position);
        o->AddComponent<MeshFilter>();
        o->AddComponent<MeshRenderer>()->SetMaterial(material);
        return o;
    }

    GameObject* Hud(Vec2 center, Vec2 size) {
        GameObject* o = scene.CreateObject("Hud");
        auto* rect = o->AddComponent<RectElement>();
        rect->anchor = Anchor::BottomLeft;
        rect->position = center;
        rect->size = size;
        rect->Layout(kWidth, kHeight);
        return o;
    }

    const DrawList& Build() {
        builder.Build(scene, kWidth, kHeight, resources, list);
        return list;
    }

    Scene scene;
    Camera* camera = nullptr;
    FakeResources resources;
    DrawListBuilder builder;
    DrawList list;
};

// Meshes outside the view are left out; opaque ones come in groups by texture and mesh, textured
// first (the surfaces, handed to GL early) and near before far (so the depth test spares far
// pixels), a picture that does not exist draws plain; see-through ones follow, far to near, so
// they blend over what is behind.
TEST_F(DrawListBuilderTest, MeshesAreCulledGroupedAndOrderedForTheDepthTest) {
    Cube("Red", {0, 0, 0});
    Cube("Red", {1, 0, 5});
    Cube("Red", {0, 0, -20});  // behind the camera
    Cube("Wood", {0, 1, 2});
    Cube("Unknown", {0, -1, 2});
    Cube("Glass", {-1, 0, 1});
    Cube("Glass", {1, 0, 8});

    const DrawList& l = Build();
    ASSERT_TRUE(l.hasCamera);
    EXPECT_EQ(l.culled, 1);
    EXPECT_EQ(l.instances.size(), 6u);
    ASSERT_EQ(l.opaqueGroups, 2u) << "plain red and the plain stand-in in one group, wood in another";
    ASSERT_EQ(l.groups.size(), 3u) << "the see-through pair in one draw, far to near inside";
    EXPECT_EQ(l.groups[0].texture, 7u);
    EXPECT_TRUE(l.groups[0].repeat == false && !l.groups[0].mirrored);
    EXPECT_EQ(l.groups[1].texture, 0u);
    EXPECT_EQ(l.groups[1].count, 3u);
    // Inside the plain group, near to far along the view.
    const DrawList::MeshGroup& plain = l.groups[1];
    for (size_t k = plain.firstInstance + 1; k < plain.firstInstance + plain.count; ++k)
        EXPECT_LE(l.instances[k - 1].position[2], l.instances[k].position[2]);
    ASSERT_EQ(l.groups[2].count, 2u);
    EXPECT_FLOAT_EQ(l.instances[l.groups[2].firstInstance].position[2], 8.0f);
    EXPECT_FLOAT_EQ(l.instances[l.groups[2].firstInstance + 1].position[2], 1.0f);
    EXPECT_FLOAT_EQ(l.instances[l.groups[2].firstInstance + 1].color[3], 0.5f);
}

// The ground's layers come before everything, the lowest layer first whatever the distance, each
// layer grouped as usual; a see-through piece blends with the rest whatever its layer.
TEST_F(DrawListBuilderTest, GroundLayersComeFirstLowestFirst) {
    auto layer = [](GameObject* o, int n) { o->GetComponent<MeshRenderer>()->groundLayer = n; };
    layer(Cube("Wood", {0, 0, 1}), 2);
    layer(Cube("Red", {0, 0, 6}), 1);
    layer(Cube("Red", {1, 0, 5}), 2);
    Cube("Red", {0, 1, 2});
    layer(Cube("Glass", {0, 0, 3}), 1);

    const DrawList& l = Build();
    ASSERT_EQ(l.groundGroups, 3u);
    ASSERT_EQ(l.opaqueGroups, 4u);
    ASSERT_EQ(l.groups.size(), 5u);
    EXPECT_FLOAT_EQ(l.instances[l.groups[0].firstInstance].position[2], 6.0f) << "layer 1 first, far as it is";
    for (size_t g = 1; g < 3; ++g) {
        float z = l.instances[l.groups[g].firstInstance].position[2];
        EXPECT_TRUE(z == 1.0f || z == 5.0f) << "layer 2 next, wood and red apart";
    }
    EXPECT_FLOAT_EQ(l.instances[l.groups[3].firstInstance].position[1], 1.0f) << "then what stands";
    EXPECT_FLOAT_EQ(l.instances[l.groups[4].firstInstance].color[3], 0.5f);
}

// Flat rectangles: a blob shadow is a soft disc under what stands on it (listed before a
// sprite nearer the camera), a round picture is a shape, HUD pictures and text keep their kinds
// in runs of their own, and the HUD comes after the world.
TEST_F(DrawListBuilderTest, RectanglesComeInRunsOfOneKindWorldFirst) {
    GameObject* standing = Cube("Red", {0, 0, 0});
    standing->AddComponent<BlobShadow>()->radius = 0.6f;
    auto* sprite = scene.CreateObject("Sign")->AddComponent<SpriteRenderer>();
    sprite->sprite = "circle";
    sprite->gameObject().transform.SetLocalPosition({0, 2, -1});
    Hud({100, 100}, {80, 80})->AddComponent<UiImage>()->SetSprite("@coin");
    auto* text = Hud({200, 300}, {200, 40})->AddComponent<UiText>();
    text->text = "Hi!";
    text->fontSize = 30;

    const DrawList& l = Build();
    ASSERT_EQ(l.worldRuns.size(), 2u);
    EXPECT_EQ(ModeOf(l, l.worldRuns[0]), 3) << "the shadow first";
    EXPECT_EQ(ModeOf(l, l.worldRuns[1]), 2) << "the round sign, drawn as a shape";
    EXPECT_EQ(l.worldRuns[0].mode, 3);
    ASSERT_EQ(l.hudRuns.size(), 2u);
    EXPECT_EQ(l.hudRuns[0].mode, 0);
    EXPECT_EQ(l.hudRuns[0].texture, 25u) << "the picture's own texture";
    EXPECT_EQ(l.hudRuns[1].mode, 1);
    EXPECT_EQ(l.hudRuns[1].quadCount, 3u) << "a glyph a character";
    EXPECT_GT(l.hudRuns[0].firstQuad, l.worldRuns[1].firstQuad);
    EXPECT_EQ(l.quadVertices.size(), 4u * (1 + 1 + 1 + 3));
    EXPECT_EQ(l.hudWidth, kWidth);
    EXPECT_EQ(l.hudHeight, kHeight);
}

// Without a camera nothing of the world is listed, the HUD still is, on the default background.
TEST_F(DrawListBuilderTest, WithoutACameraOnlyTheHudIsListed) {
    Cube("Red", {0, 0, 0});
    Hud({100, 100}, {80, 80})->AddComponent<UiImage>()->SetSprite("@coin");
    scene.Destroy(&camera->gameObject());
    scene.EndFrame();

    const DrawList& l = Build();
    EXPECT_FALSE(l.hasCamera);
    EXPECT_TRUE(l.instances.empty());
    EXPECT_TRUE(l.worldRuns.empty());
    EXPECT_EQ(l.hudRuns.size(), 1u);
    EXPECT_FLOAT_EQ(l.background.b, DrawListBuilder::kBackground.b);
}

// The HUD's rectangles as centres, sizes, tilts and colours (the on-screen confetti is all of it).
struct Piece {
    float x, y, length, tilt, alpha;
    int colour;
};
std::vector<Piece> HudPieces(const DrawList& l) {
    std::vector<Piece> pieces;
    if (l.hudRuns.empty()) return pieces;
    for (size_t q = l.hudRuns.front().firstQuad; q * 4 < l.quadVertices.size(); ++q) {
        const DrawList::QuadVertex* v = &l.quadVertices[q * 4];
        float dx = v[1].position[0] - v[0].position[0], dy = v[1].position[1] - v[0].position[1];
        pieces.push_back({(v[0].position[0] + v[2].position[0]) / 2, (v[0].position[1] + v[2].position[1]) / 2,
                          std::hypot(dx, dy), std::fabs(std::atan2(dy, dx)), v[0].color[3] / 255.0f,
                          v[0].color[0] << 16 | v[0].color[1] << 8 | v[0].color[2]});
    }
    return pieces;
}

// A shower of confetti: many small pieces of several colours spread over the screen's width,
// tilted every way, falling from the top and fading, and gone when the burst is over; without
// the shower they are thrown up from the two edges as before.
TEST_F(DrawListBuilderTest, ConfettiShowerSpreadsFallsTumblesAndEndsWithItsBurst) {
    auto* effect = scene.CreateObject("Confetti")->AddComponent<ParticleEffect>();
    effect->onScreen = true;
    effect->count = 30;
    effect->duration = 1.2f;

    effect->Play();
    scene.Step(0.05f);
    std::vector<Piece> edges = HudPieces(Build());
    ASSERT_FALSE(edges.empty());
    for (const Piece& p : edges) EXPECT_TRUE(p.x < kWidth * 0.2f || p.x > kWidth * 0.8f) << p.x;

    effect->shower = true;
    effect->Play();
    auto at = [&](float seconds) {
        while (effect->Elapsed() < seconds - 1e-4f) scene.Step(0.05f);
        return HudPieces(Build());
    };
    std::vector<Piece> early = at(0.3f), late = at(1.0f);
    ASSERT_GE(early.size(), 100u);
    auto meanY = [](const std::vector<Piece>& ps) {
        float sum = 0;
        for (const Piece& p : ps) sum += p.y;
        return sum / static_cast<float>(ps.size());
    };
    float minX = kWidth, maxX = 0, maxLength = 0;
    std::set<int> colours;
    int tilted = 0;
    for (const Piece& p : early) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        maxLength = std::max(maxLength, p.length);
        colours.insert(p.colour);
        if (p.tilt > 0.3f && p.tilt < 2.8f) ++tilted;
    }
    EXPECT_LT(minX, kWidth * 0.15f);
    EXPECT_GT(maxX, kWidth * 0.85f);
    EXPECT_LT(maxLength, kWidth * 0.05f);
    EXPECT_GE(colours.size(), 6u);
    EXPECT_GT(tilted, static_cast<int>(early.size()) / 3);
    EXPECT_GT(meanY(early), kHeight * 0.6f);
    EXPECT_LT(meanY(late), meanY(early) - kHeight * 0.3f);
    EXPECT_LT(late.front().alpha, early.front().alpha);
    EXPECT_TRUE(at(1.25f).empty());
}

// An order's picture and bubble fade while the tagged player stands under them on screen, and
// only then; a sprite without the tag never fades.
TEST_F(DrawListBuilderTest, ABubbleFadesWhileThePlayerIsUnderItOnScreen) {
    GameObject* order = scene.CreateObject("Order");
    auto* sprite = order->AddComponent<SpriteRenderer>();
    sprite->sprite = "circle";
    sprite->color = {0, 1, 0, 1};
    sprite->bubble = Color{1, 1, 1, 1};
    GameObject* player = scene.CreateObject("Player");
    player->tag = "Player";
    struct Case {
        const char* tag;
        Vec3 player;
        int alpha;
    } cases[] = {{"Player", {0, -0.5f, 0}, 77}, {"Player", {4, -0.5f, 0}, 255}, {"", {0, -0.5f, 0}, 255},
                 {"Player", {0, -1.2f, 0}, 77}};
    for (const Case& c : cases) {
        sprite->fadeOverTag = c.tag;
        player->transform.SetLocalPosition(c.player);
        const DrawList& l = Build();
        int pictureAlpha = -1, bubbleAlpha = -1;
        for (size_t v = 0; v < l.quadVertices.size(); v += 4) {
            const auto& col = l.quadVertices[v].color;
            if (col[0] == 0 && col[1] == 255 && col[2] == 0) pictureAlpha = col[3];
            if (col[0] == 255 && col[1] == 255 && col[2] == 255) bubbleAlpha = col[3];
        }
        EXPECT_EQ(pictureAlpha, c.alpha) << c.tag << " at " << c.player.x << ", " << c.player.y;
        EXPECT_EQ(bubbleAlpha, c.alpha) << c.tag << " at " << c.player.x << ", " << c.player.y;
    }
}

// A button that cannot be pressed draws in its disabledColor when it has one, else in its own
// colour dimmed; one that can is drawn as it is.
TEST_F(DrawListBuilderTest, AButtonThatCannotBePressedDrawsInItsDisabledColour) {
    GameObject* o = Hud({100, 100}, {80, 40});
    o->AddComponent<UiImage>()->color = {0, 1, 0, 1};
    auto* button = o->AddComponent<UiButton>();
    struct Case {
        bool interactable;
        Color disabled;
        std::array<int, 4> drawn;
    } cases[] = {{true, {0.5f, 0.5f, 0.5f, 1}, {0, 255, 0, 255}},
                 {false, {0.5f, 0.5f, 0.5f, 1}, {128, 128, 128, 255}},
                 {false, {0, 0, 0, 0}, {0, 153, 0, 255}}};
    for (const Case& c : cases) {
        button->interactable = c.interactable;
        button->disabledColor = c.disabled;
        const DrawList& l = Build();
        ASSERT_EQ(l.hudRuns.size(), 1u);
        const auto& col = l.quadVertices[l.hudRuns[0].firstQuad * 4].color;
        EXPECT_EQ((std::array<int, 4>{col[0], col[1], col[2], col[3]}), c.drawn) << "interactable " << c.interactable;
    }
}

}  // namespace
}  // namespace eng
