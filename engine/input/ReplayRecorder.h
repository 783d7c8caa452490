#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

namespace eng {

/// Keeps every frame's input for `--record`; once a file is open, each frame's events are
/// appended and flushed at once, so a run that ends abruptly still leaves its replay.
class ReplayRecorder {
public:
    /// Starts the file afresh with a header comment. False (with a message) when it cannot be written.
    bool Open(const std::string& path, std::string* error = nullptr);
    /// Adds the events one frame applied, in order. Write failures only clear Good().
    void Record(const std::vector<InputEvent>& events);
    /// False once writing to the open file failed.
    bool Good() const { return good_; }

    const std::vector<InputEvent>& Events() const { return events_; }
    /// The whole replay text recorded so far.
    std::string Text() const;

private:
    std::vector<InputEvent> events_;
    std::ofstream file_;
    bool good_ = true;
};

}  // namespace eng
