/*
 * Pushes hand-made SDL events into SDL's queue and checks which InputEvents the window's
 * TakeEvents turns them into, along with its size, quit and driver state. The fixture borrows the
 * one shared window, so what a test leaves behind reaches the next one. That is why SetUp drains
 * the queue first and the resize test puts the old size back. Expected positions are in drawable
 * units with the origin at the bottom left, while SDL counts y from the top.
 */
#include "engine/platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "GlTestWindow.h"
#include "engine/platform/sdl/PlatformError.h"

namespace eng {
namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = test::SharedWindow();
        // A skip in SetUp keeps the test body from running, so the tests use window_ without a
        // null check.
        if (!window_) GTEST_SKIP() << "no window: " << test::WindowProblem();
        window_->TakeEvents();  // whatever the driver queued on its own
        w_ = static_cast<float>(window_->DrawableWidth());
        h_ = static_cast<float>(window_->DrawableHeight());
    }

    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error. A failed ASSERT here leaves only this helper; the calling test runs on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The default which of 0 stands for a real mouse; SDL_TOUCH_MOUSEID marks a mouse event that
    // SDL derived from a touch.
    static SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event Motion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downward,
    // unlike the pixel positions of the mouse helpers.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event KeyDown(SDL_Keycode sym, int repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    }

    // Not owned: the static pointer inside SharedWindow keeps the window alive between tests.
    SdlWindow* window_ = nullptr;
    float w_ = 0, h_ = 0;
};

TEST_F(SdlWindowTest, MousePressAndReleaseInOneFrameBothArriveInOrderWithYFlipped) {
    Push(Motion(10, 20));
    Push(Button(SDL_MOUSEBUTTONDOWN, 10, 20));
    Push(Motion(30, 40));
    Push(Button(SDL_MOUSEBUTTONUP, 30, 40));
    std::vector<InputEvent> events = window_->TakeEvents();
    ASSERT_EQ(events.size(), 4u);
    // In a window 300 high, SDL's y of 20 becomes 280 and 40 becomes 260.
    EXPECT_EQ(events[0], InputEvent::Move(0, 10, h_ - 20));
    EXPECT_EQ(events[1], InputEvent::Down(0, 10, h_ - 20));
    EXPECT_EQ(events[2], InputEvent::Move(0, 30, h_ - 40));
    EXPECT_EQ(events[3], InputEvent::Up(0, 30, h_ - 40));
}

TEST_F(SdlWindowTest, OnlyTheLeftButtonAndRealMouseEventsCount) {
    Push(Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));
    Push(Button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT));
    // What SDL makes up from a touch comes again as finger events: those are the ones we use.
    Push(Button(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Push(Motion(6, 6, SDL_TOUCH_MOUSEID));
    Push(Button(SDL_MOUSEBUTTONUP, 6, 6, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    // A release without a press of ours is not passed on.
    Push(Button(SDL_MOUSEBUTTONUP, 7, 7));
    // A dropped press that still marked the pointer as held could let the last left release
    // through as an Up.
    EXPECT_TRUE(window_->TakeEvents().empty());
}

TEST_F(SdlWindowTest, FirstFingerIsThePointerOtherFingersAreIgnored) {
    Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));   // second finger
    Push(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f));
    Push(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
    Push(Finger(SDL_FINGERUP, 8, 0.8f, 0.8f));
    Push(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
    // Finger 7 is already up, so this one is not dropped for being a second finger; its touch id
    // has to be the reason.
    Push(Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));  // touch made up from the mouse
    std::vector<InputEvent> events = window_->TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    // At 200 by 300 this is x 100 and y 225. The fractions used are exact in binary, so comparing
    // floats for equality works here.
    EXPECT_EQ(events[0], InputEvent::Down(0, 0.5f * w_, 0.75f * h_));
    EXPECT_EQ(events[1], InputEvent::Move(0, 0.25f * w_, 0.5f * h_));
    EXPECT_EQ(events[2], InputEvent::Up(0, 0.25f * w_, 0.5f * h_));
}

TEST_F(SdlWindowTest, KeysArriveAsLowercaseAsciiWithoutRepeats) {
    struct Case {
        SDL_Keycode sym;
        int repeat;
        int expected;  // 0: dropped
    };
    // SDLK_LEFT and SDLK_LSHIFT lie outside ASCII and are dropped. SDLK_KP_ENTER lies outside it
    // too but must still arrive as 13, the same as Return.
    const Case cases[] = {
        {SDLK_p, 0, 'p'},        {SDLK_p, 1, 0},           {SDLK_ESCAPE, 0, 27}, {SDLK_SPACE, 0, ' '},
        {SDLK_RETURN, 0, 13},    {SDLK_KP_ENTER, 0, 13},   {SDLK_5, 0, '5'},     {SDLK_LEFT, 0, 0},
        {SDLK_LSHIFT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        Push(KeyDown(c.sym, c.repeat));
        // Polling after each key ties the result to one case and leaves the queue empty for the
        // next.
        std::vector<InputEvent> events = window_->TakeEvents();
        if (c.expected == 0) {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0], InputEvent::KeyPress(0, c.expected));
        }
    }
}

TEST_F(SdlWindowTest, OffscreenDriverIsRefusedUnlessAllowed) {
    // The refusal below can only be seen when SDL runs on the offscreen driver, so that is checked
    // first.
    EXPECT_EQ(window_->VideoDriver(), "offscreen");
    SdlWindow visible;
    WindowOptions options;
    options.allowOffscreen = false;
    try {
        visible.Open(options);
        FAIL() << "a visible window on the offscreen driver must be refused";
    } catch (const PlatformError& e) {
        // The message has to name the driver, so that whoever reads it can tell why Open failed.
        EXPECT_NE(std::string(e.what()).find("offscreen"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(visible.IsOpen());
    EXPECT_EQ(window_->VideoDriver(), "offscreen") << "the refusal must leave the open window's video alone";
}

TEST_F(SdlWindowTest, ReleaseIsMadeUpWhenFocusGoesWhilePressed) {
    Push(Button(SDL_MOUSEBUTTONDOWN, 10, 10));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    Push(focus);  // a second loss has nothing left to release
    std::vector<InputEvent> events = window_->TakeEvents();
    // The press and a single made-up release: without the release, a pointer let go while another
    // window has the focus would seem held down.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], InputEvent::Up(0));
}

TEST_F(SdlWindowTest, ResizeShowsInTheDrawableSize) {
    window_->SetSize(test::kWidth / 2, test::kHeight / 2);
    // The new size and the resized flag are read after a poll, since TakeEvents is what handles
    // the queued window events.
    window_->TakeEvents();
    EXPECT_TRUE(window_->WasResized());
    EXPECT_EQ(window_->DrawableWidth(), test::kWidth / 2);
    EXPECT_EQ(window_->DrawableHeight(), test::kHeight / 2);
    window_->TakeEvents();
    EXPECT_FALSE(window_->WasResized()) << "only the poll that saw the change reports it";
    // Other tests share this window and count on kWidth by kHeight.
    window_->SetSize(test::kWidth, test::kHeight);
    window_->TakeEvents();
    EXPECT_EQ(window_->DrawableWidth(), test::kWidth);
}

TEST_F(SdlWindowTest, QuitEventSetsTheQuitFlag) {
    // Checked beforehand so that a set flag afterwards must come from the event pushed here.
    ASSERT_FALSE(window_->QuitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    window_->TakeEvents();
    EXPECT_TRUE(window_->QuitRequested());
}

}  // namespace
}  // namespace eng
