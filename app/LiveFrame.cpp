#include "app/LiveFrame.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/DevOverlay.h"
#include "engine/store/KeyValueStore.h"
#include "names/DeveloperKeys.h"

namespace app {

namespace {

// Real time drives live play.
constexpr double kMaxFrameSeconds = 0.1;
constexpr double kMinFrameSeconds = 1e-4;
constexpr char kOverlayKey = 'f';

double SecondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

double LiveFrameSeconds(double elapsed) {
    double dt = std::min(kMaxFrameSeconds, elapsed);
    return dt > 0 ? dt : kMinFrameSeconds;
}

void FitScreen(LivePlay& play) {
    play.screen = ScreenFor(play.platform.DrawableWidth(), play.platform.DrawableHeight());
    ApplyScreenSize(play.engine, play.screen.width, play.screen.height);
}

LiveFrameResult StepLiveFrame(LivePlay& play, double dt) {
    LiveFrameResult result;
    eng::Engine& engine = play.engine;
    std::vector<eng::InputEvent> raw = play.platform.TakeEvents();
    if (play.platform.QuitRequested()) {
        result.quit = true;
        return result;
    }
    if (play.platform.UpdateSize()) FitScreen(play);

    // The step the engine takes, so an event's time is exactly the game time it is applied at
    // (a recording replays it in the same frame).
    const float step = static_cast<float>(dt);
    const double due = engine.GameTime() + step;
    std::vector<eng::InputEvent> events;
    for (eng::InputEvent e : raw) {
        // A player's stray key must never wipe their progress: developer keys need --dev-keys.
        if (e.kind == eng::InputEventKind::Key && game::IsDeveloperKey(e.key) && !play.options.devKeys) continue;
        if (e.kind == eng::InputEventKind::Key && e.key == kOverlayKey) {
            play.overlay = !play.overlay;
            continue;
        }
        e.time = due;
        e.x *= play.screen.scaleX;
        e.y *= play.screen.scaleY;
        events.push_back(e);
    }
    play.input.Gather(engine, due, events);

    ShowDeveloperOverlay(engine, play.screen, play.overlay, dt);
    engine.BeginFrame(events, step);
    play.input.RecordFrame(engine.GameTime(), step);

    // This frame is listed while GL still draws the last one, which is shown only then: on
    // software GL the update and the list no longer wait for the drawing, nor it for them.
    auto t0 = std::chrono::steady_clock::now();
    {
        eng::StageTimer timer(engine.GetStageTimes(), eng::TimedStage::RenderList);
        play.renderer.Prepare(engine.GetScene(), play.platform.DrawableWidth(), play.platform.DrawableHeight());
    }
    result.drawSeconds = SecondsSince(t0);
    result.presented = PresentLast(play);
    t0 = std::chrono::steady_clock::now();
    play.renderer.Submit();
    result.drawSeconds += SecondsSince(t0);
    play.submitted = true;

    const int reloads = engine.ReloadCount();
    result.progressWritten = EndFrameWritingProgress(engine);
    if (engine.ReloadCount() != reloads) FitScreen(play);
    result.finished = play.options.seconds && engine.GameTime() >= *play.options.seconds;
    return result;
}

bool EndFrameWritingProgress(eng::Engine& engine) {
    eng::KeyValueStore& store = engine.Store();
    const bool pending = store.HasPendingChanges();
    const int reloads = engine.ReloadCount();
    engine.EndFrame();
    // A reload writes what was pending before the new scene starts.
    return pending && (!store.HasPendingChanges() || engine.ReloadCount() != reloads);
}

bool PresentLast(LivePlay& play) {
    if (!play.submitted) return false;
    play.platform.Present();
    play.submitted = false;
    return true;
}

}  // namespace app
