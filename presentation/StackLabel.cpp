#include "presentation/StackLabel.h"

#include "engine/render/WorldText.h"
#include "player/PlayerManager.h"

namespace game {

void StackLabel::Reflect(eng::Reflector<StackLabel>& r) {
    r.Ref("player", &StackLabel::player)
        .Ref("label", &StackLabel::label)
        .Field("heightAboveTop", &StackLabel::heightAboveTop)
        .Unit("units")
        .Field("facing", &StackLabel::facing)
        .Unit("degrees")
        .Field("text", &StackLabel::text)
        .Computed("shown", [](const StackLabel& s) { return s.shown; });
}

void StackLabel::Start() {
    if (eng::WorldText* t = label.Get()) {
        t->SetText(text);
        t->gameObject().SetActive(false);
    }
}

void StackLabel::LateUpdate() {
    PlayerManager* p = player.Get();
    eng::WorldText* t = label.Get();
    if (!p || !t) return;
    bool full = p->StackFull();
    if (full != shown) {
        shown = full;
        t->gameObject().SetActive(full);
    }
    if (!full) return;
    // Over the stack anchor, which rises one dish a dish: it is where the next dish would go.
    eng::GameObject& carrier = p->gameObject();
    const auto& kids = carrier.Children();
    eng::Vec3 top = kids.size() > 1 ? kids[1]->transform.Position() : carrier.transform.Position();
    t->transform().SetPosition(top + eng::Vec3{0, heightAboveTop, 0});
    t->transform().SetRotation(eng::Quat::Euler(facing));
}

}  // namespace game
