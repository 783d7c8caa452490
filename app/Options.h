#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace app {

/// A command line that cannot be used: one line naming the argument.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    bool help = false;
    bool version = false;
    std::string scene;        // empty: the default scene
    std::string save;         // empty: the platform's data folder
    bool headless = false;
    std::optional<double> seconds;
    double fps = 60;
    uint64_t seed = 1;
    std::optional<int64_t> now;  // --now: calendar seconds at start
    int screenWidth = 720;
    int screenHeight = 1280;
    bool screenGiven = false;
    std::string stateOut;
    std::string input;        // replay file
    std::string record;       // write live input as a replay
    std::string log;          // debug log file, "-" for stderr
    std::string screenshot;
    bool autoplay = false;
    bool devKeys = false;
    bool watch = false;       // reload the scene file in place when it changes
    bool bench = false;       // print the game's CPU time per frame after a headless run
    std::string report;       // folder for the balancing report of a headless run
    std::string checkScene;      // --check-scene FILE
    std::string sceneReference;  // --scene-reference FILE: where the reference is written
    std::string prepareScene; // run the buy-point set-up on this scene file...
    std::string out;          // ...and write the result here
};

/// Parses argv; throws UsageError for an unknown option, a missing or malformed value.
Options ParseOptions(int argc, char** argv);
const char* HelpText();

}  // namespace app
