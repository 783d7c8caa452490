#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

std::string Need(int& i, int argc, char** argv) {
    std::string name = argv[i];
    if (i + 1 >= argc) throw UsageError(name + ": expects a value (see --help)");
    return argv[++i];
}

double Number(const std::string& option, const std::string& text, double lo, double hi) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || v < lo || v > hi)
        throw UsageError(option + ": \"" + text + "\" is not a number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    return v;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--scene") o.scene = Need(i, argc, argv);
        else if (a == "--save") o.save = Need(i, argc, argv);
        else if (a == "--headless") o.headless = true;
        else if (a == "--seconds") o.seconds = Number(a, Need(i, argc, argv), 0, 1e7);
        else if (a == "--fps") o.fps = Number(a, Need(i, argc, argv), 1, 1000);
        else if (a == "--seed") {
            std::string v = Need(i, argc, argv);
            char* end = nullptr;
            errno = 0;
            unsigned long long s = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || v[0] == '-' || *end != '\0' || errno != 0)
                throw UsageError("--seed: \"" + v + "\" is not a whole number of 0 or more");
            o.seed = s;
        } else if (a == "--screen") {
            std::string v = Need(i, argc, argv);
            auto x = v.find('x');
            if (x == std::string::npos) throw UsageError("--screen: \"" + v + "\" is not WIDTHxHEIGHT, e.g. 720x1280");
            o.screenWidth = static_cast<int>(Number("--screen", v.substr(0, x), 16, 16384));
            o.screenHeight = static_cast<int>(Number("--screen", v.substr(x + 1), 16, 16384));
            if (v.substr(0, x).find('.') != std::string::npos || v.substr(x + 1).find('.') != std::string::npos)
                throw UsageError("--screen: \"" + v + "\" needs whole pixels");
            o.screenGiven = true;
        } else if (a == "--state-out") o.stateOut = Need(i, argc, argv);
        else if (a == "--input") o.input = Need(i, argc, argv);
        else if (a == "--record") o.record = Need(i, argc, argv);
        else if (a == "--log") o.log = Need(i, argc, argv);
        else if (a == "--screenshot") o.screenshot = Need(i, argc, argv);
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--dev-keys") o.devKeys = true;
        else if (a == "--bench") o.bench = true;
        else if (a == "--report") o.report = Need(i, argc, argv);
        else if (a == "--prepare-scene") o.prepareScene = Need(i, argc, argv);
        else if (a == "--out") o.out = Need(i, argc, argv);
        else throw UsageError(a + ": unknown option (see --help)");
    }
    if (!o.prepareScene.empty() && o.out.empty()) throw UsageError("--prepare-scene: needs --out FILE");
    if (o.prepareScene.empty() && !o.out.empty()) throw UsageError("--out: only goes with --prepare-scene");
    if (o.bench) o.headless = true;
    if (!o.report.empty()) o.headless = true;
    return o;
}

const char* HelpText() {
    return R"(restaurant - run a restaurant: carry dishes to customers, collect money, unlock rooms,
tables and waiters.

Usage: restaurant [options]

  --scene PATH         scene file to play (default: the shipped restaurant)
  --save PATH          saved-progress file (default: $XDG_DATA_HOME/restaurant/progress.db);
                       ":memory:" keeps nothing
  --headless           run without a window: fixed frame time, seeded, as fast as it goes
  --seconds S          stop after S seconds of game time (headless default: 10)
  --fps F              frames per second of game time for headless runs (default 60)
  --seed N             seed of the random source (default 1)
  --screen WxH         screen size in pixels (default 720x1280, a phone held upright)
  --input FILE         replay of pointer and key events by game time (see README)
  --record FILE        write the live input of a window run as such a replay
  --state-out FILE     write a JSON dump of every object, its fields and the store at the end
  --screenshot FILE    write a PNG of the last frame (window, or offscreen when headless)
  --autoplay           a bot plays through the same joystick a person drags
  --dev-keys           in a window, enable the developer keys (P wipe progress, R reload,
                       M +50000 money, S hire); always on headless. F shows the frame time.
  --bench              headless: print the thread CPU time of a frame in microseconds (mean,
                       median, 95th percentile, worst), the autoplay bot apart; combine with
                       --autoplay and --seconds
  --report DIR         headless: write the balancing report (timeline.json, money.svg) to DIR
  --log FILE           write the debug log to FILE ("-" for standard error)
  --prepare-scene IN --out OUT
                       number, name and hide the scene's buy points as its set-up does, and
                       write the prepared scene to OUT
  --version            print the version
  --help               print this help

Exit codes: 0 success, 2 bad arguments or a bad scene file, 1 anything else.
)";
}

}  // namespace app
