/*
 * Keeps recorded input as text in memory and, once a file is open, on disk too. Record and
 * RecordFrame turn input into lines and pass them to Write, which extends the text first and then
 * appends to the file and flushes it.
 */
#include "engine/input/ReplayRecorder.h"

#include "engine/input/ReplayFormat.h"

namespace eng {

bool ReplayRecorder::Open(const std::string& path, std::string* error) {
    file_.close();
    file_.clear();
    file_.open(path, std::ios::binary | std::ios::trunc);
    good_ = static_cast<bool>(file_);
    if (!good_) {
        if (error) *error = path + ": cannot be written";
        return false;
    }
    file_ << FormatReplay({});  // just the header line
    file_.flush();
    good_ = static_cast<bool>(file_);
    if (!good_ && error) *error = path + ": cannot be written";
    return good_;
}

void ReplayRecorder::Record(const std::vector<InputEvent>& events) {
    if (events.empty()) return;
    events_.insert(events_.end(), events.begin(), events.end());
    std::string lines;
    for (const InputEvent& e : events) lines += FormatReplayLine(e) + "\n";
    Write(lines);
}

void ReplayRecorder::RecordFrame(const ReplayFrame& frame) { Write(FormatFrameLine(frame) + "\n"); }

void ReplayRecorder::Write(const std::string& lines) {
    text_ += lines;
    // Without an open file the text still grows, and Good() stays as it was.
    if (!file_.is_open()) return;
    file_ << lines;
    file_.flush();
    if (!file_) good_ = false;
}

}  // namespace eng
