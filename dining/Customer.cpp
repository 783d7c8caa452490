#include "dining/Customer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dining/CashBatch.h"
#include "dining/CustomerSpawner.h"
#include "dining/Table.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"
#include "presentation/RisingText.h"
#include "staff/Waiter.h"

namespace game {

void Customer::Reflect(eng::Reflector<Customer>& r) {
    r.Field("roomTables", &Customer::roomTables)
        .Ref("anim", &Customer::anim)
        .Field("eatingTime", &Customer::eatingTime)
        .Min(0)
        .Unit("s")
        .Doc("How long a customer eats once served.")
        .Ref("agent", &Customer::agent)
        .Ref("exitTransform", &Customer::exitTransform)
        .Ref("food", &Customer::food)
        .Ref("table", &Customer::table)
        .Field("targetYaw", &Customer::targetYaw)
        .Unit("degrees")
        .Field("turnSpeed", &Customer::turnSpeed)
        .Unit("degrees/s")
        .Ref("orderedFoodSprite", &Customer::orderedFoodSprite)
        .Ref("spawner", &Customer::spawner)
        .Field("moneyPrefab", &Customer::moneyPrefab)
        .Field("patienceSeconds", &Customer::patienceSeconds)
        .Min(0)
        .Unit("s")
        .Picture("sadSprite", &Customer::sadSprite)
        .Field("sadSeconds", &Customer::sadSeconds)
        .Min(0)
        .Unit("s")
        .Field("tipWithinSeconds", &Customer::tipWithinSeconds)
        .Min(0)
        .Unit("s")
        .Doc("Served within this long of sitting down, the customer leaves a tip (0: never).")
        .Field("tipNotes", &Customer::tipNotes)
        .Min(0)
        .Doc("How many notes a tip adds to the pile.")
        .Field("payPopUp", &Customer::payPopUp)
        .Doc("Optional: a RisingText template shown over the table with the money the customer leaves (\"+8\").")
        .Field("tipPopUp", &Customer::tipPopUp)
        .Doc("Optional: a RisingText template shown over the table with the tip (\"+2\").")
        .Field("popUpHeight", &Customer::popUpHeight)
        .Unit("units")
        .Computed("isEating", [](const Customer& c) { return c.eating_; })
        .Computed("hasLeft", [](const Customer& c) { return c.left_; })
        .Computed("leftUnserved", [](const Customer& c) { return c.unserved_; })
        .Computed("tips", [](const Customer& c) { return c.tips_; });
}

void Customer::Start() {
    eng::GameObject* room = gameObject().Parent();
    if (room) spawner = room->GetComponentInChildren<CustomerSpawner>();
    agent = GetComponent<eng::NavMeshAgent>();
    if (auto* a = agent.Get()) a->updateRotation = true;
    GatherRoomTables();
    ClaimTable();
}

void Customer::GatherRoomTables() {
    roomTables.clear();
    for (Table* t : Table::InRoomOf(gameObject())) roomTables.emplace_back(t);
}

void Customer::RetryClaimTable() {
    // A table may have been bought meanwhile.
    GatherRoomTables();
    ClaimTable();
}

void Customer::ClaimTable() {
    if (left_) return;
    Table* t = PickFreeTable();
    if (!t) {
        // Every table is taken (or the room has none): look again later instead of drawing forever.
        eng::Log::Debug(gameObject().name, ": no free table, waiting");
        Invoke(&Customer::RetryClaimTable, kRetryTableSeconds);
        return;
    }
    table = t;
    closest_ = -1;
    stalled_ = 0;
    if (auto* a = agent.Get())
        if (auto* chair = t->chairTransform.Get()) a->SetDestination(chair->transform.Position());
    t->isFull = true;
}

Table* Customer::PickFreeTable() {
    // Drawing only among the free tables gives each free one the same chance as redrawing
    // until a free one comes up, and always ends.
    std::vector<Table*> free;
    for (auto& r : roomTables)
        if (Table* t = r.Get())
            if (!t->isFull && t->gameObject().ActiveInHierarchy()) free.push_back(t);
    if (free.empty()) return nullptr;
    return free[static_cast<size_t>(scene().random().Range(0, static_cast<int>(free.size())))];
}

void Customer::Update() {
    StartOneFrameRoutine([this] { Check(); });
}

void Customer::Check() {
    Table* t = table.Get();
    // A customer that has left never sits again, wherever it comes to a stop.
    if (t && !left_ && !t->isCustomerSit) {
        if (HasArrived()) SitDown();
        else WatchProgress(*t);
    } else if (t && !left_ && patienceSeconds > 0) {
        WatchPatience(*t);
    }
    if (auto* sprite = orderedFoodSprite.Get()) {
        if (!camera_) camera_ = eng::Camera::Main(scene());
        if (auto* cam = camera_.Get()) spriteTurn_.Set(sprite->transform(), cam->transform().Rotation());
    }
    TurnTowardTargetYaw();
}

namespace {

// Bit for bit: -0 is not 0 here, so a kept or skipped write changes nothing at all.
bool SameBits(eng::Quat a, eng::Quat b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool Customer::WorldRotation::Set(eng::Transform& t, eng::Quat world) {
    // As Transform::SetRotation, but a diner at rest (most of them) leaves its placement, and
    // everything below it, untouched. The same world rotation under a parent that has not
    // turned since comes to the same local value: nothing to work out then.
    eng::GameObject* p = t.Owner().Parent();
    if (!(known && SameBits(world, world_) && p == parent_.Get() && (p ? p->transform.Version() == parentVersion_ : !hadParent_))) {
        local_ = p ? (p->transform.Rotation().Inverse() * world).Normalized() : world.Normalized();
        // Read after Rotation() brought the parent up to date: any later change bumps it.
        parentVersion_ = p ? p->transform.Version() : 0;
        parent_ = p;
        hadParent_ = p != nullptr;
        world_ = world;
        known = true;
    }
    if (SameBits(local_, t.LocalRotation())) return false;
    t.SetLocalRotation(local_);
    return true;
}

void Customer::WatchProgress(Table& t) {
    eng::NavMeshAgent* a = agent.Get();
    eng::GameObject* chair = t.chairTransform.Get();
    if (!a || !chair) return;
    const eng::Vec3 goal = chair->transform.Position();
    const eng::Vec3 d = transform().Position() - goal;
    const float left = std::sqrt(d.x * d.x + d.z * d.z);
    if (closest_ < 0 || left < closest_ - 0.05f) {
        closest_ = left;
        stalled_ = 0;
        return;
    }
    stalled_ += scene().time.deltaTime;
    if (stalled_ < kReplanSeconds) return;
    // Held up (someone in the way, a corner it keeps sliding along): plan from where it stands.
    eng::Log::Debug(gameObject().name, ": no progress toward ", t.gameObject().name, " for ", stalled_, " s, planning again");
    stalled_ = 0;
    closest_ = left;
    a->SetDestination(goal);
}

void Customer::WatchPatience(Table& t) {
    // Only while it waits: a dish on its way (a server has sent it) or being eaten stops the clock.
    if (eating_ || t._Customer.Get() != this || t.isFoodDelivered) return;
    waited_ += scene().time.deltaTime;
    float left = std::max(0.0f, 1.0f - waited_ / patienceSeconds);
    if (auto* sprite = orderedFoodSprite.Get()) sprite->ringLeft = left;
    if (waited_ >= patienceSeconds) LeaveUnserved();
}

void Customer::LeaveUnserved() {
    eng::Log::Debug(gameObject().name, ": waited ", waited_, " s, leaving without paying");
    unserved_ = true;
    if (auto* sprite = orderedFoodSprite.Get()) {
        if (sadSprite.empty() || sadSeconds <= 0) {
            scene().Destroy(&sprite->gameObject());
        } else {
            sprite->SetSprite(sadSprite);
            sprite->ringLeft = -1;
            sprite->patienceSeconds = 0;
            scene().Destroy(&sprite->gameObject(), sadSeconds);
        }
    }
    if (auto* an = anim.Get()) an->SetBool(names::WalkFlag, true);
    Table* t = table.Get();
    WalkOut();
    // A waiter fetching its dish would wait at the counter for ever: it looks for other work.
    for (Waiter* w : scene().FindAll<Waiter>())
        if (t && w->_table.Get() == t) w->JobGone();
}

void Customer::TurnTowardTargetYaw() {
    // Facing its target with nothing moved since the last look (a seated diner): it would
    // come to the same snap below and write nothing again.
    if (facedAt_ && targetRotationOf_ && *targetRotationOf_ == targetYaw && transform().Version() == *facedAt_) return;
    facedAt_.reset();
    eng::Quat q = transform().Rotation();
    if (!targetRotationOf_ || *targetRotationOf_ != targetYaw) {
        targetRotation_ = eng::Quat::Euler(0.0f, static_cast<float>(targetYaw), 0.0f);
        targetRotationOf_ = targetYaw;
    }
    const eng::Quat t = targetRotation_;
    float s = turnSpeed * scene().time.deltaTime;
    float d = std::min(std::fabs(eng::Dot(q, t)), 1.0f);
    if (d > 0.999999f) {
        // Unwritten, the placement is current (Rotation() above): any later change bumps it.
        if (!ownTurn_.Set(transform(), t)) facedAt_ = transform().Version();
        return;
    }
    float a = 2.0f * std::acos(d) * 57.29578f;
    if (a == 0.0f) {
        ownTurn_.Set(transform(), t);
        return;
    }
    ownTurn_.Set(transform(), eng::Quat::Slerp(q, t, std::min(1.0f, s / a)));
}

bool Customer::HasArrived() const {
    const eng::NavMeshAgent* a = agent.Get();
    if (!a) return false;
    if (a->pathPending()) return false;
    if (std::isnan(a->stoppingDistance) || !a->RemainingAtMost(a->stoppingDistance)) return false;
    eng::Vec3 v = a->velocity();
    return !a->hasPath() || v.z * v.z + (v.x * v.x + v.y * v.y) == 0.0f;
}

void Customer::SitDown() {
    Table* t = table.Get();
    CustomerSpawner* src = spawner.Get();
    t->isCustomerSit = true;
    satAt_ = scene().time.time;
    if (auto* an = anim.Get()) an->SetBool(names::WalkFlag, false);
    // Seated, it is no obstacle: the crowd lets others pass to the neighbouring chairs.
    if (auto* a = agent.Get()) a->Park();
    t->_Customer = this;
    if (auto* chair = t->chairTransform.Get()) {
        float yaw = chair->transform.EulerAngles().y;
        if (yaw == 270.0f) targetYaw = 90;
        else if (yaw == 0.0f) targetYaw = 180;
        else if (yaw == 90.0f) targetYaw = -90;
    }
    turnSpeed = 150;
    if (!src || src->foodNames.empty()) return;
    int r = scene().random().Range(0, static_cast<int>(src->foodNames.size()));
    t->orderedFoodName = src->foodNames[static_cast<size_t>(r)];
    if (auto* sprite = orderedFoodSprite.Get())
        if (static_cast<size_t>(r) < src->orderedFoodSprites.size()) sprite->SetSprite(src->orderedFoodSprites[static_cast<size_t>(r)]);
}

void Customer::Eat() {
    // Only the first dish counts; a second call would pay twice.
    if (!WillEat()) return;
    eating_ = true;
    tips_ = tipWithinSeconds > 0 && tipNotes > 0 && table.Get() && table->isCustomerSit &&
            scene().time.time - satAt_ <= tipWithinSeconds;
    if (auto* sprite = orderedFoodSprite.Get()) scene().Destroy(&sprite->gameObject());
    if (auto* an = anim.Get()) an->SetBool(names::EatFlag, true);
    Invoke(&Customer::EatingTime, eatingTime);
}

void Customer::EatingTime() {
    if (auto* f = food.Get()) scene().Destroy(f);
    if (auto* an = anim.Get()) {
        an->SetBool(names::DoneEatingFlag, true);
        an->SetBool(names::WalkFlag, true);
    }
    Invoke(&Customer::GotoExit, 2.0f);
}

void Customer::GotoExit() {
    eng::Vec3 p = transform().Position();
    float y = eng::TemplatePosition(scene(), moneyPrefab).y;
    eng::GameObject* pile = eng::Instantiate(scene(), moneyPrefab, {p.x, y, p.z}, transform().Rotation(), nullptr);
    CashBatch* fresh = pile ? pile->GetComponent<CashBatch>() : nullptr;
    const int notes = fresh ? fresh->Worth() : 0;
    CashBatch* holder = fresh;
    if (Table* t = table.Get(); t && pile) holder = CashBatch::LeaveAt(t->pile, fresh);
    if (tips_ && holder) holder->AddTip(tipNotes);
    if (Table* t = table.Get()) ShowPayment(*t, notes);
    WalkOut();
}

void Customer::ShowPayment(const Table& t, int notes) {
    if (!payPopUp.IsSet() && !tipPopUp.IsSet()) return;
    const PlayerManager* player = scene().FindFirst<PlayerManager>();
    const int noteValue = player ? player->noteValue : PlayerManager::kNoteValue;
    eng::Vec3 at = t.transform().Position();
    at.y += popUpHeight;
    if (notes > 0) RisingText::Show(scene(), payPopUp, at, "+" + std::to_string(notes * noteValue));
    // The tip's rises beside the payment's, so both read.
    if (tips_) RisingText::Show(scene(), tipPopUp, {at.x + 0.9f, at.y - 0.4f, at.z}, "+" + std::to_string(tipNotes * noteValue));
}

void Customer::WalkOut() {
    left_ = true;
    turnSpeed = 0;
    if (auto* a = agent.Get()) {
        if (auto* exit = exitTransform.Get()) a->SetDestination(exit->transform.Position());
        a->SetStopped(false);
        a->updateRotation = true;
    }
    if (Table* t = table.Get()) {
        t->_Customer = nullptr;
        t->isFoodDelivered = false;
        t->isFull = false;
        t->isCustomerSit = false;
        t->orderedFoodName = std::string(names::NoOrderName);  // assigning the pointer trips g++ 12's -Wrestrict at -O3
    }
}

void Customer::OnTriggerEnter(eng::Collider& other) {
    if (gone_ || other.gameObject().tag != names::ExitTag) return;
    gone_ = true;
    if (auto* src = spawner.Get()) src->SpawnCustomer();
    scene().Destroy(&gameObject());
}

}  // namespace game
