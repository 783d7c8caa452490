/*
 * Draws small scenes with the GL renderer into a shared window, reads the pixels back and judges
 * them by the colour at chosen points or by how many differ from the background. The fixture sets
 * up the window, HUD size, camera and renderer, in that order; a test then adds objects and calls
 * Render, which draws and returns the frame. Where pixels cannot tell, as with culling, batching
 * and uploads, the tests read the renderer's own counters. Without a GL context the tests are
 * skipped.
 */
#include "engine/render/gl/GlRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "GlTestWindow.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/render/Image.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "tests/support/TempPath.h"

namespace eng {
namespace {

using test::kHeight;
using test::kWidth;
using test::PixelAt;
using test::Rgba;

// Changed counts a pixel as drawn only if it is more than 3 away from this colour in some channel,
// so test colours must stand clear of it.
constexpr Color kSky{0.1f, 0.2f, 0.3f, 1.0f};

// Adding a half rounds to the nearest byte: 0.5 gives 127.5, then 128. Nothing is clamped, so the
// input must lie between 0 and 1.
int Byte(float v) { return static_cast<int>(v * 255.0f + 0.5f); }

// The tolerance is in byte steps for each channel on its own; alpha is not compared.
bool Near(Rgba p, Color c, int tolerance = 2) {
    return std::abs(p.r - Byte(c.r)) <= tolerance && std::abs(p.g - Byte(c.g)) <= tolerance &&
           std::abs(p.b - Byte(c.b)) <= tolerance;
}

// A scene seen by a camera at z = -5 looking along +z, the HUD laid out for the window.
class GlRendererTest : public ::testing::Test {
public:  // the table-driven cases build scenes through these from lambdas
    void SetUp() override {
        window_ = test::SharedWindow();
        // The skip leaves SetUp here and keeps the test body from running, so the tests may use
        // window_ without a null check.
        if (!window_) GTEST_SKIP() << "no GL context: " << test::WindowProblem();
        width_ = window_->DrawableWidth();
        height_ = window_->DrawableHeight();
        scene_.System<UiSystem>().SetScreenSize(width_, height_);
        GameObject* cam = scene_.CreateObject("Camera");
        cam->transform.SetLocalPosition({0, 0, -5});
        camera_ = cam->AddComponent<Camera>();
        camera_->backgroundColor = kSky;
        // GL calls need a context, so this comes after the window. Each test has its own renderer,
        // which lets a test expect an exact number of uploads.
        renderer_.Init(RESTAURANT_SOURCE_DIR "/assets");
    }

    // The built-in cube is one unit wide, so the scale is the full size: 2 spans from -1 to 1
    // around the position.
    GameObject* Cube(const std::string& material, Vec3 position, Vec3 scale, GameObject* parent = nullptr) {
        GameObject* o = scene_.CreateObject("Cube", parent);
        o->transform.SetLocalPosition(position);
        o->transform.SetLocalScale(scale);
        o->AddComponent<MeshFilter>();
        o->AddComponent<MeshRenderer>()->SetMaterial(material);
        return o;
    }

    // Centre and size are in pixels from the bottom-left corner, the same origin At uses, so a
    // test can sample at the very centre it passed in. Layout is called by hand because Render
    // only draws.
    GameObject* Hud(Vec2 center, Vec2 size) {
        GameObject* o = scene_.CreateObject("Hud");
        auto* rect = o->AddComponent<RectElement>();
        rect->anchor = Anchor::BottomLeft;
        rect->position = center;
        rect->size = size;
        rect->Layout(width_, height_);
        return o;
    }

    std::vector<std::uint8_t> Render() {
        renderer_.Draw(scene_, width_, height_);
        return window_->ReadPixels();
    }

    // The buffer starts with the top row while y counts from the bottom, so tests should read
    // through this instead of indexing px themselves.
    Rgba At(const std::vector<std::uint8_t>& px, int x, int y) const { return PixelAt(px, width_, height_, x, y); }

