#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"

namespace eng {

/// Input state of the current frame, read by components through scene().Service<Input>().
/// The runtime calls BeginFrame once before each frame with the events that arrived since
/// the previous one; the flags then hold for the whole frame.
class Input {
public:
    explicit Input(int screenWidth = 720, int screenHeight = 1280);

    /// Applies this frame's events in order. A release that follows a press of the same frame
    /// is held back, with every event after it, to the start of the next frame, so a press and
    /// its release always fall in two frames; a release of an earlier press followed by a new
    /// press gives down, up and held. An Up while not pressed is ignored.
    void BeginFrame(std::vector<InputEvent> eventsOfThisFrame);

    /// The primary pointer went down this frame.
    bool GetPointerDown() const { return down_; }
    /// The pointer is held; also true in the frame of a press, false in the frame of a
    /// release of an earlier press.
    bool GetPointer() const { return held_ || down_; }
    /// The primary pointer went up this frame.
    bool GetPointerUp() const { return up_; }
    /// Pixels, origin bottom left; the last position any event carried ((0, 0) before any).
    Vec2 PointerPosition() const { return position_; }
    /// The key was pressed this frame. Letters may be given in either case ('p' or 'P').
    bool GetKeyDown(int key) const;

    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    void SetScreenSize(int width, int height);

    /// This frame's events in order, after holding back a release (for controls that care
    /// about order).
    const std::vector<InputEvent>& FrameEvents() const { return events_; }

private:
    int width_;
    int height_;
    bool held_ = false;  // state after the last event applied
    bool down_ = false;
    bool up_ = false;
    Vec2 position_{};
    std::vector<int> keysDown_;
    std::vector<InputEvent> events_;
    std::vector<InputEvent> carried_;  // held back to the next frame
};

}  // namespace eng
