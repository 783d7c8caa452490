/*
 * Checks how pointer presses become button clicks, from a small HUD loaded out of JSON to the
 * bound method that counts them. The fixture registers the component types, then each test builds
 * its own Scene and calls Load to find the counter and the two buttons. Two tests feed positions
 * straight to UiSystem::ProcessPointer; the third sends input events through an Input service and
 * scene steps, so layout and pointer reading are covered too.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

namespace eng {
namespace {

// What buttons call in these tests.
class ClickCounter : public Component {
public:
    int clicks = 0;
    // Starts at 0 and is not reset between gestures, so reading 7 shows that the JSON argument
    // reached Buy.
    int lastArgument = 0;
    void Count() { ++clicks; }
    void Buy(int item) {
        ++clicks;
        lastArgument = item;
    }
    // The strings here are what onClick names in kHud; renaming one without the other breaks the
    // binding.
    static void Reflect(Reflector<ClickCounter>& r) {
        r.Field("clicks", &ClickCounter::clicks).Method("Count", &ClickCounter::Count).Method("Buy", &ClickCounter::Buy);
    }
};

// A HUD on a 720 x 1280 screen: "Play" at (360, 200), 200 x 100; "Shop" overlapping its right
// half, later in the hierarchy; a label child on "Play"; a full-screen blocker, hidden.
const char* kHud = R"({"objects": [
  {"id": "hud", "name": "Hud", "components": [{"type": "ClickCounter"}]},
  {"name": "Play", "components": [
     {"type": "RectElement", "anchor": "Bottom", "position": [0, 200], "size": [200, 100]},
     {"type": "UiButton", "onClick": {"target": {"ref": "hud"}, "component": "ClickCounter", "method": "Count"}}],
   "children": [{"name": "Label", "components": [
     {"type": "RectElement", "anchor": "Bottom", "position": [-80, 200], "size": [30, 30]},
     {"type": "UiImage", "sprite": "pictures/play.png"}]}]},
  {"name": "Shop", "components": [
     {"type": "RectElement", "anchor": "Bottom", "position": [100, 200], "size": [100, 100]},
     {"type": "UiButton", "onClick": {"target": {"ref": "hud"}, "component": "ClickCounter", "method": "Buy",
                                      "argument": 7}}]},
  {"name": "Blocker", "active": false, "components": [
     {"type": "RectElement", "anchor": "Center", "size": [720, 1280]}, {"type": "UiImage"}]}
]})";

class UiButtonTest : public ::testing::Test {
protected:
    // Registration has to precede Load, since the loader finds component types by the names
    // written in the JSON.
    void SetUp() override {
        RegisterUiComponents();
        Registry::Instance().Register<ClickCounter>("ClickCounter");
    }
    // The pointers belong to the scene passed in, so they are good only while that scene lives.
    void Load(Scene& s) {
        LoadSceneJson(s, Json::parse(kHud), "hud.json");
        counter = s.FindFirst<ClickCounter>();
        play = s.FindByPath("Play")->GetComponent<UiButton>();
        shop = s.FindByPath("Shop")->GetComponent<UiButton>();
    }
    ClickCounter* counter = nullptr;
    UiButton* play = nullptr;
    UiButton* shop = nullptr;
};

TEST_F(UiButtonTest, PressAndReleaseOverTheSameButtonClicksIt) {
    Scene scene;
    Load(scene);
    UiSystem& ui = scene.System<UiSystem>();
    // Play spans x 260 to 460 and Shop 410 to 510, both y 150 to 250. So x 300 hits Play alone,
    // 420 hits both, and 280 lies on the label inside Play.
    const Vec2 playOnly{300, 200}, shopArea{420, 200}, label{280, 200}, outside{100, 600};
    struct Gesture {
        const char* name;
        Vec2 down, up;
        int playClicks, shopClicks;
    };
    const Gesture gestures[] = {
        {"tap on play", playOnly, playOnly, 1, 0},
        {"slide within play", {270, 170}, {320, 240}, 1, 0},
        {"tap on its label", label, label, 1, 0},
        {"overlap goes to the later one", shopArea, shopArea, 0, 1},
        {"released elsewhere", playOnly, outside, 0, 0},
        {"released on another button", playOnly, shopArea, 0, 0},
        {"pressed elsewhere, released over", outside, playOnly, 0, 0},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // Each gesture counts from zero, which keeps a failing row from upsetting the next.
        counter->clicks = 0;
        int before = 0;
        ui.ProcessPointer(true, false, g.down);
        EXPECT_EQ(counter->clicks, before);  // nothing on the way down
        ui.ProcessPointer(false, true, g.up);
        EXPECT_EQ(counter->clicks, g.playClicks + g.shopClicks);
        if (g.shopClicks) {
            EXPECT_EQ(counter->lastArgument, 7);
        }
        EXPECT_EQ(ui.PressedButton(), nullptr);
    }
    counter->clicks = 0;
    // With both flags set in one call, the press must be handled before the release, or the click
    // is lost.
    ui.ProcessPointer(true, true, playOnly);  // down and up within one frame
    EXPECT_EQ(counter->clicks, 1);
}

TEST_F(UiButtonTest, DisabledHiddenAndCoveredButtonsDoNothing) {
    Scene scene;
    Load(scene);
    UiSystem& ui = scene.System<UiSystem>();
    const Vec2 playOnly{300, 200}, shopArea{420, 200};
    // Returns the clicks of this tap alone, because the counter is cleared first.
    auto tap = [&](Vec2 p) {
        counter->clicks = 0;
        ui.ProcessPointer(true, false, p);
        ui.ProcessPointer(false, true, p);
        return counter->clicks;
    };
    play->interactable = false;
    EXPECT_EQ(tap(playOnly), 0);
    EXPECT_FALSE(play->Press());
    EXPECT_EQ(counter->clicks, 0);
    play->interactable = true;

    // Made non-interactable while held: no click on release.
    ui.ProcessPointer(true, false, playOnly);
    EXPECT_EQ(ui.PressedButton(), play);
    play->interactable = false;
    ui.ProcessPointer(false, true, playOnly);
    EXPECT_EQ(counter->clicks, 0);
    play->interactable = true;

    // A non-interactable button on top still takes the hit.
    shop->interactable = false;
    // Play lies under x 420 as well, so a hit falling through Shop would call Count and give 1.
    EXPECT_EQ(tap(shopArea), 0);
    shop->interactable = true;

    play->gameObject().SetActive(false);
    EXPECT_EQ(tap(playOnly), 0);
    EXPECT_FALSE(play->Press());
    play->gameObject().SetActive(true);
    EXPECT_EQ(tap(playOnly), 1);

    // An opened full-screen panel covers the HUD.
    GameObject* blocker = scene.FindByPath("Blocker");
    blocker->SetActive(true);
    // No button reaches (10, 10); only the 720 x 1280 blocker does.
    EXPECT_TRUE(ui.IsPointerOverUi({10, 10}));
    EXPECT_EQ(tap(playOnly), 0);
    blocker->SetActive(false);
    EXPECT_FALSE(ui.IsPointerOverUi({10, 10}));
    EXPECT_TRUE(ui.IsPointerOverUi(playOnly));

    // Code-wired listeners run with the bound method.
    int heard = 0;
    play->AddListener([&] { ++heard; });
    EXPECT_EQ(tap(playOnly), 1);
    EXPECT_EQ(heard, 1);
}

TEST_F(UiButtonTest, ReadsPointerAndScreenFromTheInputService) {
    // Declared before the scene, so the input and services outlive it.
    Input input(1080, 1920);
    Services services;
    services.Provide(&input);
    Scene scene(&services);
    Load(scene);
    // Laid out for the input's screen from the start: Play's centre is at (540, 200).
    EXPECT_EQ(play->transform().Position(), (Vec3{540, 200, 0}));

    input.BeginFrame({InputEvent::Down(0, 500, 210)});
    scene.Step(0.016f);
    EXPECT_EQ(counter->clicks, 0);
    // The Up carries no position, so the release falls where the Move left the pointer, (520,
    // 190), still on Play.
    input.BeginFrame({InputEvent::Move(0.02, 520, 190), InputEvent::Up(0.03)});
    scene.Step(0.016f);
    EXPECT_EQ(counter->clicks, 1);

    // Released elsewhere, then pressed again on Play within one frame: no click yet.
    input.BeginFrame({InputEvent::Down(0.05, 500, 210)});
    scene.Step(0.016f);
    // The frame ends with the pointer on Play, so judging the release by the last position would
    // wrongly count a click. The Up has to be matched with its own point, (50, 50).
    input.BeginFrame({InputEvent::Up(0.06, 50, 50), InputEvent::Down(0.07, 500, 210)});
    scene.Step(0.016f);
    EXPECT_EQ(counter->clicks, 1);
    input.BeginFrame({InputEvent::Up(0.08)});
    scene.Step(0.016f);
    // The second count shows that the Down in the mixed frame did start a new press.
    EXPECT_EQ(counter->clicks, 2);

    // A resize reaches the layout.
    input.SetScreenSize(720, 1280);
    input.BeginFrame({});
    scene.Step(0.016f);
    // The middle of the lower edge moves to 720 / 2 = 360 once a frame has been stepped.
    EXPECT_EQ(play->transform().Position(), (Vec3{360, 200, 0}));
}

}  // namespace
}  // namespace eng
