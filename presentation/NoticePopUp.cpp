/*
 * Keeps one pop-up reachable through Instance and plays a single prepared animation for its
 * messages. Start claims the slot and builds the sequence paused; ShowMessage swaps the text and
 * restarts it.
 */
#include "presentation/NoticePopUp.h"

#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiText.h"

namespace game {

eng::Ref<NoticePopUp> NoticePopUp::Instance;

void NoticePopUp::Reflect(eng::Reflector<NoticePopUp>& r) {
    r.Ref("popUp", &NoticePopUp::popUp)
        .Ref("messageTxt", &NoticePopUp::messageTxt)
        .Field("ease", &NoticePopUp::ease)
        .Field("loopType", &NoticePopUp::loopType);
}

void NoticePopUp::Start() {
    NoticePopUp* existing = Instance.Get();
    // The first live pop-up keeps the slot; a later one removes itself before building a sequence.
    if (existing && existing != this) {
        scene().DestroyComponent(this);
        return;
    }
    Instance = this;
    eng::GameObject* panel = popUp.Get();
    if (!panel) return;
    // The callback holds a Ref, so a panel destroyed meanwhile is skipped.
    eng::Ref<eng::GameObject> panelRef(panel);
    // Auto-kill is off so that the finished sequence can be replayed.
    popSequence = eng::Sequence(scene())
                      .Append(eng::Scale(*panel, {1.1f, 1.1f, 1.1f}, 0.1f).SetEase(ease).SetLoops(2, loopType))
                      .AppendInterval(1.0f)
                      .Append(eng::Scale(*panel, {0.5f, 0.5f, 0.5f}, 0.1f))
                      .OnComplete([panelRef] {
                          if (eng::GameObject* p = panelRef.Get()) p->SetActive(false);
                      })
                      .SetAutoKill(false)
                      .Pause();
}

void NoticePopUp::OnDestroy() { popSequence.Kill(); }

void NoticePopUp::ShowMessage(const std::string& message) {
    if (auto* text = messageTxt.Get()) text->SetText(message);
    eng::GameObject* panel = popUp.Get();
    if (!panel) return;
    panel->SetActive(true);
    // The previous run ended at half scale, or was cut short, so the panel is reset before
    // replaying.
    panel->transform.SetLocalScale({1, 1, 1});
    popSequence.Restart();
}

}  // namespace game
