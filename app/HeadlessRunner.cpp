/*
 * Runs the game without a window, frame by frame, and then writes what the options ask for. In
 * each frame RunHeadless gathers input, steps the engine and lets the balance report observe the
 * result; with bench on it also times the first two. A stop signal only sets a flag that the loop
 * reads between frames, so a stopped run still gets its report. FinishRun then saves the store and
 * dumps the state.
 */
#include "app/HeadlessRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <memory>
#include <thread>
#include <nlohmann/json.hpp>

#include "app/BalanceReport.h"
#include "app/Files.h"
#include "app/RunInput.h"
#include "app/SceneWatch.h"
#include "engine/runtime/Engine.h"

namespace app {

std::atomic<bool> g_stopRequested{false};

// Does no more than set the atomic flag, since little else is allowed inside a signal handler.
static void OnStopSignal(int) { g_stopRequested = true; }

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

namespace {

// CPU time of the calling thread only, so sleeping and work on other threads do not count.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Spread {
    double mean = 0, p50 = 0, p95 = 0, worst = 0;
};

// Takes a copy because it sorts. The percentiles are picked by index without interpolation: of 100
// values p50 is v[50] and p95 is v[95], of 10 they are v[5] and v[9].
Spread SpreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    double sum = 0;
    for (double t : v) sum += t;
    std::sort(v.begin(), v.end());
    s.mean = sum / static_cast<double>(v.size());
    s.p50 = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    s.worst = v.back();
    return s;
}

}  // namespace

// The mean is over all frames, not over the stage's runs: 0.03 s in 600 frames is 50 us a frame,
// and 1200 runs are 2.00 a frame. No frames would mean dividing by zero.
void PrintStageTimes(const eng::StageTimes& stages, size_t frames) {
    if (frames == 0) return;
    std::printf("by stage, wall time per frame (mean):\n");
    for (size_t i = 0; i < eng::kTimedStageCount; ++i) {
        const auto stage = static_cast<eng::TimedStage>(i);
        if (stages.Runs(stage) == 0) {
            std::printf("  %-16s -\n", eng::TimedStageName(stage));
            continue;
        }
        std::printf("  %-16s %8.2f us  (%.2f runs a frame)\n", eng::TimedStageName(stage),
                    stages.Seconds(stage) / static_cast<double>(frames) * 1e6,
                    static_cast<double>(stages.Runs(stage)) / static_cast<double>(frames));
    }
}

