#include "app/WindowRunner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/HeadlessRunner.h"
#include "app/LiveFrame.h"
#include "app/LogicalScreen.h"
#include "app/RunInput.h"
#include "app/RunSetup.h"
#include "app/SceneWatch.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/PlatformError.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlHaptics.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/gl/GlRenderer.h"
#include "presentation/GamePictures.h"

namespace app {

namespace {

void ApplyScreen(eng::Engine& engine, const LogicalScreen& s) { ApplyScreenSize(engine, s.width, s.height); }

// The frame just drawn as the --screenshot PNG; false, said in one line, when it cannot be written.
bool SaveScreenshot(const eng::SdlWindow& window, const std::string& path) {
    std::string error;
    if (window.SavePng(path, &error)) return true;
    std::fprintf(stderr, "restaurant: --screenshot: %s\n", error.c_str());
    return false;
}

// Said once the first frame is on screen (the slow one: shaders, meshes, textures), so a script
// driving the window knows its input now counts.
void Announce(const eng::SdlWindow& window, bool& announced) {
    if (announced) return;
    std::fprintf(stderr, "restaurant: playing in a window (video driver %s)\n", window.VideoDriver().c_str());
    announced = true;
}

}  // namespace

int RunWindowed(const Options& options, const std::string& scene, const std::string& assets) {
    eng::SdlWindow window;
    eng::WindowOptions wo;
    if (options.screenGiven) {
        wo.width = options.screenWidth;
        wo.height = options.screenHeight;
    }
    // Without either display SDL would try them all, and Wayland's library prints a complaint of
    // its own before SDL gives up: say it once, here.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "restaurant: no display for a window (DISPLAY is not set); use --headless\n");
        return 2;
    }
    try {
        window.Open(wo);
    } catch (const eng::PlatformError& e) {
        std::fprintf(stderr, "restaurant: %s; use --headless\n", e.what());
        return 2;
    }

    std::string audioError;
    auto audio = eng::SdlAudioDevice::Open(&audioError);
    if (!audio) std::fprintf(stderr, "restaurant: no sound: %s\n", audioError.c_str());
    eng::SdlHaptics haptics;
    Options opts = options;
    const LogicalScreen screen = ScreenFor(window.DrawableWidth(), window.DrawableHeight());
    opts.screenWidth = screen.width;
    opts.screenHeight = screen.height;
    auto engine = MakeEngine(opts, scene, assets, audio.get(), &haptics);
    eng::GlRenderer renderer;
    RunInput input;
    LivePlay play{options, window, *engine, renderer, input};
    FitScreen(play);

    renderer.Init(assets);
    game::AddGamePictures(renderer.Pictures());
    std::string recordError;
    if (!input.Open(options, recordError)) {
        std::fprintf(stderr, "restaurant: --record: %s\n", recordError.c_str());
        return 2;
    }

    std::unique_ptr<SceneWatch> watch;
    if (options.watch) {
        watch = std::make_unique<SceneWatch>(*engine);
        std::fprintf(stderr, "restaurant: watching %s for changes\n", scene.c_str());
    }
    bool announced = false;
    bool shot = false;  // the --screenshot written
    auto last = std::chrono::steady_clock::now();
    // Frames shown after the first (shaders and uploads make that one slow): the rate the log
    // reports at the end, which the window's frame-rate measurement reads.
    long shownFrames = 0;
    std::chrono::steady_clock::time_point firstShown{};
    int code = 0;
    while (!g_stopRequested) {
        auto now = std::chrono::steady_clock::now();
        double dt = LiveFrameSeconds(std::chrono::duration<double>(now - last).count());
        last = now;
        if (watch && watch->Poll(*engine)) FitScreen(play);
        LiveFrameResult frame = StepLiveFrame(play, dt);
        if (frame.quit) break;
        if (frame.presented) {
            if (!announced) firstShown = std::chrono::steady_clock::now();
            else ++shownFrames;
            Announce(window, announced);
        }
        if (frame.finished) {
            shot = true;
            // The frame just handed to GL is still the back buffer's.
            if (!options.screenshot.empty() && !SaveScreenshot(window, options.screenshot)) code = 1;
            break;
        }
    }
    // Stopped by a signal or by closing the window: the last frame drawn is the screenshot.
    if (!shot && play.submitted && !options.screenshot.empty() && !SaveScreenshot(window, options.screenshot)) code = 1;
    if (PresentLast(play)) Announce(window, announced);
    if (shownFrames > 0) {
        const double shownSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstShown).count();
        const double tenths = std::round(10.0 * shownFrames / shownSeconds) / 10.0;
        eng::Log::Debug("window: ", shownFrames, " frames shown in ", std::round(shownSeconds * 100.0) / 100.0,
                        " s after the first: ", tenths, " fps (vsync ", window.VsyncOn() ? "on" : "off", ")");
    }
    renderer.Release();
    return FinishRun(options, *engine, code);
}

eng::WindowOptions ReadBackWindowOptions(const Options& options) {
    eng::WindowOptions wo;
    wo.width = options.screenWidth;
    wo.height = options.screenHeight;
    wo.allowOffscreen = true;
    wo.resizable = false;
    wo.vsync = false;
    return wo;
}

int RunHeadlessWithScreenshot(const Options& options, const std::string& scene, const std::string& assets) {
    eng::SdlWindow window;
    try {
        window.Open(ReadBackWindowOptions(options));
    } catch (const eng::PlatformError& e) {
        std::fprintf(stderr, "restaurant: --screenshot: no offscreen GL context: %s\n", e.what());
        return 1;
    }
    auto engine = MakeEngine(options, scene, assets);
    ApplyScreen(*engine, {options.screenWidth, options.screenHeight, 1, 1});
    int code = RunHeadless(options, *engine);
    eng::GlRenderer renderer;
    renderer.Init(assets);
    game::AddGamePictures(renderer.Pictures());
    renderer.Draw(engine->GetScene(), window.DrawableWidth(), window.DrawableHeight());
    if (!SaveScreenshot(window, options.screenshot)) code = 1;
    renderer.Release();
    return FinishRun(options, *engine, code);
}

}  // namespace app
