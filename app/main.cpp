// The restaurant executable: parses the command line and runs the game in a window or headless.
#include <cstdio>
#include <memory>

#include "app/DataPaths.h"
#include "app/Files.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/CheckScene.h"
#include "app/PrepareScene.h"
#include "app/RunSetup.h"
#include "app/WindowRunner.h"
#include "engine/audio/AudioError.h"
#include "engine/core/FileAccess.h"
#include "engine/core/Log.h"
#include "engine/input/ReplayError.h"
#include "engine/nav/NavBakeSettings.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/LoadError.h"
#include "engine/store/StoreError.h"

namespace {

constexpr const char* kVersion = "restaurant 0.1.0";

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "restaurant: %s\n", eng::EscapeControlBytes(message).c_str());
    return code;
}

// A file the run will write must have its folder already: found out at the start, not after
// the play. Empty when fine, else the message.
std::string MissingFolder(const char* option, const std::string& path) {
    if (path.empty() || path == ":memory:" || path == "-") return {};
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (app::IsDir(folder)) return {};
    return std::string(option) + ": the folder " + folder + " does not exist (it is not created for you)";
}

}  // namespace

int main(int argc, char** argv) {
    app::Options options;
    try {
        options = app::ParseOptions(argc, argv);
    } catch (const app::UsageError& e) {
        return Fail(2, e.what());
    }
    if (options.help) {
        std::fputs(app::HelpText(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(kVersion);
        return 0;
    }
    const std::pair<const char*, const std::string*> written[] = {
        {"--save", &options.save},         {"--state-out", &options.stateOut}, {"--record", &options.record},
        {"--log", &options.log},           {"--screenshot", &options.screenshot}, {"--out", &options.out},
        {"--scene-reference", &options.sceneReference}};
    for (auto& [option, path] : written) {
        std::string missing = MissingFolder(option, *path);
        if (!missing.empty()) return Fail(2, missing);
    }
    // --report names a folder it makes: the folder it goes in must be there already.
    std::string reportDir = options.report;
    while (reportDir.size() > 1 && reportDir.back() == '/') reportDir.pop_back();
    if (std::string missing = MissingFolder("--report", reportDir); !missing.empty()) return Fail(2, missing);
    // These two are written beside the target and renamed over it: a device or a pipe in its
    // place would be replaced by a plain file. The streams (--record, --log, --screenshot) write
    // into what they are given, so a device or a pipe there receives the output as asked.
    for (auto& [option, path] : {written[1], written[5]}) {
        if (path->empty()) continue;
        std::string why = eng::ReplaceableTarget(*path);
        if (!why.empty()) return Fail(2, std::string(option) + ": " + *path + " " + why);
    }
    if (!options.report.empty() && eng::PathExists(options.report) && !app::IsDir(options.report))
        return Fail(2, "--report: " + options.report + " is not a folder");
    if (!options.prepareScene.empty()) return app::PrepareScene(options);
    if (!options.checkScene.empty()) return app::CheckScene(options);
    if (!options.sceneReference.empty()) return app::WriteSceneReference(options.sceneReference);

    app::DataPaths data = app::FindDataPaths();
    std::string scene = options.scene;
    if (scene.empty()) {
        if (data.scenes.empty()) return Fail(1, "the shipped scenes are not next to the executable; pass --scene PATH");
        scene = data.scenes + "/default.json";
    }

    std::FILE* logFile = nullptr;
    if (options.log == "-") eng::Log::SetSink(stderr);
    else if (!options.log.empty()) {
        logFile = std::fopen(options.log.c_str(), "w");
        if (!logFile) return Fail(2, "--log: cannot write " + options.log);
        eng::Log::SetSink(logFile);
    }

    app::InstallStopSignals();
    eng::SetNavBakeCancelFlag(&app::g_stopRequested);
    eng::SetLoadStopFlag(&app::g_stopRequested);
    int code = 0;
    try {
#ifdef RESTAURANT_HAS_WINDOW
        if (!options.headless) code = app::RunWindowed(options, scene, data.assets);
        else if (!options.screenshot.empty()) code = app::RunHeadlessWithScreenshot(options, scene, data.assets);
        else
#else
        if (!options.headless) std::fprintf(stderr, "restaurant: this build has no window; running headless\n");
        if (!options.screenshot.empty()) return Fail(2, "--screenshot: this build has no renderer");
#endif
        {
            auto engine = app::MakeEngine(options, scene, data.assets);
            code = app::FinishRun(options, *engine, app::RunHeadless(options, *engine));
        }
    } catch (const eng::LoadError& e) {
        code = Fail(2, e.what());
    } catch (const eng::LoadStopped& e) {
        code = Fail(1, e.what());
    } catch (const eng::ReplayError& e) {
        code = Fail(2, std::string("--input: ") + e.what());
    } catch (const eng::StoreError& e) {
        code = Fail(1, e.what());
    } catch (const eng::AudioError& e) {
        code = Fail(1, e.what());
    } catch (const std::exception& e) {
        code = Fail(1, e.what());
    }
    if (logFile) std::fclose(logFile);
    return code;
}
