#include "engine/input/Input.h"

#include <algorithm>

#include "engine/input/KeyNames.h"

namespace eng {

Input::Input(int screenWidth, int screenHeight) : width_(screenWidth), height_(screenHeight) {}

void Input::SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void Input::BeginFrame(std::vector<InputEvent> eventsOfThisFrame) {
    events_ = std::move(eventsOfThisFrame);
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
