#pragma once
#include <vector>

#include "engine/input/InputEvent.h"

namespace eng {

/// What the live frame needs of the platform it runs on (a desktop window, a page's canvas):
/// the player's input, the size to draw at, and a way to show what was drawn. The GL context
/// is the platform's and is current while the frame draws.
class LivePlatform {
public:
    virtual ~LivePlatform() = default;

    /// The pointer and key events since the last call, in order (time 0: the frame stamps them).
    /// Positions are drawable pixels with the origin at the bottom left; keys lowercase ASCII.
    virtual std::vector<InputEvent> TakeEvents() = 0;
    /// The player asked to stop (closed the window); a page never does.
    virtual bool QuitRequested() const { return false; }
    /// Reads the drawable size; true when it changed since the last call. Called once a frame,
    /// after TakeEvents and before drawing.
    virtual bool UpdateSize() = 0;
    virtual int DrawableWidth() const = 0;
    virtual int DrawableHeight() const = 0;
    /// Shows the frame last handed to GL.
    virtual void Present() = 0;
};

}  // namespace eng
