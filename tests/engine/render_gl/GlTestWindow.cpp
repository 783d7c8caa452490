/*
 * Opens one window on the first request and hands that same window to later callers, keeps the
 * error text for skip messages, and picks single pixels out of top-down RGBA rows.
 */
#include "GlTestWindow.h"

#include <memory>
#include <string>

#include "engine/platform/sdl/PlatformError.h"

namespace eng::test {

namespace {
std::string& Problem() {
    static std::string problem;
    return problem;
}
}  // namespace

SdlWindow* SharedWindow() {
    static std::unique_ptr<SdlWindow> window;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed Open is not tried again: later calls return nullptr
        // at once.
        tried = true;
        WindowOptions options;
        options.title = "render test";
        options.width = kWidth;
        options.height = kHeight;
        options.resizable = false;
        options.vsync = false;
        options.allowOffscreen = true;
        auto w = std::make_unique<SdlWindow>();
        try {
            w->Open(options);
            window = std::move(w);
        } catch (const PlatformError& e) {
            Problem() = e.what();
        }
    }
    return window.get();
}

const char* WindowProblem() { return Problem().c_str(); }

Rgba PixelAt(const std::vector<std::uint8_t>& rows, int width, int height, int x, int yFromBottom) {
    // At 200 by 300, x 3 and yFromBottom 0 give row 299 and index (299 * 200 + 3) * 4 = 239212.
    size_t i = (static_cast<size_t>(height - 1 - yFromBottom) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rows[i], rows[i + 1], rows[i + 2], rows[i + 3]};
}

}  // namespace eng::test
