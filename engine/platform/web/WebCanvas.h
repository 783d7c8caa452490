#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/runtime/LivePlatform.h"

namespace eng {

/// The page cannot give the game what it needs (no WebGL2): one line saying so.
class WebPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The page's canvas with its WebGL2 context, and the touch, mouse and key events on it: the
/// browser's platform for the live frame. The canvas's pixel size follows its CSS size times the
/// device pixel ratio (resizes, rotation, zoom), or times the page's `Module.maxPixelRatio` when
/// that is lower: the browser scales the picture up, and a phone draws far fewer pixels.
/// Events queue between two frames in order.
class WebCanvas : public LivePlatform {
public:
    WebCanvas() = default;
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    /// Makes a WebGL2 context on the element named by `selector` (a CSS selector) current and
    /// starts listening. Throws WebPlatformError when the browser gives no WebGL2.
    void Open(const std::string& selector = "#canvas");

    /// Matches the canvas's pixels to its CSS size at the device pixel ratio; true when the
    /// drawable size changed. Call once a frame, before drawing.
    bool UpdateSize() override;
    int DrawableWidth() const override { return drawableWidth_; }
    int DrawableHeight() const override { return drawableHeight_; }
    double PixelRatio() const { return pixelRatio_; }

    /// The pointer and key events queued since the last call (time 0: the caller stamps them).
    /// Pointer: the left mouse button, or the first finger while it is down; a second finger is
    /// ignored, and a cancelled touch is an up. Positions are drawable pixels with the origin
    /// at the bottom left. Keys: lowercase ASCII, auto-repeats dropped.
    std::vector<InputEvent> TakeEvents() override;
    /// The browser shows what was drawn when the frame's callback returns.
    void Present() override {}
    /// Lets go of a held pointer (the page is being hidden: its release would never come).
    void ReleasePointer();

    /// Called from the browser's event callbacks.
    void OnTouch(int type, const void* event);
    void OnMouse(int type, const void* event);
    bool OnKey(const void* event);

private:
    float ToPixelsX(double cssX) const;
    float ToPixelsY(double cssY) const;

    std::string selector_;
    intptr_t context_ = 0;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    double cssWidth_ = 0;
    double cssHeight_ = 0;
    double pixelRatio_ = 1;
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    long fingerId_ = 0;
    std::vector<InputEvent> queue_;
};

}  // namespace eng
