#pragma once
#include "app/LogicalScreen.h"
#include "app/Options.h"
#include "app/RunInput.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/LivePlatform.h"

namespace app {

/// A player's live play on one platform, across frames. The platform, engine, renderer and
/// input outlive it.
struct LivePlay {
    const Options& options;
    eng::LivePlatform& platform;
    eng::Engine& engine;
    eng::GlRenderer& renderer;
    RunInput& input;
    LogicalScreen screen{};  // FitScreen sets it
    bool overlay = false;    // the developer overlay ('f')
    bool submitted = false;  // a frame handed to GL and not yet shown
};

/// What one live frame did.
struct LiveFrameResult {
    bool quit = false;             ///< the player asked to stop; the frame stepped nothing
    bool finished = false;         ///< --seconds of game time have passed
    bool presented = false;        ///< the frame before was shown
    bool progressWritten = false;  ///< the store wrote saved progress to its file
    double drawSeconds = 0;        ///< real time listing the frame and handing it to GL took
};

/// The step a frame takes after `elapsed` real seconds: a long stall is not replayed as one huge
/// step, and no frame has zero length.
double LiveFrameSeconds(double elapsed);

/// Fits the game's logical screen to the platform's drawable size (at the start, after a resize;
/// a reloaded scene gets it again).
void FitScreen(LivePlay& play);

/// One frame of live play, `dt` real seconds long: the platform's events (developer keys only
/// with --dev-keys, 'f' toggles the overlay) in logical pixels at the frame's game time, with the
/// replay's and the bot's; the scene stepped; this frame listed while GL still draws the last,
/// the last shown, this one handed to GL; the end of the frame.
LiveFrameResult StepLiveFrame(LivePlay& play, double dt);

/// Ends the engine's frame; true when the store wrote saved progress to its file meanwhile.
bool EndFrameWritingProgress(eng::Engine& engine);

/// Shows the frame handed to GL last, if it was not shown yet (when play ends). True if it was.
bool PresentLast(LivePlay& play);

}  // namespace app