int RunHeadless(const Options& options, eng::Engine& engine) {
    RunInput input;
    std::string error;
    if (!input.Open(options, error)) {
        std::fprintf(stderr, "restaurant: --record: %s\n", error.c_str());
        return 2;
    }
    double seconds = options.seconds.value_or(10.0);
    // Ten seconds at 60 frames a second make 600 frames. This count ends only runs without a
    // recording.
    long frames = std::lround(seconds * options.fps);
    float dt = engine.Config().frameTime;
    const std::vector<eng::ReplayFrame>& recorded = input.Frames();
    std::unique_ptr<BalanceReport> report;
    if (!options.report.empty()) report = std::make_unique<BalanceReport>();
    // Long runs say how far they are, once a minute of game time. A recorded run steps its own
    // frame times and ends with its recording unless --seconds says otherwise.
    double total = seconds;
    if (!recorded.empty() && !options.seconds) {
        total = 0;
        for (const eng::ReplayFrame& frame : recorded) total += frame.seconds;
    }
    // Runs of up to two minutes stay quiet, as -1 switches the progress lines off.
    double nextProgress = total > 120 ? 60 : -1;
    std::vector<double> game, bot;
    eng::StageTimes stages;
    if (options.bench) {
        game.reserve(static_cast<size_t>(frames));
        bot.reserve(static_cast<size_t>(frames));
        engine.SetStageTimes(&stages);
    }
    // Watched, the run is paced to the clock so that edits land while it plays, and without
    // --seconds it plays until stopped.
    std::unique_ptr<SceneWatch> watch;
    if (options.watch) {
        watch = std::make_unique<SceneWatch>(engine);
        std::fprintf(stderr, "restaurant: watching %s for changes\n", engine.Config().scenePath.c_str());
    }
    const auto started = std::chrono::steady_clock::now();
    const double startTime = engine.GameTime();
    std::vector<eng::InputEvent> events;
    for (long f = 0; !g_stopRequested; ++f) {
        // A recorded window run steps with its own frame times and ends where it ended (or at
        // --seconds of game time, as the window counts them); past its frames, the fixed time.
        const size_t uf = static_cast<size_t>(f);
        // Without a recording the frame count ends the run, unless it is watched with no --seconds
        // given. With a recording, --seconds is compared with game time, and otherwise the last
        // recorded frame ends it: 500 recorded frames stop at f = 500.
        if (recorded.empty() ? f >= frames && !(watch && !options.seconds)
                             : (options.seconds ? engine.GameTime() >= *options.seconds : uf >= recorded.size()))
            break;
        if (watch) {
            // The due time is reckoned from the start, not from the last frame, so a slow frame is
            // made up for by shorter sleeps and the delay does not add up.
            const auto due = started + std::chrono::duration<double>(engine.GameTime() - startTime);
            std::this_thread::sleep_until(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(due));
            watch->Poll(engine);
        }
        const float step = uf < recorded.size() ? recorded[uf].seconds : dt;
        events.clear();
        const double t0 = options.bench ? ThreadCpuSeconds() : 0;
        // Gets the game time at which the coming frame ends, hence the step added before the
        // engine has advanced.
        input.Gather(engine, engine.GameTime() + step, events);
        const double t1 = options.bench ? ThreadCpuSeconds() : 0;
        // Frame takes no step, so a replay has to go through BeginFrame, which does, and close
        // with EndFrame itself.
        if (recorded.empty()) {
            engine.Frame(events);  // logic, end of frame, store tick
        } else {
            engine.BeginFrame(events, step);
            input.RecordFrame(engine.GameTime(), step);  // a recording of this replay replays alike
            engine.EndFrame();
        }
        // Gathering input counts as the bot's time and stepping the engine as the game's. The
        // report observes after the last reading, so its cost is in neither.
        if (options.bench) {
            const double t2 = ThreadCpuSeconds();
            bot.push_back(t1 - t0);
            game.push_back(t2 - t1);
        }
        if (report) report->Observe(engine);
        if (nextProgress > 0 && engine.GameTime() >= nextProgress) {
            std::fprintf(stderr, "restaurant: %.0f of %.0f s of game time\n", nextProgress, total);
            nextProgress += 60;
        }
    }
    if (options.bench && !game.empty()) {
        const Spread g = SpreadOf(game), b = SpreadOf(bot);
        // Real-time factor: at 60 frames a second a frame lasts 16.7 ms, so a mean of 100 us is
        // about 167 times real time.
        const double frameSeconds = 1.0 / options.fps;
        std::printf("frames %zu, thread CPU per frame (logic, end of frame, store tick): mean %.1f us, p50 %.1f us, "
                    "p95 %.1f us, worst %.1f us; %.0fx real time\n",
                    game.size(), g.mean * 1e6, g.p50 * 1e6, g.p95 * 1e6, g.worst * 1e6,
                    g.mean > 0 ? frameSeconds / g.mean : 0.0);
        if (options.autoplay)
            std::printf("autoplay bot per frame: mean %.1f us, p50 %.1f us, p95 %.1f us, worst %.1f us\n", b.mean * 1e6,
                        b.p50 * 1e6, b.p95 * 1e6, b.worst * 1e6);
        PrintStageTimes(stages, game.size());
    }
    // The engine was handed the address of a local variable, which must be taken back before this
    // function returns.
    if (options.bench) engine.SetStageTimes(nullptr);
    if (report && !report->Write(options.report, error)) {
        std::fprintf(stderr, "restaurant: --report: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// No path means no dump was asked for, which counts as success. The replace handler substitutes
// invalid UTF-8 in the state, where dump would otherwise throw.
bool WriteStateOut(const Options& options, eng::Engine& engine) {
    if (options.stateOut.empty()) return true;
    const std::string text = engine.DumpState().dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    if (WriteFileReplacing(options.stateOut, text)) return true;
    std::fprintf(stderr, "restaurant: --state-out: cannot write %s\n", options.stateOut.c_str());
    return false;
}

// The code passed in survives when both steps succeed; a failure of either turns it into 1, even
// if it was 2.
int FinishRun(const Options& options, eng::Engine& engine, int code) {
    // Both are tried: a save that cannot be written still leaves the dump of what was played.
    if (!engine.FlushStore()) code = 1;
    if (!WriteStateOut(options, engine)) code = 1;
    return code;
}

}  // namespace app
