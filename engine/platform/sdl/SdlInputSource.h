#pragma once
#include "engine/input/InputSource.h"

namespace eng {

class SdlWindow;

/// Live input from the window: each Poll pumps the window's events and stamps the pointer and
/// key events with the poll's game time. The window must outlive the source. Pump through
/// this source or through SdlWindow::PollEvents, not both, or events are split between them.
class SdlInputSource : public InputSource {
public:
    explicit SdlInputSource(SdlWindow& window) : window_(window) {}
    std::vector<InputEvent> Poll(double gameTimeNow) override;

private:
    SdlWindow& window_;
};

}  // namespace eng
