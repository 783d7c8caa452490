#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Reflect.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng

namespace game {

class CashBatch;
class GameManager;
class PlayerManager;

/// A hired cashier: walks to the money piles the customers of its room leave at their tables
/// and picks the notes up into the money total, so a room earns while the player is elsewhere.
/// With nothing to pick up it goes back to where it was hired and waits there.
///
/// Its room is the subtree of its parent (the hiring spot's parent), as a waiter's, or of the
/// nearest ancestor with tables when the parent has none. Its collider must touch the notes'
/// (their layers must not ignore each other).
class Cashier : public eng::Component {
public:
    eng::Ref<eng::Animator> animator;
    float lookSeconds = 0.5f;     // seconds between looks for a pile, > 0
    eng::Ref<CashBatch> _pile;    // the pile it walks to, or none
    int collectedMoney = 0;       // money it brought in since the scene started

    static void Reflect(eng::Reflector<Cashier>& r);
    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;

    /// Keeps walking to its pile while notes lie there; else takes the nearest pile of its
    /// room, or heads home.
    void Look();

private:
    eng::GameObject* Room() const;
    void Go(eng::Vec3 pos);
    void SetWalk(bool walking);

    eng::Ref<eng::NavMeshAgent> agent;
    eng::Ref<GameManager> ledger;
    eng::Ref<PlayerManager> player_;
    eng::Vec3 home{};
};

}  // namespace game
