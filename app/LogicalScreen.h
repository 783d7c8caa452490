#pragma once
#include <algorithm>

#include "engine/runtime/Engine.h"
#include "engine/ui/UiSystem.h"

namespace app {

/// The game lays its HUD out for a phone held upright, 1280 pixels high; a window or a canvas
/// shows it scaled, so a small one still plays like the phone.
inline constexpr float kLogicalHeight = 1280.0f;

struct LogicalScreen {
    int width = 720, height = 1280;
    float scaleX = 1, scaleY = 1;  // logical pixels per drawable pixel
};

inline LogicalScreen ScreenFor(int drawableW, int drawableH) {
    LogicalScreen s;
    s.height = static_cast<int>(kLogicalHeight);
    s.width = std::max(16, static_cast<int>(kLogicalHeight * drawableW / std::max(1, drawableH) + 0.5f));
    s.scaleX = static_cast<float>(s.width) / static_cast<float>(std::max(1, drawableW));
    s.scaleY = static_cast<float>(s.height) / static_cast<float>(std::max(1, drawableH));
    return s;
}

/// Tells the input and the HUD the screen size in logical pixels.
inline void ApplyScreenSize(eng::Engine& engine, int width, int height) {
    engine.GetInput().SetScreenSize(width, height);
    engine.GetScene().System<eng::UiSystem>().SetScreenSize(width, height);
}

}  // namespace app
