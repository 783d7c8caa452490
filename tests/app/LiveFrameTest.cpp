/*
 * Steps the live frame by hand against a scripted platform and checks what a frame does with
 * input, screen size, quitting and elapsed time. A test sets the platform's or the options'
 * fields, calls Step, then reads the outcome from the engine's input, the present count or the
 * returned result. The play works on the world's own options, platform and engine, so a field
 * changed between steps counts from the next step on.
 */
#include "app/LiveFrame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "tests/support/TempPath.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

// A platform whose input, size and close button the test sets frame by frame.
class ScriptedPlatform : public eng::LivePlatform {
public:
    std::vector<eng::InputEvent> next;
    int width = 360, height = 640;
    bool resized = false, quit = false;
    int presents = 0;

    // Hands the list over and leaves it empty, so events reach one frame only. The resize flag
    // below is spent the same way, while quit stays set once a test sets it.
    std::vector<eng::InputEvent> TakeEvents() override { return std::exchange(next, {}); }
    bool QuitRequested() const override { return quit; }
    bool UpdateSize() override { return std::exchange(resized, false); }
    int DrawableWidth() const override { return width; }
    int DrawableHeight() const override { return height; }
    void Present() override { ++presents; }
};

// The live frame on an empty scene; the renderer is never given a GL context, so it lists and
// draws nothing, and the frame's order is what is tested.
struct LiveWorld {
    // Members are built in this order: the file must exist before the world loads it, and the play
    // comes last because it is made from those above.
    std::string scene = WriteEmptyScene();
    TestWorld world{scene};
    app::Options options;
    ScriptedPlatform platform;
    eng::GlRenderer renderer;
    app::RunInput input;
    app::LivePlay play{options, platform, *world.engine, renderer, input};

    // The platform starts with no resize to report, so the first fit has to be made here.
    LiveWorld() { app::FitScreen(play); }
    ~LiveWorld() { std::remove(scene.c_str()); }
    app::LiveFrameResult Step(double dt = 0.02) { return app::StepLiveFrame(play, dt); }
    const eng::Input& In() { return world.engine->GetInput(); }

    // Static, as it runs while the first member is being built. The temporary stream closes at the
    // end of its statement, so the file is complete before the world opens it.
    static std::string WriteEmptyScene() {
        std::string path = TempPath("live_frame.json");
        std::ofstream(path) << R"({"objects": []})";
        return path;
    }
};

TEST(LiveFrame, PointerEventsReachTheGameInLogicalPixelsAtTheFramesGameTime) {
    LiveWorld w;
    EXPECT_EQ(w.play.screen.width, 720);  // 360x640 drawable, 1280 logical pixels high
    // The scale is 1280 / 640 = 2, so (90, 160) arrives as (180, 320).
    w.platform.next = {eng::InputEvent::Down(0, 90, 160)};
    w.Step();
    EXPECT_TRUE(w.In().GetPointerDown());
    EXPECT_FLOAT_EQ(w.In().PointerPosition().x, 180);
    EXPECT_FLOAT_EQ(w.In().PointerPosition().y, 320);
}

TEST(LiveFrame, DeveloperKeysPassOnlyWhenAskedForAndTheOverlayKeyStaysWithTheRunner) {
    struct Case {
        int key;
        bool devKeys;
        bool reachesGame;
        bool overlay;
    };
    const Case cases[] = {
        {'m', false, false, false},
        {'m', true, true, false},
        {'p', false, false, false},
        {'x', false, true, false},
        {'f', false, false, true},
    };
    for (const Case& c : cases) {
        // A fresh world for each key, so an overlay opened by one case cannot show in the next.
        LiveWorld w;
        w.options.devKeys = c.devKeys;
        w.platform.next = {eng::InputEvent::KeyPress(0, c.key)};
        w.Step();
        EXPECT_EQ(w.In().GetKeyDown(c.key), c.reachesGame) << char(c.key) << " dev keys " << c.devKeys;
        EXPECT_EQ(w.play.overlay, c.overlay) << char(c.key);
        EXPECT_EQ(w.world.scene().FindByPath("DevOverlay") != nullptr, c.overlay) << char(c.key);
    }
}

TEST(LiveFrame, EachFrameShowsTheOneBeforeAndTheLastIsShownWhenPlayEnds) {
    LiveWorld w;
    // The first step has no earlier frame to show. Three steps therefore present twice, and
    // PresentLast shows the third.
    const bool presented[] = {false, true, true};
    for (bool expected : presented) EXPECT_EQ(w.Step().presented, expected);
    EXPECT_EQ(w.platform.presents, 2);
    EXPECT_TRUE(app::PresentLast(w.play));
    EXPECT_FALSE(app::PresentLast(w.play)) << "nothing is left to show";
    EXPECT_EQ(w.platform.presents, 3);
}

TEST(LiveFrame, AResizeRefitsTheScreenBeforeTheFramesEventsAreScaled) {
    LiveWorld w;
    w.platform.width = 640;
    w.platform.height = 320;
    w.platform.resized = true;
    // The new scale is 1280 / 320 = 4, giving (1280, 640). Scaled by the old 2, the pointer would
    // land at (640, 320).
    w.platform.next = {eng::InputEvent::Down(0, 320, 160)};
    w.Step();
    EXPECT_EQ(w.In().ScreenWidth(), 2560);
    EXPECT_EQ(w.In().ScreenHeight(), 1280);
    EXPECT_FLOAT_EQ(w.In().PointerPosition().x, 1280);
    EXPECT_FLOAT_EQ(w.In().PointerPosition().y, 640);
}

TEST(LiveFrame, AQuitStepsNothingAndSecondsOfGameTimeFinish) {
    LiveWorld w;
    w.platform.quit = true;
    EXPECT_TRUE(w.Step().quit);
    EXPECT_EQ(w.world.engine->FrameCount(), 0u);
    EXPECT_EQ(w.platform.presents, 0);

    LiveWorld timed;
    timed.options.seconds = 0.05;
    // Game time reaches 0.02, 0.04 and 0.06, so the third step is the first past 0.05.
    const bool finished[] = {false, false, true};
    for (bool expected : finished) EXPECT_EQ(timed.Step(0.02).finished, expected);
}

TEST(LiveFrame, FrameSecondsAreCappedAndNeverZero) {
    // Elapsed time is held between 1e-4 and 0.1: a clock that went back gives 1e-4, and a stall of
    // 5 s gives 0.1.
    const std::pair<double, double> cases[] = {{-1, 1e-4}, {0, 1e-4}, {0.016, 0.016}, {0.1, 0.1}, {5, 0.1}};
    for (auto [elapsed, expected] : cases) EXPECT_DOUBLE_EQ(app::LiveFrameSeconds(elapsed), expected) << elapsed;
}

}  // namespace
