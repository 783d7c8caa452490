/*
 * Feeds hand-built events to Input one frame at a time and checks the down, held and up flags, the
 * pointer position and the pressed keys after each BeginFrame. The central rule is that a press
 * and its release never share a frame: the release and whatever follows it wait for the next
 * BeginFrame. The last test checks the table that turns key names into codes and back.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/KeyNames.h"

namespace eng {
namespace {

using E = InputEvent;

struct FrameCase {
    const char* name;
    bool heldBefore;
    std::vector<InputEvent> events;
    bool down, held, up;
    Vec2 position;
};

// Each case starts from a pointer held (or not) at (1, 1) and applies one frame.
TEST(Input, OneFrameOfEventsSetsTheFlags) {
    // A release with no press before it sets no up flag but still moves the pointer, here to (3,
    // 3). In the press and release case the position stays (5, 6), because the release at (7, 7)
    // has not been applied yet.
    const std::vector<FrameCase> cases = {
        {"nothing while up", false, {}, false, false, false, {1, 1}},
        {"nothing while held", true, {}, false, true, false, {1, 1}},
        {"press", false, {E::Down(0, 5, 6)}, true, true, false, {5, 6}},
        {"release of an earlier press", true, {E::Up(0, 7, 8)}, false, false, true, {7, 8}},
        {"press and release in one frame: only the press", false, {E::Down(0, 5, 6), E::Up(0, 7, 7)}, true, true, false, {5, 6}},
        {"release and new press in one frame", true, {E::Up(0), E::Down(0, 9, 9)}, true, true, true, {9, 9}},
        {"up without a press is ignored", false, {E::Up(0, 3, 3)}, false, false, false, {3, 3}},
        {"drag keeps held", true, {E::Move(0, 2, 2), E::Move(0, 4, 3)}, false, true, false, {4, 3}},
        {"hover moves the pointer", false, {E::Move(0, 2, 9)}, false, false, false, {2, 9}},
        {"key leaves the pointer", true, {E::KeyPress(0, 'm')}, false, true, false, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        // A move places the pointer at (1, 1) without pressing it, so both kinds of case start
        // from the same position.
        input.BeginFrame({c.heldBefore ? E::Down(0, 1, 1) : E::Move(0, 1, 1)});
        // An empty frame puts the setup press a full frame behind, so a down flag seen after the
        // next call belongs to the case's own events.
        input.BeginFrame({});
        input.BeginFrame(c.events);
        EXPECT_EQ(input.GetPointerDown(), c.down);
        EXPECT_EQ(input.GetPointer(), c.held);
        EXPECT_EQ(input.GetPointerUp(), c.up);
        EXPECT_EQ(input.PointerPosition(), c.position);
    }
}

// A release that follows a press of the same frame comes in the next frame, with what follows it.
TEST(Input, ReleaseAfterAPressOfTheSameFrameWaitsForTheNextFrame) {
    struct Frame {
        bool down, held, up;
        Vec2 position;
        bool keyM;
    };
    struct Case {
        const char* name;
        std::vector<InputEvent> events;  // all in the first frame
        std::vector<Frame> frames;       // the first frame and those after it, with no new events
    };
    // Two taps spread over three frames: the first press; then the first release with the second
    // press, which sets all three flags at (3, 4); then the second release. In the dragged tap the
    // move to (8, 8) comes before the release and counts at once, while the move to (9, 1) and the
    // key come after it and wait.
    const std::vector<Case> cases = {
        {"tap", {E::Down(0, 5, 6), E::Up(0, 5, 6)},
         {{true, true, false, {5, 6}, false}, {false, false, true, {5, 6}, false}, {false, false, false, {5, 6}, false}}},
        {"tap with a drag and a key after the release", {E::Down(0, 5, 6), E::Move(0, 8, 8), E::Up(0), E::Move(0, 9, 1), E::KeyPress(0, 'm')},
         {{true, true, false, {8, 8}, false}, {false, false, true, {9, 1}, true}, {false, false, false, {9, 1}, false}}},
        {"two taps", {E::Down(0, 1, 2), E::Up(0), E::Down(0, 3, 4), E::Up(0)},
         {{true, true, false, {1, 2}, false}, {true, true, true, {3, 4}, false}, {false, false, true, {3, 4}, false},
          {false, false, false, {3, 4}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input input;
        input.BeginFrame(c.events);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(i);
            // Frame 0 was begun before the loop. Later frames get no new events, so what they show
            // was held back or carried over.
            if (i > 0) input.BeginFrame({});
            const Frame& f = c.frames[i];
            EXPECT_EQ(input.GetPointerDown(), f.down);
            EXPECT_EQ(input.GetPointer(), f.held);
            EXPECT_EQ(input.GetPointerUp(), f.up);
            EXPECT_EQ(input.PointerPosition(), f.position);
            EXPECT_EQ(input.GetKeyDown('m'), f.keyM);
        }
    }
    // Held-back events come before the next frame's own.
    Input input;
    input.BeginFrame({E::Down(0, 1, 1), E::Up(0, 2, 2)});
    input.BeginFrame({E::Down(0, 3, 3)});
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_EQ(input.PointerPosition(), (Vec2{3, 3}));
    // FrameEvents lists what this frame applied, including the release held back from the frame
    // before, which must come first for the new press to end up held.
    ASSERT_EQ(input.FrameEvents().size(), 2u);
    EXPECT_EQ(input.FrameEvents()[0].kind, InputEventKind::Up);
}

TEST(Input, KeyDownHoldsOnlyForItsFrameInEitherCase) {
    Input input;
    input.BeginFrame({E::KeyPress(0, 'p'), E::KeyPress(0, Key::Escape)});
    EXPECT_TRUE(input.GetKeyDown('p'));
    // 112 is the character code of 'p'; the upper-case query below must find the same press.
    EXPECT_TRUE(input.GetKeyDown(112));
    EXPECT_TRUE(input.GetKeyDown('P'));
    EXPECT_TRUE(input.GetKeyDown(Key::Escape));
    EXPECT_FALSE(input.GetKeyDown('m'));
    input.BeginFrame({});
    EXPECT_FALSE(input.GetKeyDown('p'));
    EXPECT_FALSE(input.GetKeyDown(Key::Escape));
}

TEST(Input, ScreenIsPortraitPhoneSizedByDefault) {
    Input input;
    EXPECT_EQ(input.ScreenWidth(), 720);
    EXPECT_EQ(input.ScreenHeight(), 1280);
    input.SetScreenSize(1080, 1920);
    EXPECT_EQ(input.ScreenWidth(), 1080);
    EXPECT_EQ(input.ScreenHeight(), 1920);
}

TEST(KeyNames, NamesAndCodesMatch) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"a", 'a'}, {"z", 'z'}, {"0", '0'}, {"9", '9'}, {"space", 32}, {"escape", 27},
        {"enter", 13}, {"tab", 9}, {"backspace", 8},
    };
    for (const auto& [name, code] : cases) {
        // Each pair is checked in both directions, so these names are the exact spelling KeyName
        // gives back.
        EXPECT_EQ(KeyFromName(name), code) << name;
        EXPECT_EQ(KeyName(code), name) << code;
    }
    EXPECT_EQ(KeyFromName("M"), 'm');
    // Single letters are accepted in either case, but word names are not: "Space" fails although
    // "space" is known.
    for (const char* bad : {"", "ctrl", "!", "ab", "Space"}) EXPECT_EQ(KeyFromName(bad), -1) << bad;
    // A code without a name gives an empty string, not an error.
    EXPECT_EQ(KeyName(200), "");
}

}  // namespace
}  // namespace eng
