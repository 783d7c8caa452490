#pragma once
#include <cstdint>
#include <string>

namespace eng {
class Engine;
}

namespace app {

/// --watch: the scene file (and the files it includes) looked at every `kPollSeconds` of game
/// time and, when their bytes changed, loaded again in place of the running scene (the store keeps the progress; the
/// player's place and the camera carry over). A file that does not load leaves the running
/// scene; its one-line fault is shown on screen (the HUD text "SceneProblem") and said on
/// standard error and in the log, once for each new fault, until the file loads again. A fault
/// is shown once the next look finds the same bytes, so a file caught half written by its
/// editor is loaded when it is whole without a fault flashing up.
/// Game time, not the clock, paces it, so a headless run that changes the file between frames
/// reloads at the same frame every time.
class SceneWatch {
public:
    static constexpr double kPollSeconds = 0.25;

    /// The file as it is now counts as the one the engine loaded.
    explicit SceneWatch(const eng::Engine& engine);

    /// Between frames: checks the file when a period of game time has passed since the last
    /// check. True when a new scene was put in place.
    bool Poll(eng::Engine& engine);
    /// Between frames: checks the file now.
    bool Check(eng::Engine& engine);

    /// The fault of the file as last read; empty while it loads.
    const std::string& Problem() const { return problem_; }

private:
    void Say(eng::Engine& engine, const std::string& problem);

    std::string path_;
    uint64_t seen_ = 0;  // fingerprint of the file as last looked at
    double nextPoll_ = 0;
    std::string problem_;  // shown
    std::string unsaid_;   // of the bytes last looked at, shown if they stay
};

/// The name of the HUD object that shows a fault of the watched file.
inline constexpr const char* kSceneProblemObject = "SceneProblem";

}  // namespace app
