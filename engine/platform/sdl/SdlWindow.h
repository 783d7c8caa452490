#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/runtime/LivePlatform.h"

struct SDL_Window;

namespace eng {

/// What to open: a phone-like portrait window by default.
struct WindowOptions {
    std::string title = "Restaurant";
    int width = 405;   ///< window size in screen points, > 0
    int height = 720;
    bool resizable = true;
    /// Requests vsync; a driver that refuses (Xvfb does) is not an error.
    bool vsync = true;
    /// Runs on SDL's offscreen video driver (a GL core context through EGL, no display needed),
    /// for screenshots and tests. When false, a window that would come up without a display
    /// (no video driver, or only "offscreen"/"dummy") is refused with a PlatformError.
    bool allowOffscreen = false;
};

/// The desktop window with its OpenGL 3.3 core context, and the pump that turns SDL's events
/// into our pointer and key events: the desktop's platform for the live frame. One at a time:
/// SDL's video state is global. The first Open of the process picks the video driver, which
/// then stays up to the end of the process.
class SdlWindow : public LivePlatform {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Creates the window and makes its GL context current. Throws PlatformError (one line)
    /// when there is no usable display or no GL 3.3 core context can be made.
    void Open(const WindowOptions& options);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    /// SDL's name of the video driver in use ("x11", "wayland", "offscreen"...); empty if closed.
    std::string VideoDriver() const;
    /// False when vsync was asked for and the driver refused it.
    bool VsyncOn() const { return vsync_; }

    /// Pumps every queued SDL event in order and returns the pointer and key events among them
    /// (time 0: the caller stamps them). Pointer: the left mouse button, or the first finger
    /// while it is down (other fingers and SDL's mouse events synthesised from touch are
    /// dropped). Positions are drawable pixels with the origin at the bottom left:
    /// x = windowX * scale, y = drawableHeight - windowY * scale. Keys: lowercase ASCII codes,
    /// auto-repeats dropped. Also records quit requests and size changes.
    std::vector<InputEvent> TakeEvents() override;
    /// The window was closed or the process asked to quit.
    bool QuitRequested() const override { return quit_; }
    /// The drawable size changed during the last TakeEvents.
    bool WasResized() const { return resized_; }
    bool UpdateSize() override { return resized_; }

    /// Resizes the window (screen points); the new size shows after the next TakeEvents.
    void SetSize(int width, int height);

    /// Size of the GL framebuffer in pixels (the screen size the HUD and pointer use).
    int DrawableWidth() const override { return drawableWidth_; }
    int DrawableHeight() const override { return drawableHeight_; }

    /// Presents the frame (swaps the buffers).
    void Present() override;
    /// The current back buffer as RGBA, rows top-down, alpha forced opaque. Call before Present.
    std::vector<std::uint8_t> ReadPixels() const;
    /// Writes the current back buffer to a PNG file. Call before Present. Returns false (and says
    /// why in `error`) if the file cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

private:
    void UpdateDrawableSize();
    float ToPixelsX(float windowX) const;
    float ToPixelsY(float windowY) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool vsync_ = false;
    bool quit_ = false;
    bool resized_ = false;
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    std::int64_t fingerId_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
};

}  // namespace eng
