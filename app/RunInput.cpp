/*
 * Merges a run's replay and bot events into the list a frame applies, and records the result. Open
 * must come first, as it creates the sources the options name; StepLiveFrame then calls Gather
 * before the engine's step and RecordFrame after it.
 */
#include "app/RunInput.h"

#include "engine/input/ReplaySource.h"

namespace app {

bool RunInput::Open(const Options& options, std::string& error) {
    if (!options.input.empty()) replay_ = std::make_unique<eng::ReplaySource>(eng::ReplaySource::FromFile(options.input));
    if (options.autoplay) bot_ = std::make_unique<AutoplayBot>();
    if (!options.record.empty()) {
        if (!recorder_.Open(options.record, &error)) return false;
        recording_ = true;
    }
    return true;
}

void RunInput::Gather(eng::Engine& engine, double due, std::vector<eng::InputEvent>& events) {
    if (replay_) {
        auto more = replay_->Poll(due);
        events.insert(events.end(), more.begin(), more.end());
    }
    if (bot_) {
        auto more = bot_->NextEvents(engine);
        for (auto& e : more) e.time = due;
        events.insert(events.end(), more.begin(), more.end());
    }
    // Comes last, so the recording also holds the events the caller had already put in the list.
    if (recording_) recorder_.Record(events);
}

void RunInput::RecordFrame(double gameTime, float seconds) {
    if (recording_) recorder_.RecordFrame({gameTime, seconds});
}

const std::vector<eng::ReplayFrame>& RunInput::Frames() const {
    // Static, so the returned reference stays valid when there is no replay.
    static const std::vector<eng::ReplayFrame> none;
    return replay_ ? replay_->Frames() : none;
}

}  // namespace app
