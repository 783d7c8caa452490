#pragma once
#include <string>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/ReplayFormat.h"

namespace eng {

/// Plays back a recorded session: each event comes out at the first poll whose game time has
/// reached the event's time.
class ReplaySource : public InputSource {
public:
    /// Events in time order (as ParseReplay returns them).
    explicit ReplaySource(std::vector<InputEvent> events, std::vector<ReplayFrame> frames = {});
    /// Loads a replay file; throws ReplayError "FILE:LINE: expected ..." on a bad line.
    static ReplaySource FromFile(const std::string& path);

    std::vector<InputEvent> Poll(double gameTimeNow) override;
    /// Every event has been delivered.
    bool Finished() const { return next_ >= events_.size(); }
    /// Time of the last event (0 for an empty replay).
    double EndTime() const { return events_.empty() ? 0.0 : events_.back().time; }
    const std::vector<InputEvent>& Events() const { return events_; }
    /// The frames of a recorded window run; empty for other replays.
    const std::vector<ReplayFrame>& Frames() const { return frames_; }

private:
    std::vector<InputEvent> events_;
    std::vector<ReplayFrame> frames_;
    size_t next_ = 0;
};

}  // namespace eng
