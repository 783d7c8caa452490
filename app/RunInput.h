#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/Options.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSource.h"
#include "engine/input/ReplayRecorder.h"
#include "engine/input/ReplaySource.h"

namespace eng {
class Engine;
}

namespace app {

/// The input of a run besides the live window: a replay file (--input), the bot (--autoplay),
/// and the recording of everything a frame applies (--record).
class RunInput {
public:
    /// Loads the replay (throws ReplayError) and opens the recording; false with `error` set
    /// when the recording cannot be written.
    bool Open(const Options& options, std::string& error);
    /// Adds the replay's and the bot's events due by `due` to `events`, and records them all.
    /// The bot's events are stamped `due`, the game time the frame applies them at.
    void Gather(eng::Engine& engine, double due, std::vector<eng::InputEvent>& events);
    /// Records the frame just stepped (window runs: their frame times vary).
    void RecordFrame(double gameTime, float seconds);
    /// The frames of a recorded window run given with --input; empty otherwise.
    const std::vector<eng::ReplayFrame>& Frames() const;

private:
    std::unique_ptr<eng::ReplaySource> replay_;
    std::unique_ptr<AutoplayBot> bot_;
    eng::ReplayRecorder recorder_;
    bool recording_ = false;
};

}  // namespace app
