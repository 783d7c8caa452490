/*
 * Follows the player's stack in LateUpdate, toggling the label's object when the stack becomes
 * full or stops being full. While full, the label is placed and turned afresh each frame, either
 * above the stack's anchor or beside the carrier.
 */
#include "presentation/StackLabel.h"

#include "engine/render/WorldText.h"
#include "player/PlayerManager.h"

namespace game {

void StackLabel::Reflect(eng::Reflector<StackLabel>& r) {
    r.Ref("player", &StackLabel::player)
        .Ref("label", &StackLabel::label)
        .Field("heightAboveTop", &StackLabel::heightAboveTop)
        .Unit("units")
        .Field("sideOffset", &StackLabel::sideOffset)
        .Unit("units")
        .Field("facing", &StackLabel::facing)
        .Unit("degrees")
        .Field("text", &StackLabel::text)
        .Computed("shown", [](const StackLabel& s) { return s.shown; });
}

void StackLabel::Start() {
    if (eng::WorldText* t = label.Get()) {
        t->SetText(text);
        // Hidden to match shown, which starts false; LateUpdate toggles the object only when that
        // flag changes.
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
    eng::GameObject& carrier = p->gameObject();
    const eng::Vec3 at = carrier.transform.Position();
    // The stack anchor rises one dish a dish: it is where the next dish would go.
    const auto& kids = carrier.Children();
    // The anchor is taken to be the carrier's second child, so child order matters; without one
    // the carrier's own position serves.
    const eng::Vec3 top = kids.size() > 1 ? kids[1]->transform.Position() : at;
    if (sideOffset.SqrLength() > 0) {
        eng::Vec3 side = sideOffset;
        // If the stack is at x +0.3 from the carrier and side.x is 1, the product is positive and
        // side.x becomes -1.
        if ((top.x - at.x) * side.x > 0) side.x = -side.x;  // the stack leans that way: the other side
        t->transform().SetPosition(at + side);
    } else {
        t->transform().SetPosition(top + eng::Vec3{0, heightAboveTop, 0});
    }
    t->transform().SetRotation(eng::Quat::Euler(facing));
}

}  // namespace game
