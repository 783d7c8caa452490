#include "engine/input/ReplaySource.h"

#include "engine/input/ReplayFormat.h"

namespace eng {

// Recorded times are exact, but a hand-written replay rounds them: an event written at a
// frame's time to the microsecond must still fall in that frame.
static constexpr double kDueEpsilon = 1e-6;

ReplaySource::ReplaySource(std::vector<InputEvent> events, std::vector<ReplayFrame> frames)
    : events_(std::move(events)), frames_(std::move(frames)) {}

ReplaySource ReplaySource::FromFile(const std::string& path) {
    Replay replay = LoadReplay(path);
    return ReplaySource(std::move(replay.events), std::move(replay.frames));
}

std::vector<InputEvent> ReplaySource::Poll(double gameTimeNow) {
    std::vector<InputEvent> out;
    while (next_ < events_.size() && events_[next_].time <= gameTimeNow + kDueEpsilon) out.push_back(events_[next_++]);
    return out;
}

}  // namespace eng
