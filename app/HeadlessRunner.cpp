#include "app/HeadlessRunner.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>

#include "app/RunInput.h"
#include "engine/runtime/Engine.h"

namespace app {

std::atomic<bool> g_stopRequested{false};

static void OnStopSignal(int) { g_stopRequested = true; }

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int RunHeadless(const Options& options, eng::Engine& engine) {
    RunInput input;
    std::string error;
    if (!input.Open(options, error)) {
        std::fprintf(stderr, "restaurant: --record: %s\n", error.c_str());
        return 2;
    }
    double seconds = options.seconds.value_or(10.0);
    long frames = std::lround(seconds * options.fps);
    float dt = engine.Config().frameTime;
    std::vector<double> logic;
    if (options.bench) logic.reserve(static_cast<size_t>(frames));
    const std::vector<eng::ReplayFrame>& recorded = input.Frames();
    if (recorded.empty()) {
        for (long f = 0; f < frames && !g_stopRequested; ++f) {
            std::vector<eng::InputEvent> events;
            input.Gather(engine, engine.GameTime() + dt, events);
            engine.Frame(events);
            if (options.bench) logic.push_back(engine.LastLogicSeconds());
        }
    } else {
        // A recorded window run: its own frame times, and its end (--seconds of game time, as
        // the window counts them; else its last frame). Past its frames, the fixed frame time.
        for (size_t f = 0; !g_stopRequested; ++f) {
            if (options.seconds ? engine.GameTime() >= *options.seconds : f >= recorded.size()) break;
            float step = f < recorded.size() ? recorded[f].seconds : dt;
            std::vector<eng::InputEvent> events;
            input.Gather(engine, engine.GameTime() + step, events);
            engine.BeginFrame(events, step);
            input.RecordFrame(engine.GameTime(), step);  // a recording of this replay replays alike
            engine.EndFrame();
            if (options.bench) logic.push_back(engine.LastLogicSeconds());
        }
    }
    if (options.bench && !logic.empty()) {
        double sum = 0;
        for (double t : logic) sum += t;
        std::vector<double> sorted = logic;
        std::sort(sorted.begin(), sorted.end());
        std::printf("frames %zu, logic per frame: mean %.3f ms, 95th percentile %.3f ms, worst %.3f ms\n",
                    logic.size(), sum / logic.size() * 1000.0, sorted[sorted.size() * 95 / 100] * 1000.0,
                    sorted.back() * 1000.0);
    }
    return 0;
}

bool WriteStateOut(const Options& options, eng::Engine& engine) {
    if (options.stateOut.empty()) return true;
    std::string tmp = options.stateOut + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "restaurant: --state-out: cannot write %s\n", options.stateOut.c_str());
            return false;
        }
        out << engine.DumpState().dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        if (!out) {
            std::fprintf(stderr, "restaurant: --state-out: writing %s failed\n", options.stateOut.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), options.stateOut.c_str()) != 0) {
        std::fprintf(stderr, "restaurant: --state-out: cannot write %s\n", options.stateOut.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace app
