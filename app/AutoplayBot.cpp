#include "app/AutoplayBot.h"

#include <limits>

#include "dining/Food.h"
#include "dining/FoodSpawner.h"
#include "dining/SceneNames.h"
#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"
#include "engine/runtime/Engine.h"
#include "player/PlayerManager.h"

namespace app {

namespace {

float FlatDistance(eng::Vec3 a, eng::Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

bool AutoplayBot::ChooseTarget(eng::Engine& engine, eng::Vec3& target, bool& stay) {
    eng::Scene& scene = engine.GetScene();
    auto* player = scene.FindFirst<game::PlayerManager>();
    if (!player) return false;
    eng::Vec3 me = player->transform().Position();
    float best = std::numeric_limits<float>::max();
    bool found = false;
    auto consider = [&](eng::Vec3 p) {
        // The target of the last frames wins a near tie, so two at about the same distance
        // do not make the bot turn back and forth between them.
        float d = FlatDistance(me, p) - (FlatDistance(p, lastTarget_) < 0.5f ? 1.0f : 0.0f);
        if (d < best) {
            best = d;
            target = p;
            found = true;
        }
    };
    stay = false;

    // Notes first: they are money lying on the floor.
    scene.ForEachObject([&](eng::GameObject& o) {
        if (o.tag == game::names::MoneyTag && o.ActiveInHierarchy() && !o.IsBeingDestroyed()) consider(o.transform.Position());
    });
    if (found) return true;

    // A carried dish that someone ordered: serve it.
    std::vector<game::Table*> waiting;
    for (auto* t : scene.FindAll<game::Table>())
        if (t->isCustomerSit && !t->isFoodDelivered) waiting.push_back(t);
    for (auto& ref : player->collectedFood)
        if (game::Food* dish = ref.Get())
            for (auto* t : waiting)
                if (t->orderedFoodName == dish->foodName && !dish->IsJumping()) consider(t->transform().Position());
    if (found) return true;

    // A buy point the total covers: stand on it until it is paid.
    auto* ledger = scene.FindFirst<game::GameManager>();
    int money = ledger ? ledger->collectedMoney : 0;
    for (auto* bp : scene.FindAll<game::BuyPoint>())
        if (!bp->IsPaid() && bp->purchaseAmount <= money && money > 0) consider(bp->transform().Position());
    if (found) {
        stay = true;
        return true;
    }

    // Fetch a dish for an order nobody carries yet.
    for (auto* t : waiting) {
        bool carried = false;
        for (auto& ref : player->collectedFood)
            if (game::Food* dish = ref.Get()) carried = carried || dish->foodName == t->orderedFoodName;
        if (carried) continue;
        for (auto* dish : scene.FindAll<game::Food>())
            if (dish->canPickUp && dish->foodName == t->orderedFoodName) consider(dish->transform().Position());
    }
    return found;
}

eng::Vec3 AutoplayBot::SteerPoint(eng::Engine& engine, eng::Vec3 from, eng::Vec3 to) {
    // Close by, walk straight: the agents' surface keeps clear of tables still locked, which the
    // player may cross (their buy points stand right there).
    if (FlatDistance(from, to) < 2.5f) return to;
    // Follow the walkable surface around tables and counters; the first corner far enough away
    // is where to head now.
    auto& nav = engine.GetScene().System<eng::NavWorld>();
    // The player may stand just off the agents' surface (beside a table); start from the
    // nearest point on it.
    eng::Vec3 start = nav.SamplePosition(from, 2.0f).value_or(from);
    eng::Vec3 end = nav.SamplePosition(to, 2.0f).value_or(to);
    auto path = nav.FindPath(start, end);
    for (auto& corner : path)
        if (FlatDistance(from, corner) > 0.3f) return corner;
    return to;
}

std::vector<eng::InputEvent> AutoplayBot::NextEvents(eng::Engine& engine) {
    std::vector<eng::InputEvent> events;
    eng::Scene& scene = engine.GetScene();
    auto* player = scene.FindFirst<game::PlayerManager>();
    eng::Vec3 target;
    bool stay = false;
    bool go = player && ChooseTarget(engine, target, stay);
    double t = engine.GameTime() + engine.Config().frameTime;
    eng::Vec3 me = player ? player->transform().Position() : eng::Vec3{};
    float reach = stay ? 0.25f : 0.4f;
    if (!go || FlatDistance(me, target) < reach) {
        if (pressed_) events.push_back(eng::InputEvent::Up(t));
        pressed_ = false;
        return events;
    }
    double now = engine.GameTime();
    float distance = FlatDistance(me, target);
    if (FlatDistance(target, lastTarget_) > 0.5f) {
        lastTarget_ = target;
        bestDistance_ = distance;
        lastProgress_ = now;
    } else if (distance < bestDistance_ - 0.05f) {
        bestDistance_ = distance;
        lastProgress_ = now;
    } else if (now - lastProgress_ > 1.0 && now > backOffUntil_) {
        // Sideways, alternating: stepping straight back could push into a corner.
        eng::Vec3 toward = eng::Normalized(eng::Vec3{target.x - me.x, 0, target.z - me.z});
        backOffSide_ = -backOffSide_;
        backOffUntil_ = now + 0.7;
        backOffDirection_ = eng::Vec3{-toward.z * backOffSide_, 0, toward.x * backOffSide_} - toward * 0.5f;
        lastProgress_ = backOffUntil_;
        bestDistance_ = 1e9f;
    }
    eng::Vec3 aim = now < backOffUntil_ ? me + backOffDirection_ * 2.0f : SteerPoint(engine, me, target);
    eng::Vec3 d{aim.x - me.x, 0, aim.z - me.z};
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (len < 1e-4f) return events;
    const eng::Input& input = engine.GetInput();
    if (!pressed_) {
        base_ = {input.ScreenWidth() * 0.5f, input.ScreenHeight() * 0.25f};
        events.push_back(eng::InputEvent::Down(t, base_.x, base_.y));
        last_ = base_;
        pressed_ = true;
        return events;
    }
    // Inside the joystick's circle, so the base stays where it was pressed.
    const float pixels = 60.0f;
    eng::Vec2 p{base_.x + d.x / len * pixels, base_.y + d.z / len * pixels};
    // A person's finger reports motion only when it moves.
    if ((p - last_).SqrLength() >= 1.0f) events.push_back(eng::InputEvent::Move(t, p.x, p.y));
    last_ = p;
    return events;
}

}  // namespace app
