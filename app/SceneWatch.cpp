#include "app/SceneWatch.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/FileAccess.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/ReloadCarry.h"

namespace app {

namespace {

// FNV-1a over the bytes of each file; a file that cannot be read is fingerprinted by why, so
// it reading again counts as a change.
uint64_t Fingerprint(const std::vector<std::string>& paths) {
    uint64_t h = 1469598103934665603ull;
    for (const std::string& path : paths) {
        std::string bytes;
        std::string why = eng::ReadRegularFile(path, eng::kMaxSceneFileBytes, bytes);
        if (!why.empty()) bytes = "\x01unreadable: " + why;
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= bytes.size();
        h *= 1099511628211ull;
    }
    return h;
}

// The scene file and the files the running scene was read from through its includes.
std::vector<std::string> WatchedFiles(const eng::Engine& engine, const std::string& path) {
    std::vector<std::string> files{path};
    const auto* info = engine.GetScene().FindData<eng::SceneInfo>();
    if (info && info->description)
        files.insert(files.end(), info->description->includedFiles.begin(), info->description->includedFiles.end());
    return files;
}

// A panel near the top of the screen, over the rest of the HUD (made last, drawn last).
void ShowProblem(eng::Engine& engine, const std::string& text) {
    eng::Scene& scene = engine.GetScene();
    eng::GameObject* o = scene.FindByPath(kSceneProblemObject);
    if (!o) {
        o = scene.CreateObject(kSceneProblemObject);
        auto* rect = o->AddComponent<eng::RectElement>();
        rect->anchor = eng::Anchor::Top;
        rect->position = {0, -230};
        rect->size = {690, 210};
        rect->Layout(engine.GetInput().ScreenWidth(), engine.GetInput().ScreenHeight());
        o->AddComponent<eng::UiImage>()->color = {0.45f, 0.05f, 0.05f, 0.95f};
        auto* label = o->AddComponent<eng::UiText>();
        label->fontSize = 24;
    }
    o->GetComponent<eng::UiText>()->SetText(text);
}

}  // namespace

SceneWatch::SceneWatch(const eng::Engine& engine)
    : path_(engine.Config().scenePath),
      seen_(Fingerprint(WatchedFiles(engine, path_))),
      nextPoll_(engine.GameTime() + kPollSeconds) {}

bool SceneWatch::Poll(eng::Engine& engine) {
    if (engine.GameTime() < nextPoll_) return false;
    nextPoll_ = engine.GameTime() + kPollSeconds;
    return Check(engine);
}

bool SceneWatch::Check(eng::Engine& engine) {
    const uint64_t now = Fingerprint(WatchedFiles(engine, path_));
    if (now == seen_) {
        // The same bytes a second time: not an editor half way through writing them.
        if (!unsaid_.empty()) Say(engine, std::exchange(unsaid_, {}));
        return false;
    }
    seen_ = now;
    unsaid_.clear();
    std::string problem;
    if (engine.ReloadInPlace(game::CarryPlayOver, problem)) {
        seen_ = Fingerprint(WatchedFiles(engine, path_));  // its includes may be others now
        problem_.clear();
        std::fprintf(stderr, "restaurant: %s changed: reloaded\n", eng::EscapeControlBytes(path_).c_str());
        eng::Log::Debug("watch: reloaded ", path_);
        return true;
    }
    unsaid_ = problem;  // empty when given up for a stop signal
    return false;
}

void SceneWatch::Say(eng::Engine& engine, const std::string& problem) {
    if (problem != problem_) {
        std::fprintf(stderr, "restaurant: %s changed but does not load; the running scene goes on: %s\n",
                     eng::EscapeControlBytes(path_).c_str(), eng::EscapeControlBytes(problem).c_str());
        eng::Log::Debug("watch: not reloaded: ", problem);
    }
    problem_ = problem;
    ShowProblem(engine, "Scene not reloaded: " + eng::EscapeControlBytes(problem));
}

}  // namespace app
