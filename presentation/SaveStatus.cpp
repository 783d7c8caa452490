/*
 * Polls the key-value store each frame for its save problem and mirrors it in the HUD. An empty
 * string means no problem and hides the line; any other text is shown after the prefix. The last
 * string seen is kept, so the UI is touched only when it changes.
 */
#include "presentation/SaveStatus.h"

#include "engine/core/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"

namespace game {

void SaveStatus::Reflect(eng::Reflector<SaveStatus>& r) {
    r.Ref("label", &SaveStatus::label).Ref("line", &SaveStatus::line).Field("prefix", &SaveStatus::prefix);
}

void SaveStatus::Start() {
    shown_ = std::string(1, '?');  // whatever the scene file left in the label, it starts right
    Show(scene().Service<eng::KeyValueStore>().SaveProblem());
}

void SaveStatus::LateUpdate() {
    const std::string& problem = scene().Service<eng::KeyValueStore>().SaveProblem();
    if (problem != shown_) Show(problem);
}

void SaveStatus::Show(const std::string& problem) {
    shown_ = problem;
    eng::UiText* text = label.Get();
    if (text && !problem.empty()) text->SetText(prefix + problem);
    // Without a separate line object the label's own object is toggled; with neither set, nothing
    // happens.
    eng::GameObject* shown = line.Get() ? line.Get() : text ? &text->gameObject() : nullptr;
    if (shown) shown->SetActive(!problem.empty());
}

}  // namespace game