    // Pixels in a box (bottom-left origin, inclusive) that differ from the background.
    int Changed(const std::vector<std::uint8_t>& px, int x0, int y0, int x1, int y1) const {
        // There is no bounds check: the box must lie inside the frame, and for the whole frame the
        // last corner is width - 1, height - 1.
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (!Near(At(px, x, y), kSky, 3)) ++n;
        return n;
    }

    // Shared between tests and not freed here.
    SdlWindow* window_ = nullptr;
    int width_ = 0, height_ = 0;
    Scene scene_;
    Camera* camera_ = nullptr;
    GlRenderer renderer_;
};

TEST_F(GlRendererTest, CubeShowsItsLitColourTheBackgroundFillsTheRestAndHudTextInks) {
    scene_.Data<MaterialLibrary>().Add("Red", {1, 0, 0, 1});
    Cube("Red", {0, 0, 0}, {2, 2, 2});
    // Centre x 60 and width 110 cover 5 to 115, and the height of 40 covers height - 45 to height
    // - 5: the very box whose ink is counted below.
    GameObject* label = Hud({60, static_cast<float>(height_) - 25}, {110, 40});
    auto* text = label->AddComponent<UiText>();
    text->text = "Hello";
    text->fontSize = 28;
    text->color = {1, 1, 1, 1};

    auto px = Render();
    Rgba center = At(px, width_ / 2, height_ / 2);
    EXPECT_GT(center.r, 120);  // the face towards the camera is lit, not black
    EXPECT_LT(center.g, 40);
    EXPECT_LT(center.b, 40);
    EXPECT_TRUE(Near(At(px, width_ - 2, 1), kSky)) << "corner should be the camera's background";

    // The label's box has ink, some of it as white as the text; the HUD's other corner has none.
    int inked = Changed(px, 5, height_ - 45, 115, height_ - 5);
    EXPECT_GT(inked, 100);
    // Glyph edges blend with the sky and count as ink without being white, so the solid strokes
    // are counted apart, with a wider tolerance.
    int white = 0;
    for (int y = height_ - 45; y <= height_ - 5; ++y)
        for (int x = 5; x <= 115; ++x)
            if (Near(At(px, x, y), {1, 1, 1, 1}, 20)) ++white;
    EXPECT_GT(white, 20);
    EXPECT_EQ(Changed(px, width_ - 40, height_ - 40, width_ - 5, height_ - 5), 0);
}

TEST_F(GlRendererTest, WithoutCameraOnlyBackgroundAndHudAreDrawn) {
    scene_.Destroy(&camera_->gameObject());
    // Ends the frame so that the destroyed camera is gone before drawing.
    scene_.EndFrame();
    scene_.Data<MaterialLibrary>().Add("Red", {1, 0, 0, 1});
    Cube("Red", {0, 0, 5}, {2, 2, 2});
    Hud({20, 20}, {20, 20})->AddComponent<UiImage>()->color = {0, 1, 0, 1};

    auto px = Render();
    // The sky colour went with the camera, so the renderer falls back to its own background, and
    // the cube must not show on it.
    EXPECT_TRUE(Near(At(px, width_ / 2, height_ / 2), GlRenderer::kBackground));
    EXPECT_TRUE(Near(At(px, 20, 20), {0, 1, 0, 1}));
}

TEST_F(GlRendererTest, HiddenDisabledAndOutOfViewMeshesAreNotDrawn) {
    scene_.Data<MaterialLibrary>().Add("Red", {1, 0, 0, 1});
    struct Case {
        const char* name;
        // Takes the fixture as an argument because the table is built before any case runs and the
        // scene is emptied between cases.
        std::function<void(GlRendererTest&)> build;
    };
    // Each case would show a red cube in plain view but for the one thing its name says. The last
    // one spans z = -11 to -9, behind the camera at -5.
    const Case cases[] = {
        {"inactive object", [](GlRendererTest& t) { t.Cube("Red", {0, 0, 0}, {2, 2, 2})->SetActive(false); }},
        {"inactive parent",
         [](GlRendererTest& t) {
             GameObject* parent = t.scene_.CreateObject("Parent");
             t.Cube("Red", {0, 0, 0}, {2, 2, 2}, parent);
             parent->SetActive(false);
         }},
        {"disabled renderer",
         [](GlRendererTest& t) { t.Cube("Red", {0, 0, 0}, {2, 2, 2})->GetComponent<MeshRenderer>()->enabled = false; }},
        {"no mesh filter",
         [](GlRendererTest& t) {
             GameObject* o = t.scene_.CreateObject("Bare");
             o->transform.SetLocalScale({2, 2, 2});
             o->AddComponent<MeshRenderer>()->SetMaterial("Red");
         }},
        {"behind the camera", [](GlRendererTest& t) { t.Cube("Red", {0, 0, -10}, {2, 2, 2}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loops over a copy of the roots, because destroying one changes the list being walked.
        // The camera stays, or an empty frame would prove nothing.
        for (GameObject* root : std::vector<GameObject*>(scene_.Roots()))
            if (root != &camera_->gameObject()) scene_.DestroyImmediate(root);
        c.build(*this);
        auto px = Render();
        EXPECT_EQ(Changed(px, 0, 0, width_ - 1, height_ - 1), 0);
        // An unchanged picture is not enough: the mesh must not even be submitted.
        EXPECT_EQ(renderer_.Stats().meshInstances, 0);
    }
}

// Counts changes of brightness along the middle row of the cube's face: tiles of a checker.
int CheckerEdges(const std::vector<std::uint8_t>& px, int width, int height) {
    int edges = 0;
    bool dark = false;
    int y = height / 2;
    for (int x = width / 2 - 45; x <= width / 2 + 45; ++x) {
        Rgba p = PixelAt(px, width, height, x, y);
        bool d = p.r < 150;
        // The first pixel only sets the starting shade; without this check a row that begins dark
        // would count one edge too many. Dark, dark, light, dark gives 2.
        if (x > width / 2 - 45 && d != dark) ++edges;
        dark = d;
    }
    return edges;
}

TEST_F(GlRendererTest, TextureWrapModeAndUvsEditedInPlaceShowOnTheFace) {
    auto& lib = scene_.Data<MaterialLibrary>();
    lib.Add("Checker", {1, 1, 1, 1}, "@checker");
    GameObject* cube = Cube("Checker", {0, 0, 0}, {1.2f, 1.2f, 0.1f});

    for (WrapMode mode : {WrapMode::Repeat, WrapMode::Clamp}) {
        SCOPED_TRACE(mode == WrapMode::Repeat ? "Repeat" : "Clamp");
        lib.GetTexture("@checker")->wrapMode = mode;
        // Otherwise the second round would start from the first one's tripled UVs, and its plain
        // count would already be tiled.
        cube->GetComponent<MeshFilter>()->SetSharedMesh(nullptr);  // back to the built-in UVs
        auto px = Render();
        const int plain = CheckerEdges(px, width_, height_);
        // Read after the first draw, so any rise from here on comes from the edit alone.
        const auto uploads = renderer_.Meshes()->UploadsMade();

        // Tile every face three times, editing the object's own copy after it was drawn.
        Mesh& mesh = cube->GetComponent<MeshFilter>()->GetMesh();
        // UVs from 0 to 1 now run to 3, so a repeating texture shows three times along each axis.
        // The check asks only for twice the edges, which leaves room for those that fall outside
        // the sampled stretch.
        for (Vec2& uv : mesh.uv) uv = uv * 3.0f;
        px = Render();
        const int tiled = CheckerEdges(px, width_, height_);
        if (mode == WrapMode::Repeat) {
            EXPECT_GT(renderer_.Meshes()->UploadsMade(), uploads) << "the edited copy must be uploaded again";
            EXPECT_GE(tiled, plain * 2) << "plain " << plain << " tiled " << tiled;
        } else {
            // Past the edge a clamped texture repeats its border texels: no more tiles appear.
            EXPECT_LE(tiled, plain + 1) << "plain " << plain << " tiled " << tiled;
        }
    }
}

TEST_F(GlRendererTest, TextureFilterChoosesBlendedOrSharpTexels) {
    auto& lib = scene_.Data<MaterialLibrary>();
    lib.Add("Checker", {1, 1, 1, 1}, "@checker");
    // Close up, with half the picture across the face: texels a few pixels wide, and an edge
    // between two cells in the middle of each row.
    GameObject* cube = Cube("Checker", {0, 0, -4}, {0.6f, 0.6f, 0.02f});
    // Halving the UVs puts a quarter of the picture on the face, half along each axis, so each
    // texel covers more pixels and blending between texels has room to show.
    for (Vec2& uv : cube->GetComponent<MeshFilter>()->GetMesh().uv) uv = uv * 0.5f;
    for (FilterMode filter : {FilterMode::Linear, FilterMode::Nearest}) {
        SCOPED_TRACE(filter == FilterMode::Linear ? "Linear" : "Nearest");
        lib.GetTexture("@checker")->filter = filter;
        auto px = Render();
        const int y = height_ / 2 - 30;
        // The two start at opposite ends, so the first sample replaces both.
        int lo = 255, hi = 0;
        for (int x = width_ / 2 - 50; x <= width_ / 2 + 50; ++x) {
            lo = std::min(lo, PixelAt(px, width_, height_, x, y).r);
            hi = std::max(hi, PixelAt(px, width_, height_, x, y).r);
        }
        ASSERT_GT(hi - lo, 40) << "the row must cross from a dark cell to a light one";
        // Pixels well between the two cells' shades: only blending between texels makes them.
        int between = 0;
        for (int x = width_ / 2 - 50; x <= width_ / 2 + 50; ++x) {
            int r = PixelAt(px, width_, height_, x, y).r;
            // Leaves out a fifth of the range at either end. With shades 60 and 210 only values
            // from 91 to 179 count, so small variations within a cell are not taken for blending.
            if (r > lo + (hi - lo) / 5 && r < hi - (hi - lo) / 5) ++between;
        }
        // Nearest takes one texel for each pixel, so not a single in-between shade is allowed.
        if (filter == FilterMode::Linear) EXPECT_GT(between, 0);
        else EXPECT_EQ(between, 0);
    }
}

TEST_F(GlRendererTest, EqualPerObjectCopiesShareOneUploadAndOneDrawCall) {
    scene_.Data<MaterialLibrary>().Add("Red", {1, 0, 0, 1});
    for (int i = 0; i < 10; ++i) {
        // Two rows of five, one unit apart: i = 7 lands at x = 0, y = 0.5. At half a unit wide the
        // cubes do not touch.
        GameObject* o = Cube("Red", {static_cast<float>(i % 5) - 2.0f, static_cast<float>(i / 5) - 0.5f, 3}, {0.5f, 0.5f, 0.5f});
        o->GetComponent<MeshFilter>()->GetMesh();  // its own, unchanged copy
    }
    Render();
    EXPECT_EQ(renderer_.Stats().meshInstances, 10);
    EXPECT_EQ(renderer_.Stats().drawCalls, 1);
    // Ten separate copies with equal contents end in one upload, so sharing must go by what a mesh
    // holds and not by which object it is.
    EXPECT_EQ(renderer_.Meshes()->UploadCount(), 1u);
}

TEST_F(GlRendererTest, SeeThroughMaterialBlendsOverWhatIsBehind) {
    auto& lib = scene_.Data<MaterialLibrary>();
    lib.Add("Red", {1, 0, 0, 1});
    lib.Add("Glass", {0, 0, 1, 0.5f});
    Cube("Red", {0, 0, 2}, {3, 3, 0.1f});
    Cube("Glass", {0, 0, 0}, {1, 1, 0.1f});
    auto px = Render();
    Rgba mixed = At(px, width_ / 2, height_ / 2);
    // Thirty pixels to the side the glass has ended and the red shows alone, which gives the
    // undimmed value to compare with.
    Rgba red = At(px, width_ / 2 + 30, height_ / 2);
    EXPECT_GT(mixed.b, 40);
    EXPECT_GT(mixed.r, 40);
    // At alpha 0.5 about half of the red comes through. Glass that drew nothing would leave it
    // equal, and opaque glass would remove it.
    EXPECT_LT(mixed.r, red.r - 30);
}

// The ground's layers are painted in order without a depth test: a higher layer covers a lower
// one even from behind it, and what stands is drawn over them (they leave no depth).
TEST_F(GlRendererTest, GroundLayersPaintInOrderAndWhatStandsCoversThem) {
    auto& lib = scene_.Data<MaterialLibrary>();
    lib.Add("Red", {1, 0, 0, 1});
    lib.Add("Green", {0, 1, 0, 1});
    lib.Add("Blue", {0, 0, 1, 1});
    Cube("Red", {0, 0, 0}, {3, 3, 0.1f})->GetComponent<MeshRenderer>()->groundLayer = 1;
    // Further from the camera than the red, so a depth test would hide it; its higher layer must
    // win.
    Cube("Green", {0, 0, 1}, {2, 2, 0.1f})->GetComponent<MeshRenderer>()->groundLayer = 2;
    // It has no layer and lies behind both sheets, so it shows only if they wrote no depth.
    Cube("Blue", {0, 0, 2}, {0.5f, 0.5f, 0.1f});
    auto px = Render();
    Rgba center = At(px, width_ / 2, height_ / 2);
    EXPECT_GT(center.b, 100);
    EXPECT_LT(center.g, 40);
    // Between the blue and the green's edge: green, though the red is nearer.
    Rgba ring = At(px, width_ / 2 + width_ / 10, height_ / 2);
    EXPECT_GT(ring.g, 100);
    EXPECT_LT(ring.r, 40);
}

// A picture the game registers is drawn for its exact name, over a symbol the name would match.
TEST_F(GlRendererTest, RegisteredPicturesAreDrawnByTheirExactName) {
    renderer_.Pictures().Add("@star", [] {
        Image red(8, 8);
        // Four bytes make a pixel, and only red and alpha are set. Green and blue keep what Image
        // starts with, which the check below needs to be close to 0.
        for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
        return red;
    });
    struct Case {
        const char* sprite;
        bool red;
    };
    // The second name merely begins with the registered one and must not pick up its picture.
    for (const Case c : {Case{"@star", true}, Case{"@stars", false}}) {
        SCOPED_TRACE(c.sprite);
        GameObject* o = Hud({100, 150}, {80, 80});
        o->AddComponent<UiImage>()->sprite = c.sprite;
        auto px = Render();
        Rgba middle = At(px, 100, 150);
        if (c.red) EXPECT_TRUE(middle.r > 240 && middle.g < 10 && middle.b < 10) << middle.r << " " << middle.g;
        else EXPECT_FALSE(middle.r > 240 && middle.g < 10 && middle.b < 10) << "a symbol, not the registered picture";
        // Both cases use the same spot, so the first image has to go before the second is drawn.
        scene_.DestroyImmediate(o);
    }
}

TEST_F(GlRendererTest, HudImagesDrawInHierarchyOrderAndReadPixelsRunsTopDown) {
    Hud({100, 280}, {60, 30})->AddComponent<UiImage>()->color = {0, 1, 0, 1};
    Hud({100, 280}, {20, 20})->AddComponent<UiImage>()->color = {1, 0, 1, 1};  // later, on top
    auto px = Render();
    EXPECT_TRUE(Near(At(px, 100, 280), {1, 0, 1, 1}));
    // The green covers x from 70 to 130 and the later image only 90 to 110, so 120 shows the lower
    // one.
    EXPECT_TRUE(Near(At(px, 120, 280), {0, 1, 0, 1}));
    // Row 20 from the top of the picture is y = height - 21 from the bottom.
    const size_t topRow = 20;
    // Indexes the buffer directly to pin its row order. The point falls on the green image, y from
    // 265 to 295, only if height - 21 lies in that range, so the test relies on a window about 300
    // pixels high.
    const std::uint8_t* p = &px[(topRow * static_cast<size_t>(width_) + 120) * 4];
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[0], 0);
}

TEST_F(GlRendererTest, SpritesWorldTextAndPlayingParticlesDraw) {
    struct Case {
        const char* name;
        std::function<void(GlRendererTest&, GameObject&)> add;
    };
    // A sprite whose picture cannot be found must still draw something instead of vanishing.
    const Case cases[] = {
        {"generated icon sprite", [](GlRendererTest&, GameObject& o) { o.AddComponent<SpriteRenderer>()->sprite = "star"; }},
        {"missing picture sprite", [](GlRendererTest&, GameObject& o) { o.AddComponent<SpriteRenderer>()->sprite = "pictures/none.png"; }},
        {"world text",
         [](GlRendererTest&, GameObject& o) {
             auto* t = o.AddComponent<WorldText>();
             t->text = "$88";
             t->fontSize = 1.0f;
         }},
        {"particles", [](GlRendererTest&, GameObject& o) { o.AddComponent<ParticleEffect>()->Play(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GameObject* root : std::vector<GameObject*>(scene_.Roots()))
            if (root != &camera_->gameObject()) scene_.DestroyImmediate(root);
        GameObject* o = scene_.CreateObject("Thing");
        c.add(*this, *o);
        scene_.Step(0.1f);  // particles spread out
        auto px = Render();
        EXPECT_GT(Changed(px, width_ / 2 - 60, height_ / 2 - 60, width_ / 2 + 60, height_ / 2 + 60), 30);
        // All four kinds must be counted as quads, not only leave ink.
        EXPECT_GT(renderer_.Stats().quads, 0);
    }
}

TEST_F(GlRendererTest, StoppedParticlesDrawNothing) {
    GameObject* o = scene_.CreateObject("Burst");
    auto* effect = o->AddComponent<ParticleEffect>();
    effect->duration = 0.5f;
    effect->Play();
    scene_.Step(0.6f);
    // Makes sure the burst is over, 0.6 s against a duration of 0.5 s, so that an empty frame says
    // something about stopped effects.
    ASSERT_FALSE(effect->IsPlaying());
    auto px = Render();
    EXPECT_EQ(Changed(px, 0, 0, width_ - 1, height_ - 1), 0);
}

TEST_F(GlRendererTest, SavePngWritesTheFrameAsDrawn) {
    Hud({50, 50}, {40, 40})->AddComponent<UiImage>()->color = {1, 0.5f, 0, 1};
    auto px = Render();
    std::string path = testing_support::TempPath("render_gl_shot.png");
    std::string error;
    ASSERT_TRUE(window_->SavePng(path, &error)) << error;
    Image read;
    ASSERT_TRUE(Image::LoadFile(path, read, &error)) << error;
    EXPECT_EQ(read.width, width_);
    EXPECT_EQ(read.height, height_);
    // Compares every byte, so size, row order and alpha must all survive the trip through the
    // file.
    EXPECT_EQ(read.rgba, px);
    std::remove(path.c_str());

    // A failed save returns false and names the path in the error, so the caller can tell which
    // file it was.
    EXPECT_FALSE(window_->SavePng("/nonexistent-folder/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos);
}

}  // namespace
}  // namespace eng
