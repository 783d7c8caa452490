#include "engine/input/ReplaySource.h"

#include "engine/input/ReplayFormat.h"

namespace eng {

// Frame times are sums of float steps and recorded times are rounded to the microsecond; an
// event written at a frame's time must still fall in that frame.
static constexpr double kDueEpsilon = 1e-6;

ReplaySource::ReplaySource(std::vector<InputEvent> events) : events_(std::move(events)) {}

ReplaySource ReplaySource::FromFile(const std::string& path) { return ReplaySource(LoadReplayFile(path)); }

std::vector<InputEvent> ReplaySource::Poll(double gameTimeNow) {
    std::vector<InputEvent> out;
    while (next_ < events_.size() && events_[next_].time <= gameTimeNow + kDueEpsilon) out.push_back(events_[next_++]);
    return out;
}

}  // namespace eng
