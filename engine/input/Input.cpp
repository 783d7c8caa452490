#include "engine/input/Input.h"

#include <algorithm>
#include <iterator>

#include "engine/input/KeyNames.h"

namespace eng {

Input::Input(int screenWidth, int screenHeight) : width_(screenWidth), height_(screenHeight) {}

void Input::SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void Input::BeginFrame(std::vector<InputEvent> eventsOfThisFrame) {
    // A release that follows a press of this same frame waits for the next frame, with all
    // that came after it: a control that handles one of press and release per frame (the
    // joystick) then sees both, so a quick tap never leaves it pressed.
    events_ = std::move(carried_);
    carried_.clear();
    events_.insert(events_.end(), std::make_move_iterator(eventsOfThisFrame.begin()),
                   std::make_move_iterator(eventsOfThisFrame.end()));
    bool pressedThisFrame = false;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (events_[i].kind == InputEventKind::Down) pressedThisFrame = true;
        if (events_[i].kind == InputEventKind::Up && pressedThisFrame) {
            carried_.assign(std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(i)),
                            std::make_move_iterator(events_.end()));
            events_.resize(i);
            break;
        }
    }
    down_ = false;
    up_ = false;
    keysDown_.clear();
    for (const InputEvent& e : events_) {
        if (e.hasPosition && e.kind != InputEventKind::Key) position_ = {e.x, e.y};
        switch (e.kind) {
            case InputEventKind::Down:
                down_ = true;
                held_ = true;
                break;
            case InputEventKind::Up:
                if (held_) {
                    up_ = true;
                    held_ = false;
                }
                break;
            case InputEventKind::Move:
                break;
            case InputEventKind::Key:
                keysDown_.push_back(NormalizeKey(e.key));
                break;
        }
    }
}

bool Input::GetKeyDown(int key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), NormalizeKey(key)) != keysDown_.end();
}

}  // namespace eng
