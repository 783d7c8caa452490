#pragma once
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/ReplayFormat.h"

namespace eng {

/// Keeps every frame's input for `--record`; once a file is open, each frame's events are
/// appended and flushed at once, so a run that ends abruptly still leaves its replay.
class ReplayRecorder {
public:
    /// Starts the file afresh with a header comment. False (with a message) when it cannot be written.
    bool Open(const std::string& path, std::string* error = nullptr);
    /// Adds the events one frame applied, in order. Write failures only clear Good().
    void Record(const std::vector<InputEvent>& events);
    /// Adds a frame line (after that frame's events): what a window run stepped, so that a
    /// headless replay steps the same.
    void RecordFrame(const ReplayFrame& frame);
    /// False once writing to the open file failed.
    bool Good() const { return good_; }

    const std::vector<InputEvent>& Events() const { return events_; }
    /// The whole replay text recorded so far.
    const std::string& Text() const { return text_; }

private:
    void Write(const std::string& line);

    std::vector<InputEvent> events_;
    std::string text_ = FormatReplay({});
    std::ofstream file_;
    bool good_ = true;
};

}  // namespace eng
