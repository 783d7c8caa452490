/*
 * Checks how UI elements turn an anchor and a pixel offset into a screen position, and how the two
 * stay in step when elements move or the screen is resized. Elements are built directly through
 * Make() or loaded from JSON, and the UI system holds the current screen size. The transform
 * carries the position for the current screen, so moving it changes the offset that the next
 * resize keeps.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

namespace eng {
namespace {

class RectElementTest : public ::testing::Test {
protected:
    // The HUD test names RectElement in JSON, so the component types are registered before each
    // test runs.
    void SetUp() override { RegisterUiComponents(); }
    // The returned pointer belongs to the scene's object and must not be deleted. Without a parent
    // the element is a root object.
    RectElement* Make(Anchor anchor, Vec2 offset, GameObject* parent = nullptr) {
        GameObject* o = scene.CreateObject("Element", parent);
        scene.BeginBatch();  // so Awake sees the values below
        auto* e = o->AddComponent<RectElement>();
        e->anchor = anchor;
        e->position = offset;
        scene.EndBatch();
        return e;
    }
    Scene scene;
};

void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST_F(RectElementTest, AnchorsPlaceElementsOnAnyScreenAndRoundTrip) {
    struct Case {
        Anchor anchor;
        Vec2 offset;
        Vec2 onPortrait;  // 720 x 1280, where the system starts
        Vec2 onTablet;    // 1536 x 2048
    };
    // Offsets are pixels from the anchor point, with y pointing up: TopRight {-120, -50} gives 720
    // - 120 = 600 and 1280 - 50 = 1230 on the portrait screen.
    const Case cases[] = {
        {Anchor::BottomLeft, {60, 80}, {60, 80}, {60, 80}},
        {Anchor::Bottom, {0, 150}, {360, 150}, {768, 150}},
        {Anchor::BottomRight, {-60, 80}, {660, 80}, {1476, 80}},
        {Anchor::Left, {40, 0}, {40, 640}, {40, 1024}},
        {Anchor::Center, {10, -20}, {370, 620}, {778, 1004}},
        {Anchor::Right, {-40, 10}, {680, 650}, {1496, 1034}},
        {Anchor::TopLeft, {100, -50}, {100, 1230}, {100, 1998}},
        {Anchor::Top, {0, -90}, {360, 1190}, {768, 1958}},
        {Anchor::TopRight, {-120, -50}, {600, 1230}, {1416, 1998}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        RectElement* e = Make(c.anchor, c.offset);
        // The transform is the pixel position.
        ExpectNear(e->ScreenPosition(), c.onPortrait);
        EXPECT_EQ(e->transform().Position(), (Vec3{c.onPortrait.x, c.onPortrait.y, 0}));
        ExpectNear(e->ScreenPosition(720, 1280), c.onPortrait);
        ExpectNear(e->ScreenPosition(1536, 2048), c.onTablet);
        // Given for one screen size, read back for that size; placed for the current one.
        e->SetScreenPosition({500, 700}, 1536, 2048);
        ExpectNear(e->ScreenPosition(1536, 2048), {500, 700});
        // For Center, {500, 700} on the tablet is an offset of {-268, -324}, which puts the
        // element at {92, 316} on the current screen.
        ExpectNear(e->ScreenPosition(), e->ScreenPosition(720, 1280));
        e->SetScreenPosition({333, 444});
        ExpectNear(e->ScreenPosition(), {333, 444});
        ExpectNear(e->ScreenPosition(720, 1280), {333, 444});
    }
}

TEST_F(RectElementTest, ResizeKeepsEachElementsOffsetFromItsAnchor) {
    RectElement* money = Make(Anchor::TopRight, {-100, -60});
    RectElement* panel = Make(Anchor::Center, {0, 0});
    RectElement* close = Make(Anchor::Center, {200, 300}, &panel->gameObject());
    RectElement* knob = Make(Anchor::BottomLeft, {0, 0});
    knob->transform().SetPosition({250, 400, 0});  // moved at run time, as the joystick does

    UiSystem& ui = scene.System<UiSystem>();
    ui.SetScreenSize(1080, 1920);
    ExpectNear(money->ScreenPosition(), {980, 1860});
    ExpectNear(panel->ScreenPosition(), {540, 960});
    // The panel shifts by {180, 320}, and the child goes from {560, 940} by the same amount.
    // Shifting it once more for itself would give {920, 1580}.
    ExpectNear(close->ScreenPosition(), {740, 1260});  // not moved twice with its parent
    ExpectNear(knob->ScreenPosition(), {250, 400});
    // Resizing moves the transform and leaves the offset as it was.
    ExpectNear(money->position, {-100, -60});

    // A moved element keeps its new offset through the next resize.
    money->transform().SetPosition({900, 1800, 0});
    // {900, 1800} on 1080 x 1920 is {-180, -120} from the top right corner, so the smaller screen
    // puts it at {540, 1160}.
    ui.SetScreenSize(720, 1280);
    ExpectNear(money->ScreenPosition(), {540, 1160});
    ExpectNear(money->Offset(), {-180, -120});
}

TEST_F(RectElementTest, LoadedHudIsLaidOutForTheScreenAndHitsItsScaledRect) {
    // Set before loading, so the top left anchor lies at y = 1920 and the element at 1920 - 50 =
    // 1870.
    scene.System<UiSystem>().SetScreenSize(1080, 1920);
    LoadSceneJson(scene, Json::parse(R"({"objects": [{"name": "Hud", "children": [
        {"name": "Money", "scale": [2, 0.5, 1], "components": [
            {"type": "RectElement", "anchor": "TopLeft", "position": [150, -50], "size": [200, 80]}]}]}]})"),
                  "hud.json");
    RectElement* money = scene.FindFirst<RectElement>();
    ASSERT_NE(money, nullptr);
    ExpectNear(money->ScreenPosition(), {150, 1870});
    // Size 200 x 80 times scale 2 and 0.5 is 400 x 40, centred on the element: 200 pixels to
    // either side and 20 up and down.
    EXPECT_TRUE(money->Contains({150 + 199, 1870 + 19}));
    EXPECT_FALSE(money->Contains({150 + 201, 1870}));
    EXPECT_FALSE(money->Contains({150, 1870 + 21}));
    // The dump is a flat list: Hud comes first, and its child Money is entry 1.
    Json dumped = DumpSceneState(scene)["objects"][1]["components"]["RectElement"];
    EXPECT_EQ(dumped["screenPosition"], Json::parse("[150, 1870]"));
    EXPECT_EQ(dumped["anchor"], "TopLeft");

    Scene bad;
    // A negative width has to make loading fail with an exception.
    EXPECT_THROW(LoadSceneJson(bad, Json::parse(R"({"objects": [{"components": [
        {"type": "RectElement", "size": [-1, 10]}]}]})"), "hud.json"), std::exception);
}

}  // namespace
}  // namespace eng
