#pragma once
#include <atomic>

#include <cstddef>

#include "app/Options.h"
#include "engine/core/StageTimes.h"

namespace eng {
class Engine;
}

namespace app {

/// Set by SIGINT/SIGTERM; runners stop at the end of the frame, save, and exit cleanly.
extern std::atomic<bool> g_stopRequested;
void InstallStopSignals();


/// Prints --bench's table: each stage's mean wall time over `frames` frames, and how often it
/// ran a frame ("-" for a stage that never ran, as the render list headless).
void PrintStageTimes(const eng::StageTimes& stages, size_t frames);
/// Runs the game without a window for the requested seconds at a fixed frame time.
int RunHeadless(const Options& options, eng::Engine& engine);
/// Writes the state dump (if asked) after a run; false with a message when it cannot.
bool WriteStateOut(const Options& options, eng::Engine& engine);
/// The end of every run: saves what is pending and writes the state dump (if asked). `code`, or
/// 1 when either fails (each says why).
int FinishRun(const Options& options, eng::Engine& engine, int code);

}  // namespace app
