#include "dining/Food.h"

#include "dining/Customer.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tweens.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"
#include "presentation/AudioManager.h"
#include "staff/Waiter.h"

namespace game {

namespace {

// Stacks move by whole dishes: the anchor, where the next dish lands, goes up one as a dish lands
// and down one as a dish leaves; a dish above a served one drops into its place.
void MoveByDishes(eng::Transform& t, float dishes) {
    eng::Vec3 p = t.Position();
    t.SetPosition({p.x, p.y + dishes * Food::stackStep, p.z});
}

}  // namespace

void Food::Reflect(eng::Reflector<Food>& r) {
    r.Ref("stackAnchor", &Food::stackAnchor)
        .Field("canPickUp", &Food::canPickUp)
        .Ref("playerManager", &Food::playerManager)
        .Field("paySpeed", &Food::paySpeed)
        .Unit("s")
        .Field("jumpPower", &Food::jumpPower)
        .Unit("units")
        .Ref("targetPoint", &Food::targetPoint)
        .Field("foodName", &Food::foodName)
        .Ref("foodSpawner", &Food::foodSpawner)
        .Field("foodIndex", &Food::foodIndex)
        .Doc("The counter slot the dish was made in, set by the counter; a template's own value is not used.")
        .Ref("audioManager", &Food::audioManager)
        .Ref("carrierWaiter", &Food::carrierWaiter)
        .Computed("isPlaced", [](const Food& f) { return f.placed_; })
        .Computed("isDiscarded", [](const Food& f) { return f.discarded_; });
}

void Food::Start() {
    foodSpawner = GetComponentInParent<FoodSpawner>();
    playerManager = scene().FindFirst<PlayerManager>();
    audioManager = scene().FindFirst<AudioManager>();
}

void Food::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& o = other.gameObject();
    if (o.tag == names::CarrierTag && canPickUp) {
        if (auto* player = o.GetComponent<PlayerManager>()) PickUpByPlayer(o, *player);
        else if (auto* waiter = o.GetComponent<Waiter>()) PickUpByWaiter(o, *waiter);
    }
    // Only a dish a server has put down feeds anyone: a dish carried through a serving zone
    // (on the player's stack or in a waiter's hands) must not.
    if (o.tag == names::TableTag && placed_) {
        Table* table = o.GetComponent<Table>();
        if (!table) return;
        if (Customer* c = table->_Customer.Get()) {
            // A customer who already eats keeps the dish it has: this one stays on the table.
            if (!c->WillEat()) return;
            c->food = &gameObject();
            c->Eat();
        }
    }
}

void Food::OnTriggerStay(eng::Collider& other) {
    // A waiter may get the job for this dish while already standing in its zone (the taking
    // point lies inside it): it takes the dish then, without stepping out and back in. The
    // player keeps taking only as a contact begins.
    eng::GameObject& o = other.gameObject();
    if (!canPickUp || o.tag != names::CarrierTag || o.GetComponent<PlayerManager>()) return;
    if (auto* waiter = o.GetComponent<Waiter>()) PickUpByWaiter(o, *waiter);
}

void Food::PickUpByPlayer(eng::GameObject& carrier, PlayerManager& player) {
    // A full stack leaves the dish in its slot, as a waiter's full hands do.
    if (player.StackFull()) return;
    eng::GameObject* anchor = carrier.Child(1);
    stackAnchor = anchor;
    targetPoint = anchor;
    scene().Service<eng::Haptics>().Vibrate(30);
    if (auto* a = audioManager.Get()) a->Play(names::PickupSound);
    eng::GameObject& newParent = player.gameObject();
    gameObject().SetParent(&newParent, true);
    player.collectedFood.emplace_back(this);
    StartJump(newParent);
    canPickUp = false;
}

