#pragma once
#include <vector>

#include "engine/input/InputSource.h"

namespace eng {

/// A queue that code (an autoplay bot, a test) fills; everything queued comes out at the next
/// poll, stamped with that poll's time, in the order it was pushed.
class ScriptedSource : public InputSource {
public:
    void Push(const InputEvent& event) { queue_.push_back(event); }
    void Down(float x, float y) { Push(InputEvent::Down(0, x, y)); }
    void Move(float x, float y) { Push(InputEvent::Move(0, x, y)); }
    void Up() { Push(InputEvent::Up(0)); }
    void Up(float x, float y) { Push(InputEvent::Up(0, x, y)); }
    void Key(int key) { Push(InputEvent::KeyPress(0, key)); }
    /// A press and release at one point within one frame.
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }
    bool Empty() const { return queue_.empty(); }

    std::vector<InputEvent> Poll(double gameTimeNow) override;

private:
    std::vector<InputEvent> queue_;
};

}  // namespace eng
