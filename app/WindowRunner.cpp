#include "app/WindowRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/DevOverlay.h"
#include "app/HeadlessRunner.h"
#include "app/LogicalScreen.h"
#include "app/RunInput.h"
#include "app/RunSetup.h"
#include "engine/platform/sdl/PlatformError.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlHaptics.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UiSystem.h"
#include "names/DeveloperKeys.h"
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

// Shows the frame last handed to GL.
void Present(eng::SdlWindow& window, bool& announced) {
    window.Swap();
    if (!announced) {
        // Said once the first frame is on screen (the slow one: shaders, meshes, textures), so
        // a script driving the window knows its input now counts.
        std::fprintf(stderr, "restaurant: playing in a window (video driver %s)\n", window.VideoDriver().c_str());
        announced = true;
    }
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
    LogicalScreen screen = ScreenFor(window.DrawableWidth(), window.DrawableHeight());
    opts.screenWidth = screen.width;
    opts.screenHeight = screen.height;
    auto engine = MakeEngine(opts, scene, assets, audio.get(), &haptics);
    ApplyScreen(*engine, screen);

    eng::GlRenderer renderer;
    renderer.Init(assets);
    game::AddGamePictures(renderer.Pictures());

    RunInput input;
    std::string recordError;
    if (!input.Open(options, recordError)) {
        std::fprintf(stderr, "restaurant: --record: %s\n", recordError.c_str());
        return 2;
    }

    bool overlay = false;
    bool announced = false;
    bool submitted = false;  // a frame handed to GL and not yet shown
    auto last = std::chrono::steady_clock::now();
    int code = 0;
    while (!g_stopRequested) {
        auto now = std::chrono::steady_clock::now();
        // Real time drives the window build; a long stall is not replayed as one huge step.
        float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
        last = now;
        if (dt <= 0) dt = 1e-4f;
        double due = engine->GameTime() + dt;

        std::vector<eng::InputEvent> events;
        for (auto e : window.PollEvents()) {
            // A player's stray key must never wipe their progress: developer keys need --dev-keys.
            if (e.kind == eng::InputEventKind::Key && game::IsDeveloperKey(e.key) && !options.devKeys) continue;
            if (e.kind == eng::InputEventKind::Key && e.key == 'f') {
                overlay = !overlay;
                continue;
            }
            e.time = due;
            e.x *= screen.scaleX;
            e.y *= screen.scaleY;
            events.push_back(e);
        }
        if (window.QuitRequested()) break;
        if (window.WasResized()) {
            screen = ScreenFor(window.DrawableWidth(), window.DrawableHeight());
            ApplyScreen(*engine, screen);
        }
        input.Gather(*engine, due, events);

        int reloads = engine->ReloadCount();
        ShowDeveloperOverlay(*engine, screen, overlay, dt);
        engine->BeginFrame(events, dt);
        input.RecordFrame(engine->GameTime(), dt);
        // This frame is listed while GL still draws the last one, which is shown only then: on
        // software GL the update and the list no longer wait for the drawing, nor it for them.
        renderer.Prepare(engine->GetScene(), window.DrawableWidth(), window.DrawableHeight());
        if (submitted) Present(window, announced);
        renderer.Submit();
        submitted = true;
        bool finished = options.seconds && engine->GameTime() >= *options.seconds;
        if (finished && !options.screenshot.empty() && !SaveScreenshot(window, options.screenshot)) code = 1;
        engine->EndFrame();
        if (engine->ReloadCount() != reloads) ApplyScreen(*engine, screen);
        if (finished) break;
    }
    if (submitted) Present(window, announced);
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
