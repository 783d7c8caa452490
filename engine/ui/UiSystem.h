#pragma once
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"
#include "engine/input/InputEvent.h"

namespace eng {

class GameObject;
class Scene;
class UiButton;

/// The HUD of a scene (per-scene system): the screen size elements are laid out for, and the
/// pointer's work on buttons. A button is clicked when the pointer goes down over it and comes
/// up over it again. What the pointer hits is the topmost (latest in hierarchy order) active
/// element that catches the pointer: one with an enabled UiButton, or with an enabled UiImage
/// marked raycastTarget. A hit on a button's child (its image, its label) counts for the
/// button; a non-interactable button, or an image over a button, takes the hit and nothing is
/// clicked.
///
/// With an Input service the system reads it each frame by itself (screen size and pointer
/// events, in order); without one, the owner calls SetScreenSize and ProcessPointer.
class UiSystem : public SceneSystem {
public:
    explicit UiSystem(Scene& scene);

    FrameStage Stage() const override { return FrameStage::Hud; }
    void LateStep(float dt) override;

    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }
    /// Lays every element out again for the new size, each keeping its offset from its anchor.
    void SetScreenSize(int screenW, int screenH);

    /// Optional (settings/hud/referenceSize): the screen the HUD was designed on. With one set,
    /// offsets from anchors, sizes and text scale by min(w / refW, h / refH), so what lies inside
    /// the reference screen lies inside any screen; without one (0 x 0) pixels are as given.
    /// Set before the elements are laid out (the loader does).
    void SetReferenceSize(Vec2 size) { referenceSize_ = size; }
    Vec2 ReferenceSize() const { return referenceSize_; }
    /// HUD pixels per designed pixel on a screen of that size; 1 without a reference size.
    float ScaleFor(int screenW, int screenH) const;
    float Scale() const { return ScaleFor(width_, height_); }

    /// One frame of pointer state, pixels: went down this frame, came up this frame. Both in one
    /// frame count as a tap (down first).
    void ProcessPointer(bool down, bool up, Vec2 position);
    /// This frame's events in order (Down, Move, Up; keys are ignored).
    void ProcessEvents(const std::vector<InputEvent>& events);

    /// The topmost object under the pixel that catches the pointer; nullptr when none.
    GameObject* RaycastTarget(Vec2 pixel) const;
    /// True when a pointer there would land on the HUD rather than on the world.
    bool IsPointerOverUi(Vec2 pixel) const { return RaycastTarget(pixel) != nullptr; }
    /// The button the topmost target belongs to (itself or an ancestor); nullptr when none.
    UiButton* ButtonAt(Vec2 pixel) const;
    /// The button the pointer went down on and is still held over; nullptr when none.
    UiButton* PressedButton() const;

    /// Called after every button the pointer clicks (Press() from code makes no click), for the
    /// game's sound of it. The id removes it again; the listener must not outlive what it captures.
    int AddClickListener(std::function<void()> listener);
    void RemoveClickListener(int id);

private:
    void PointerDown(Vec2 position);
    void PointerUp(Vec2 position);

    Scene& scene_;
    int width_ = 720;
    int height_ = 1280;
    Vec2 referenceSize_{};
    Ref<UiButton> pressed_;
    Vec2 lastPosition_{};
    std::vector<std::pair<int, std::function<void()>>> clickListeners_;
    int nextListenerId_ = 1;
};

}  // namespace eng
