#pragma once
#include <cstdint>
#include <vector>

#include "engine/platform/sdl/SdlWindow.h"

namespace eng::test {

/// The one offscreen window all GL tests of this binary share (SDL's video state is global).
/// nullptr when no window or GL context can be made here; tests then skip.
SdlWindow* SharedWindow();
/// Why SharedWindow() is nullptr.
const char* WindowProblem();

constexpr int kWidth = 200;
constexpr int kHeight = 300;

/// RGBA of one pixel of a ReadPixels result (rows top-down), by bottom-left-origin coordinates.
struct Rgba {
    int r, g, b, a;
};
Rgba PixelAt(const std::vector<std::uint8_t>& rows, int width, int height, int x, int yFromBottom);

}  // namespace eng::test
