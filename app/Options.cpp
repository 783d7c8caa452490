/*
 * Turns the command line into one Options value, or throws UsageError at the first argument that
 * cannot be used. ParseOptions walks argv once; an option with a value pulls it through Need,
 * which moves the shared index on, and the text is then checked before its field is set. Rules
 * that join two options run after the walk, so the order of arguments does not matter to them.
 * HelpText returns the text that describes these options to the user.
 */
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/scene/JsonText.h"

namespace app {

namespace {

// Returns the argument after the option at `i` and leaves `i` on it, so the caller's loop then
// steps past the value: for `--fps 30` at index 1 it returns "30" with `i` at 2. The next argument
// is taken whatever it looks like, so `--fps --bench` hands "--bench" to Number, which refuses it.
std::string Need(int& i, int argc, char** argv) {
    std::string name = argv[i];
    if (i + 1 >= argc) throw UsageError(name + ": expects a value (see --help)");
    return argv[++i];
}

// What a person types: digits with an optional sign and decimals. strtod alone would also take
// " 5", "0x10", "1e3" and "inf".
bool PlainDecimal(const std::string& text, bool allowSign, bool allowFraction) {
    // `digits` counts only those before the point, so "-" and ".5" fail for want of one.
    size_t i = 0, digits = 0;
    if (allowSign && i < text.size() && text[i] == '-') ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (allowFraction && i < text.size() && text[i] == '.' && digits > 0) {
        ++i;
        size_t after = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++after;
        // A point needs a digit after it too: "12.5" passes, "12." does not.
        if (after == 0) return false;
    }
    // The scan must have reached the end. In "1e3" it stops at the 'e' with `i` at 1 of 3, so the
    // text is refused.
    return digits > 0 && i == text.size();
}

// Argument text quoted back in an error goes through here. Need prints its option name unescaped,
// because it is called only once that name has matched a known option.
std::string Shown(const std::string& text) { return eng::EscapeControlBytes(text); }

// Formats a bound for Number's error message.
std::string Plain(double v) {
    char buf[32];
    // Whole bounds in full (253402300799, not 2.534023008e+11).
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Reads `text` as a number from `lo` to `hi`, both ends included, or throws an error that names
// the option and the range. With `whole`, a decimal point is refused even in "5.0".
double Number(const std::string& option, const std::string& text, double lo, double hi, bool whole = false) {
    double v = 0;
    if (PlainDecimal(text, true, !whole)) v = std::strtod(text.c_str(), nullptr);
    // The shape is tested again because malformed text leaves `v` at 0, which may lie inside the
    // range: `--seconds abc` would otherwise pass as 0. The finite test catches a run of digits
    // too long for a double, which strtod turns into infinity.
    if (!PlainDecimal(text, true, !whole) || !std::isfinite(v) || v < lo || v > hi)
        throw UsageError(option + ": \"" + Shown(text) + "\" is not a " + (whole ? "whole number" : "number") + " from " +
                         Plain(lo) + " to " + Plain(hi));
    return v;
}

// Refusing an empty path here lets an empty path field in Options mean that the option was not
// given, which the checks at the end of ParseOptions rely on.
std::string Path(const std::string& option, const std::string& text) {
    if (text.empty()) throw UsageError(option + ": expects a file path, got an empty text");
    return text;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Help does not end the walk, so a bad argument after it still throws. An option given
        // twice keeps its last value.
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--scene") o.scene = Path(a, Need(i, argc, argv));
        else if (a == "--save") o.save = Path(a, Need(i, argc, argv));
        else if (a == "--headless") o.headless = true;
        else if (a == "--seconds") o.seconds = Number(a, Need(i, argc, argv), 0, 1e7);
        else if (a == "--fps") o.fps = Number(a, Need(i, argc, argv), 1, 1000);
        else if (a == "--seed") {
            std::string v = Need(i, argc, argv);
            // strtoull sets errno on overflow but never clears it, so a value left by an earlier
            // call would make a good seed look too large.
            errno = 0;
            // A seed does not go through Number, since a double cannot hold every whole number
            // above 2^53 and would change large seeds. 18446744073709551616, one past the maximum,
            // sets errno and is refused below.
            unsigned long long s = PlainDecimal(v, false, false) ? std::strtoull(v.c_str(), nullptr, 10) : 0;
            if (!PlainDecimal(v, false, false) || errno != 0)
                throw UsageError("--seed: \"" + Shown(v) + "\" is not a whole number from 0 to 18446744073709551615");
            o.seed = s;
        } else if (a == "--now") {
            // Up to the last second of the year 9999: far enough, and well inside 64 bits.
            o.now = static_cast<int64_t>(Number(a, Need(i, argc, argv), 0, 253402300799.0, true));
        } else if (a == "--screen") {
            std::string v = Need(i, argc, argv);
            auto x = v.find('x');
            // Only the form is checked here: "720x1280" splits at index 3 into "720" and "1280". A
            // second 'x' stays in the right-hand part and fails its digit test, as does an empty
            // side.
            if (x == std::string::npos || !PlainDecimal(v.substr(0, x), false, false) ||
                !PlainDecimal(v.substr(x + 1), false, false))
                throw UsageError("--screen: \"" + Shown(v) + "\" is not WIDTHxHEIGHT in whole pixels, e.g. 720x1280");
            // Each side is then held to 16 to 16384, so "8x1280" has the right form but gets the
            // range error. The bound also keeps the cast to int within range.
            o.screenWidth = static_cast<int>(Number("--screen", v.substr(0, x), 16, 16384, true));
            o.screenHeight = static_cast<int>(Number("--screen", v.substr(x + 1), 16, 16384, true));
            // Tells a size that was asked for from the default one, even when both are 720x1280.
            o.screenGiven = true;
        } else if (a == "--state-out") o.stateOut = Path(a, Need(i, argc, argv));
        else if (a == "--input") o.input = Path(a, Need(i, argc, argv));
        else if (a == "--record") o.record = Path(a, Need(i, argc, argv));
        else if (a == "--log") o.log = Path(a, Need(i, argc, argv));
        else if (a == "--screenshot") o.screenshot = Path(a, Need(i, argc, argv));
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--dev-keys") o.devKeys = true;
        else if (a == "--bench") o.bench = true;
        else if (a == "--watch") o.watch = true;
        else if (a == "--report") o.report = Path(a, Need(i, argc, argv));
        else if (a == "--prepare-scene") o.prepareScene = Path(a, Need(i, argc, argv));
        else if (a == "--out") o.out = Path(a, Need(i, argc, argv));
        else if (a == "--check-scene") o.checkScene = Path(a, Need(i, argc, argv));
        else if (a == "--scene-reference") o.sceneReference = Path(a, Need(i, argc, argv));
        else throw UsageError(Shown(a) + ": unknown option (see --help)");
    }
    // Each of the two options is useless without the other, so either one alone is an error.
    // Testing after the loop lets --out come before --prepare-scene.
    if (!o.prepareScene.empty() && o.out.empty()) throw UsageError("--prepare-scene: needs --out FILE");
    if (o.prepareScene.empty() && !o.out.empty()) throw UsageError("--out: only goes with --prepare-scene");
    // Set after the loop, so the code that reads Options needs to test only `headless`, wherever
    // --bench or --report stood among the arguments.
    if (o.bench) o.headless = true;
    if (!o.report.empty()) o.headless = true;
    return o;
}

const char* HelpText() {
    // A raw string: line breaks and quotes print as typed, and the first closing parenthesis
    // followed directly by a double quote ends it. The defaults and limits are written out by
    // hand, so a change to Options or to a range in ParseOptions must be repeated here.
    return R"(restaurant - run a restaurant: carry dishes to customers, collect money, unlock rooms,
tables and waiters.

Usage: restaurant [options]

  --scene PATH         scene file to play (default: the shipped restaurant)
  --save PATH          saved-progress file (default: $XDG_DATA_HOME/restaurant/progress.db);
                       its folder must exist; ":memory:" keeps nothing
  --headless           run without a window: fixed frame time, seeded, as fast as it goes
  --seconds S          stop after S seconds of game time (headless default: 10; with
                       --watch: until stopped)
  --fps F              frames per second of game time for headless runs (default 60)
  --seed N             seed of the random source (default 1)
  --now SECONDS        the calendar time at start, in seconds since 1970 (Unix time), for
                       what the staff earned while the game was closed; it then advances
                       with game time. Default: the system clock in a window or page, a
                       fixed clock from 0 headless
  --screen WxH         window size in points (default 405x720; the HUD is laid out for a
                       phone held upright, 1280 high); headless: the screen size in pixels
                       (default 720x1280)
  --input FILE         replay of pointer and key events by game time (see README)
  --record FILE        write the input of the run (live, replayed or the bot's) as such a
                       replay; it does not hold the calendar clock: give both runs one --now
  --state-out FILE     write a JSON dump of every object, its fields and the store at the end
  --screenshot FILE    write a PNG of the last frame (window, or offscreen when headless)
  --autoplay           a bot plays through the same joystick a person drags
  --dev-keys           in a window, enable the developer keys (P wipe progress, R reload,
                       M +50000 money, S hire); always on headless. F shows the frame time.
  --bench              implies --headless: print the thread CPU time of a frame in
                       microseconds (mean, median, 95th percentile, worst), the autoplay bot
                       apart, and the wall time of each frame stage; combine with --autoplay
                       and --seconds
  --report DIR         implies --headless: write the balancing report (timeline.json,
                       money.svg) to DIR, made if missing in a folder that exists
  --watch              load the scene file again within a second of each change, in place:
                       progress, the player's place and the camera stay; a file that does
                       not load leaves the running scene, its fault shown on screen and in
                       the log until it loads. Headless: runs in real time
  --log FILE           write the debug log to FILE ("-" for standard error)
  --prepare-scene IN --out OUT
                       number, name and hide the scene's buy points as its set-up does, and
                       write the prepared scene to OUT (and its navigation mesh beside OUT
                       when its settings name a bakedMesh)
  --check-scene FILE   load and check a scene without running it; print its rooms, menus,
                       counters, buy points and hiring spots (exit 0) or the fault (exit 2)
  --scene-reference FILE
                       write the scene file reference (fields, limits, templates, rules)
  --version            print the version
  --help               print this help

Files: --scene, --input and --prepare-scene read regular files only (no devices or pipes).
Limits: a scene file 64 MB and 1000000 objects (templates' included), a replay 64 MB, a
baked mesh 256 MB, a picture 4096 x 4096 pixels, a sound (assets/sounds/*.wav) 300 s.
--state-out and --out (and the baked mesh) replace their target: a device or a pipe in its
place is refused, and so is the input scene as --out; --record, --log and --screenshot write
into what they name, a device or a pipe too.

Exit codes: 0 success, 2 bad arguments or a bad scene file, 1 anything else.
)";
}

}  // namespace app
