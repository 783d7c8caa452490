#pragma once
#include <vector>

#include "engine/input/InputEvent.h"

namespace eng {

/// Where a frame's input comes from: a replay file, a scripted queue, or the live window.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// The events due by `gameTimeNow` (game seconds) that were not returned before, in order.
    virtual std::vector<InputEvent> Poll(double gameTimeNow) = 0;
};

}  // namespace eng
