// The game in a browser: the same engine, scene and runners' frame order as the window build,
// on the page's canvas (WebGL2), Web Audio, navigator.vibrate and IndexedDB. The command line
// comes from the page's address (web/pre.js); --headless runs fixed frames as fast as the page
// goes, as the native headless runner does, drawing the latest one.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/LiveFrame.h"
#include "app/LogicalScreen.h"
#include "app/Options.h"
#include "app/RunInput.h"
#include "app/RunSetup.h"
#include "engine/audio/AudioError.h"
#include "engine/input/ReplayError.h"
#include "engine/platform/web/WebAudioDevice.h"
#include "engine/platform/web/WebCanvas.h"
#include "engine/platform/web/WebHaptics.h"
#include "engine/platform/web/WebSaveSync.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/RenderError.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/LoadError.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/StoreError.h"
#include "presentation/GamePictures.h"

namespace {

using app::ApplyScreenSize;

constexpr const char* kScene = "/scenes/default.json";
constexpr const char* kAssets = "/assets";
// Fixed frames of a --headless run per page frame, within this much real time (drawing on a
// software renderer costs far more than a frame of logic).
constexpr double kHeadlessBudgetMs = 100.0;

struct WebGame {
    app::Options options;
    eng::WebCanvas canvas;
    std::unique_ptr<eng::WebAudioDevice> audio;
    eng::WebHaptics haptics;
    std::unique_ptr<eng::Engine> engine;
    eng::GlRenderer renderer;
    app::RunInput input;
    std::unique_ptr<app::LivePlay> play;  // live runs
    bool hidden = false;
    bool finished = false;
    double lastNow = 0;  // ms, performance.now()
    // Page-side figures for the status.
    double firstFrameMs = -1;
    uint64_t drawn = 0;
    double fps = 0;
    double fpsSince = 0;
    uint64_t fpsFrames = 0;
    double drawMs = 0;
    std::string saveError;
};

std::unique_ptr<WebGame> g_game;
std::string g_error;
double g_mainMs = -1;  // when main began, ms after the page was asked for
double g_engineMs = 0;  // how long making the engine (sounds, scene, navigation) took
double g_rendererMs = 0;  // and the renderer (shaders, fonts)  // the one line that stopped the game, if one did

// The address a ?input replay was fetched from, and why it could not be (web/pre.js); the game
// reads it from an internal file, whose name means nothing to the page's visitor.
EM_JS(char*, web_input_text, (int which), {
    var input = Module["restaurantInput"];
    var text = input ? (which ? input.error : input.url) : "";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

std::string InputText(int which) {
    char* text = web_input_text(which);
    std::string s = text;
    std::free(text);
    return s;
}

// A replay's messages name the URL it came from in place of the file it was put in.
std::string ReplayMessage(const std::string& message, const std::string& file) {
    std::string url = InputText(0);
    std::string out = message;
    if (!url.empty() && !file.empty())
        for (size_t at = out.find(file); at != std::string::npos; at = out.find(file, at + url.size()))
            out.replace(at, file.size(), url);
    return "--input: " + out;
}

void Fail(const std::string& message) {
    g_error = message;
    std::fprintf(stderr, "restaurant: %s\n", message.c_str());
}

// A --headless run keeps the screen size of its options, whatever the canvas's.
void ApplyHeadlessScreen(WebGame& g) { ApplyScreenSize(*g.engine, g.options.screenWidth, g.options.screenHeight); }

// Saved progress the store wrote to its file is copied to IndexedDB.
void ProgressWritten(WebGame& g) {
    if (g.engine->Store().Path() != eng::KeyValueStore::kInMemory) eng::WebSaveSync::Request();
}

// Ends a headless frame: a write of saved progress is followed by a sync.
void EndFrame(WebGame& g) {
    int reloads = g.engine->ReloadCount();
    if (app::EndFrameWritingProgress(*g.engine)) ProgressWritten(g);
    if (g.engine->ReloadCount() != reloads) ApplyHeadlessScreen(g);
}

void SaveNow(WebGame& g) {
    g.engine->FlushStore();
    ProgressWritten(g);
}

// The page's figures of a frame drawn in `drawMs`.
void CountDrawn(WebGame& g, double drawMs) {
    double now = emscripten_get_now();
    g.drawMs = drawMs;
    ++g.drawn;
    if (g.firstFrameMs < 0) g.firstFrameMs = now;
    ++g.fpsFrames;
    if (now - g.fpsSince >= 1000.0) {
        g.fps = g.fpsFrames * 1000.0 / (now - g.fpsSince);
        g.fpsFrames = 0;
        g.fpsSince = now;
    }
}

void Finish(WebGame& g) {
    g.finished = true;
    SaveNow(g);
    emscripten_cancel_main_loop();
}

void LiveFrame(WebGame& g, double now) {
    double dt = app::LiveFrameSeconds((now - g.lastNow) / 1000.0);
    g.lastNow = now;
    app::LiveFrameResult frame = app::StepLiveFrame(*g.play, dt);
    CountDrawn(g, frame.drawSeconds * 1000.0);
    if (frame.progressWritten) ProgressWritten(g);
    if (frame.finished) Finish(g);
}

// --headless: the native headless runner's frames (fixed time, the replay's events), as many as
// fit in a page frame, then the latest is drawn.
void HeadlessFrames(WebGame& g) {
    double seconds = g.options.seconds.value_or(10.0);
    long frames = std::lround(seconds * g.options.fps);
    float dt = g.engine->Config().frameTime;
    double start = emscripten_get_now();
    if (g.canvas.UpdateSize()) ApplyHeadlessScreen(g);
    g.canvas.TakeEvents();  // the page's own input plays no part
    while (static_cast<long>(g.engine->FrameCount()) < frames && emscripten_get_now() - start < kHeadlessBudgetMs) {
        std::vector<eng::InputEvent> events;
        g.input.Gather(*g.engine, g.engine->GameTime() + dt, events);
        g.engine->BeginFrame(events, dt);
        EndFrame(g);
    }
    double t0 = emscripten_get_now();
    g.renderer.Draw(g.engine->GetScene(), g.canvas.DrawableWidth(), g.canvas.DrawableHeight());
    CountDrawn(g, emscripten_get_now() - t0);
    if (static_cast<long>(g.engine->FrameCount()) >= frames) Finish(g);
}

void Tick() {
    WebGame& g = *g_game;
    if (g.hidden || g.finished) return;
    double now = emscripten_get_now();
    if (g.options.headless) HeadlessFrames(g);
    else LiveFrame(g, now);
}

// Hidden: the game stops (the browser stops the page's frames anyway), saves, and goes quiet.
// Shown again: it goes on from where it stopped, without catching up the time away.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!g_game) return EM_FALSE;
    WebGame& g = *g_game;
    bool hidden = e->hidden != 0;
    if (hidden == g.hidden) return EM_FALSE;
    g.hidden = hidden;
    if (hidden) {
        g.canvas.ReleasePointer();
        SaveNow(g);
        if (g.audio) g.audio->SetPaused(true);
        if (!g.finished) emscripten_pause_main_loop();
    } else {
        if (g.audio) g.audio->SetPaused(false);
        g.lastNow = emscripten_get_now();
        if (!g.finished) emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

int Start(int argc, char** argv) {
    g_mainMs = emscripten_get_now();
    auto game = std::make_unique<WebGame>();
    WebGame& g = *game;
    try {
        g.options = app::ParseOptions(argc, argv);
    } catch (const app::UsageError& e) {
        Fail(std::string("the page's address: ") + e.what());
        return 2;
    }
    // Options that write files: a page has no folder of the player's to put them in.
    for (const auto& [given, name] : {std::pair{!g.options.record.empty(), "--record"},
                                      {!g.options.stateOut.empty(), "--state-out"},
                                      {!g.options.screenshot.empty(), "--screenshot"},
                                      {!g.options.log.empty(), "--log"},
                                      {!g.options.prepareScene.empty(), "--prepare-scene"},
                                      {g.options.bench, "--bench"}}) {
        if (given) {
            Fail(std::string(name) + " writes files, which a page cannot; the state dump is window.restaurant.state()");
            return 2;
        }
    }
    if (std::string fetchError = InputText(1); !fetchError.empty()) {
        Fail("--input: cannot fetch " + InputText(0) + " (" + fetchError + ")");
        return 2;
    }
    std::string scene = g.options.scene.empty() ? kScene : g.options.scene;
    std::string loadError = eng::WebSaveSync::LoadError();
    if (g.options.save.empty()) {
        if (loadError.empty()) {
            g.options.save = eng::WebSaveSync::DefaultPath();
        } else {
            // Nothing was read from the browser's storage, so nothing is written over it.
            g.saveError = "progress cannot be kept in this browser (" + loadError + "); playing without saving";
            std::fprintf(stderr, "restaurant: %s\n", g.saveError.c_str());
            g.options.save = eng::KeyValueStore::kInMemory;
        }
    }

    try {
        g.canvas.Open("#canvas");
        std::string audioError;
        g.audio = eng::WebAudioDevice::Open(&audioError);
        if (!g.audio) std::fprintf(stderr, "restaurant: no sound: %s\n", audioError.c_str());
        app::Options opts = g.options;
        if (!g.options.headless) {
            app::LogicalScreen screen = app::ScreenFor(g.canvas.DrawableWidth(), g.canvas.DrawableHeight());
            opts.screenWidth = screen.width;
            opts.screenHeight = screen.height;
        }
        double t0 = emscripten_get_now();
        g.engine = app::MakeEngine(opts, scene, kAssets, g.audio.get(), &g.haptics);
        if (g.options.headless) {
            ApplyHeadlessScreen(g);
        } else {
            g.play.reset(new app::LivePlay{g.options, g.canvas, *g.engine, g.renderer, g.input});
            app::FitScreen(*g.play);
        }
        double t1 = emscripten_get_now();
        g.renderer.Init(kAssets);
        game::AddGamePictures(g.renderer.Pictures());
        g_engineMs = t1 - t0;
        g_rendererMs = emscripten_get_now() - t1;
        std::string recordError;
        if (!g.input.Open(g.options, recordError)) {
            Fail("--record: " + recordError);
            return 2;
        }
    } catch (const eng::LoadError& e) {
        Fail(e.what());
        return 2;
    } catch (const eng::ReplayError& e) {
        Fail(ReplayMessage(e.what(), g.options.input));
        return 2;
    } catch (const std::exception& e) {
        // A save it refuses, no WebGL2, a shader that does not build: said once, nothing touched.
        Fail(e.what());
        return 1;
    }
    g.lastNow = emscripten_get_now();
    g.fpsSince = g.lastNow;
    g_game = std::move(game);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_main_loop(Tick, 0, false);
    return 0;
}

}  // namespace

extern "C" {

/// The page's read-only status (JSON), for tests and the curious.
EMSCRIPTEN_KEEPALIVE const char* restaurant_web_status() {
    static std::string text;
    nlohmann::json s;
    s["error"] = g_error;
    s["running"] = g_game != nullptr;
    s["mainMs"] = g_mainMs;
    s["startup"] = {{"engineMs", g_engineMs}, {"rendererMs", g_rendererMs}};
    if (g_game) {
        WebGame& g = *g_game;
        eng::Engine& e = *g.engine;
        s["frame"] = e.FrameCount();
        s["time"] = e.GameTime();
        s["drawn"] = g.drawn;
        s["firstFrameMs"] = g.firstFrameMs;
        s["fps"] = g.fps;
        s["drawMs"] = g.drawMs;
        s["logicMs"] = e.LastLogicSeconds() * 1000.0;
        s["hidden"] = g.hidden;
        s["finished"] = g.finished;
        s["canvas"] = {g.canvas.DrawableWidth(), g.canvas.DrawableHeight()};
        s["pixelRatio"] = g.canvas.PixelRatio();
        s["screen"] = {e.GetInput().ScreenWidth(), e.GetInput().ScreenHeight()};
        s["money"] = e.Store().GetInt("money", 0);
        s["save"] = {{"path", e.Store().Path()},
                     {"pending", e.Store().HasPendingChanges()},
                     {"syncs", eng::WebSaveSync::Completed()},
                     {"syncing", eng::WebSaveSync::Busy()},
                     {"error", g.saveError.empty() ? eng::WebSaveSync::LastError() : g.saveError}};
        s["audio"] = {{"driver", e.Audio().DriverName()},
                      {"state", eng::WebAudioDevice::State()},
                      {"node", eng::WebAudioDevice::NodeKind()},
                      {"mixedFrames", g.audio ? g.audio->MixedFrames() : 0},
                      {"peak", g.audio ? g.audio->Peak() : 0.0f},
                      {"plays", e.Audio().Records().size()}};
        s["haptics"] = {{"driven", g.haptics.Driven()}, {"withheld", g.haptics.Withheld()}};
        const auto& r = g.renderer.Stats();
        s["render"] = {{"drawCalls", r.drawCalls}, {"meshes", r.meshInstances}, {"quads", r.quads}};
    }
    text = s.dump();
    return text.c_str();
}

/// The game's state dump, as --state-out writes it.
EMSCRIPTEN_KEEPALIVE const char* restaurant_web_state() {
    static std::string text;
    text = g_game ? g_game->engine->DumpState().dump(1) + "\n" : std::string();
    return text.c_str();
}

/// The page is going away (pagehide): progress is written now.
EMSCRIPTEN_KEEPALIVE void restaurant_web_hide() {
    if (g_game) SaveNow(*g_game);
}

}  // extern "C"

int main(int argc, char** argv) { return Start(argc, argv); }