void Food::PickUpByWaiter(eng::GameObject& carrier, Waiter& waiter) {
    Table* job = waiter._table.Get();
    if (waiter.collectedFood || !job || job->orderedFoodName != foodName) return;
    eng::GameObject* anchor = carrier.Child(1);
    stackAnchor = anchor;
    targetPoint = anchor;
    carrierWaiter = &waiter;
    gameObject().SetParent(&carrier, true);
    waiter.collectedFood = this;
    waiter.GotoTable();
    StartJump(carrier);
    canPickUp = false;
}

void Food::StartJump(eng::GameObject& carrier) {
    // Carried dishes keep out of every zone until they are put down again.
    SetOwnCollidersEnabled(false);
    eng::GameObject* anchor = stackAnchor.Get();
    eng::Vec3 end = anchor ? carrier.transform.InverseTransformPoint(anchor->transform.Position())
                           : gameObject().transform.LocalPosition();
    jumping_ = true;
    eng::Ref<Food> self(this);
    jump_ = eng::LocalJump(gameObject(), end, jumpPower, 1, paySpeed);
    jump_.OnComplete([self] {
        if (Food* f = self.Get()) f->LandOnStack();
    });
}

void Food::LandOnStack() {
    if (landed_) return;
    landed_ = true;
    jumping_ = false;
    if (eng::GameObject* anchor = stackAnchor.Get()) {
        transform().SetPosition(anchor->transform.Position());
        transform().SetLocalRotation(eng::Quat::Identity());
        MoveByDishes(anchor->transform, 1);
    }
    eng::Log::Debug(gameObject().name, " landed on the stack");
    if (FoodSpawner* spawner = foodSpawner.Get()) spawner->Refill(foodIndex);
}

void Food::SettleJumpInPlace() {
    if (!jumping_) return;
    jump_.Kill();
    jumping_ = false;
    landed_ = true;
    if (eng::GameObject* anchor = stackAnchor.Get()) MoveByDishes(anchor->transform, 1);
    if (FoodSpawner* spawner = foodSpawner.Get()) spawner->Refill(foodIndex);
}

void Food::PayCash(eng::GameObject* targetPos) {
    // Placed before it landed: the jump stops here and the slot still refills once.
    SettleJumpInPlace();
    if (gameObject().Parent()) gameObject().SetParent(nullptr, true);
    targetPoint = targetPos;
    if (targetPos) transform().SetPosition(targetPos->transform.Position());
    if (eng::GameObject* anchor = stackAnchor.Get()) MoveByDishes(anchor->transform, -1);
    placed_ = true;
    SetOwnCollidersEnabled(true);
}

void Food::Discard(eng::Vec3 into, float seconds, float height) {
    // Thrown while still jumping on: the stack and the slot are settled first, as when placed.
    SettleJumpInPlace();
    if (eng::GameObject* anchor = stackAnchor.Get()) MoveByDishes(anchor->transform, -1);
    if (gameObject().Parent()) gameObject().SetParent(nullptr, true);
    canPickUp = false;
    discarded_ = true;
    // Its colliders stay off, so no zone it flies through takes it for a served dish.
    if (seconds <= 0) {
        scene().Destroy(&gameObject());
        return;
    }
    eng::Ref<Food> self(this);
    eng::LocalJump(gameObject(), into, height, 1, seconds).OnComplete([self] {
        if (Food* f = self.Get()) f->scene().Destroy(&f->gameObject());
    });
    eng::Scale(gameObject(), {0.4f, 0.4f, 0.4f}, seconds);
}

void Food::DownYPose() {
    if (jumping_) {
        // Landing now puts the dish on the anchor, which already stands one step lower for the
        // dish served beneath it; lowering it again would leave a gap under it.
        jump_.Kill();
        LandOnStack();
        return;
    }
    MoveByDishes(transform(), -1);
}

void Food::SetOwnCollidersEnabled(bool on) {
    for (auto& c : gameObject().Components())
        if (auto* col = dynamic_cast<eng::Collider*>(c.get())) col->enabled = on;
}

}  // namespace game
