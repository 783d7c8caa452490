/*
 * Lays HUD elements out for the screen size and turns pointer events into button clicks. LateStep
 * takes a new screen size before the frame's events, so hits are tested against the rectangles of
 * the new layout. A Down stores the button under it in pressed_, and an Up clicks only if ButtonAt
 * finds that same button again. ButtonAt builds on RaycastTarget, climbing from the object hit to
 * its nearest button.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"

namespace eng {

UiSystem::UiSystem(Scene& scene) : scene_(scene) {
    // Without an Input service the default 720 x 1280 stands until SetScreenSize is called.
    if (const Input* input = scene.FindService<Input>()) {
        width_ = input->ScreenWidth();
        height_ = input->ScreenHeight();
    }
}

void UiSystem::LateStep(float) {
    const Input* input = scene_.FindService<Input>();
    if (!input) return;
    if (input->ScreenWidth() != width_ || input->ScreenHeight() != height_)
        SetScreenSize(input->ScreenWidth(), input->ScreenHeight());
    ProcessEvents(input->FrameEvents());
}

void UiSystem::SetScreenSize(int screenW, int screenH) {
    if (screenW == width_ && screenH == height_) return;
    // Changing these first does not disturb the offsets below: a laid-out element measures with
    // the size stored by its own last layout.
    width_ = screenW;
    height_ = screenH;
    std::vector<RectElement*> laidOut;
    for (RectElement* e : scene_.FindAll<RectElement>(true))
        if (e->IsLaidOut()) laidOut.push_back(e);
    // All offsets first: placing a parent moves its children's world positions.
    for (RectElement* e : laidOut) e->position = e->Offset();
    for (RectElement* e : laidOut) e->Layout(screenW, screenH);
}

float UiSystem::ScaleFor(int screenW, int screenH) const {
    if (!(referenceSize_.x > 0 && referenceSize_.y > 0) || screenW <= 0 || screenH <= 0) return 1.0f;
    // The smaller ratio wins so both directions fit: reference 720 x 1280 on a 1080 x 1600 screen
    // gives min(1.5, 1.25) = 1.25.
    return std::min(static_cast<float>(screenW) / referenceSize_.x, static_cast<float>(screenH) / referenceSize_.y);
}

void UiSystem::ProcessPointer(bool down, bool up, Vec2 position) {
    lastPosition_ = position;
    if (down) PointerDown(position);
    if (up) PointerUp(position);
}

void UiSystem::ProcessEvents(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        if (e.kind == InputEventKind::Key) continue;
        // An event without a position acts at the last known one.
        if (e.hasPosition) lastPosition_ = {e.x, e.y};
        if (e.kind == InputEventKind::Down) PointerDown(lastPosition_);
        if (e.kind == InputEventKind::Up) PointerUp(lastPosition_);
    }
}

GameObject* UiSystem::RaycastTarget(Vec2 pixel) const {
    GameObject* hit = nullptr;
    scene_.ForEachObject([&](GameObject& o) {
        if (!o.ActiveInHierarchy()) return;
        const RectElement* rect = o.GetComponent<RectElement>();
        if (!rect || !rect->enabled) return;
        const UiButton* button = o.GetComponent<UiButton>();
        const UiImage* image = o.GetComponent<UiImage>();
        bool catches = (button && button->enabled) || (image && image->enabled && image->raycastTarget);
        // Later objects overwrite earlier ones, so the last match in visiting order wins.
        if (catches && rect->Contains(pixel)) hit = &o;
    });
    return hit;
}

UiButton* UiSystem::ButtonAt(Vec2 pixel) const {
    GameObject* hit = RaycastTarget(pixel);
    // The nearest button ends the climb even when disabled, so a click does not pass to a button
    // further up.
    for (GameObject* o = hit; o; o = o->Parent())
        if (UiButton* b = o->GetComponent<UiButton>()) return b->enabled ? b : nullptr;
    return nullptr;
}

UiButton* UiSystem::PressedButton() const { return pressed_.Get(); }

void UiSystem::PointerDown(Vec2 position) {
    UiButton* b = ButtonAt(position);
    pressed_ = b && (b->interactable || b->onRefusedClick.IsSet()) ? b : nullptr;
}

void UiSystem::PointerUp(Vec2 position) {
    UiButton* b = pressed_.Get();
    // Cleared before any callback runs, so PressedButton is null there and a second Up does
    // nothing.
    pressed_.Reset();
    if (!b || ButtonAt(position) != b) return;
    if (!b->interactable) {
        b->onRefusedClick.Invoke();
        return;
    }
    if (!b->Press()) return;
    // Copied: a listener may add or remove listeners.
    auto listeners = clickListeners_;
    for (auto& entry : listeners) entry.second();
}

int UiSystem::AddClickListener(std::function<void()> listener) {
    clickListeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void UiSystem::RemoveClickListener(int id) {
    std::erase_if(clickListeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace eng
