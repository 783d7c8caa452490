#include "app/AutoplayBot.h"

#include <algorithm>
#include <limits>

#include "dining/CashBatch.h"
#include "dining/Food.h"
#include "dining/FoodBin.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "economy/AwayEarnings.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/Upgrades.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"
#include "presentation/UpgradeRow.h"

namespace app {

namespace {

float FlatDistance(eng::Vec3 a, eng::Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Seconds without getting nearer before backing off; back-offs before giving a target up, and
// for how long; a patch of floor the player must leave within the watch time while walking.
constexpr double kStallSeconds = 1.0;
constexpr int kBackOffsBeforeGivingUp = 3;
constexpr double kAvoidSeconds = 12.0;
constexpr float kPatch = 1.5f;
constexpr double kWatchSeconds = 5.0;

template <class T>
void Keep(std::vector<eng::Ref<T>>& into, const std::vector<T*>& found) {
    into.clear();
    for (T* t : found) into.emplace_back(t);
}

}  // namespace

void AutoplayBot::Refresh(eng::Engine& engine) {
    if (loadedScene_ == engine.ReloadCount() && player_) return;
    // Without a player the search repeats each frame; a tap under way is kept then.
    const bool reloaded = loadedScene_ != engine.ReloadCount();
    loadedScene_ = engine.ReloadCount();
    eng::Scene& scene = engine.GetScene();
    player_ = scene.FindFirst<game::PlayerManager>();
    ledger_ = scene.FindFirst<game::GameManager>();
    away_ = scene.FindFirst<game::AwayEarnings>();
    // Locked tables, rooms and spots are found too: they are shown later, not created.
    Keep(tables_, scene.FindAll<game::Table>(true));
    Keep(buyPoints_, scene.FindAll<game::BuyPoint>(true));
    Keep(counters_, scene.FindAll<game::FoodSpawner>(true));
    Keep(spots_, scene.FindAll<game::WaiterSpawner>(true));
    Keep(bins_, scene.FindAll<game::FoodBin>(true));
    upgrades_ = scene.FindFirst<game::Upgrades>();
    if (!reloaded) return;
    avoided_.clear();
    pressed_ = false;
    tapping_ = false;
}

bool AutoplayBot::IsAvoided(eng::Vec3 p, double now) const {
    for (auto& a : avoided_)
        if (a.until > now && FlatDistance(a.position, p) < 0.5f) return true;
    return false;
}

bool AutoplayBot::ChooseTarget(eng::Engine& engine, Target& target) {
    eng::Scene& scene = engine.GetScene();
    game::PlayerManager* player = player_.Get();
    if (!player) return false;
    double now = engine.GameTime();
    eng::Vec3 me = player->transform().Position();
    float best = std::numeric_limits<float>::max();
    bool found = false;
    auto consider = [&](eng::Vec3 p, Goal goal, game::WaiterSpawner* spot = nullptr) {
        if (IsAvoided(p, now)) return;
        // The target of the last frames wins a near tie, so two at about the same distance
        // do not make the bot turn back and forth between them.
        float d = FlatDistance(me, p) - (FlatDistance(p, lastTarget_) < 0.5f ? 1.0f : 0.0f);
        if (d < best) {
            best = d;
            target = {p, goal, spot};
            found = true;
        }
    };

    // What the total covers comes first: with waiters serving, notes lie about all the time, and
    // collecting them first would put every purchase off. A buy point: stand on it until it is paid.
    game::GameManager* ledger = ledger_.Get();
    int money = ledger ? ledger->collectedMoney : 0;
    for (auto& ref : buyPoints_)
        if (game::BuyPoint* bp = ref.Get())
            if (bp->gameObject().ActiveInHierarchy() && !bp->IsPaid() && bp->purchaseAmount <= money && money > 0)
                consider(bp->transform().Position(), Goal::Stand);
    if (found) return true;

    // A waiter the total covers, at a spot that still sells one.
    for (auto& ref : spots_) {
        game::WaiterSpawner* spot = ref.Get();
        if (!spot || !spot->gameObject().ActiveInHierarchy() || spot->AtCap() || money < spot->WaiterPrice()) continue;
        eng::UiButton* button = spot->buyButton.Get();
        if (!button || !button->gameObject().ActiveSelf()) continue;
        consider(spot->transform().Position(), Goal::Hire, spot);
    }
    if (found) return true;

    // Then notes: they are money lying on the floor. Piles lie at the top level of the scene.
    for (eng::GameObject* root : scene.Roots()) {
        if (!root->GetComponent<game::CashBatch>() || root->IsBeingDestroyed()) continue;
        for (eng::GameObject* note : root->Children())
            if (note->tag == game::names::MoneyTag && note->ActiveInHierarchy() && !note->IsBeingDestroyed())
                consider(note->transform.Position(), Goal::Walk);
    }
    if (found) return true;

    // A carried dish that someone ordered: serve it.
    std::vector<game::Table*> waiting;
    for (auto& ref : tables_)
        if (game::Table* t = ref.Get())
            if (t->gameObject().ActiveInHierarchy() && t->isCustomerSit && !t->isFoodDelivered) waiting.push_back(t);
    for (auto& ref : player->collectedFood)
        if (game::Food* dish = ref.Get())
            for (auto* t : waiting)
                if (t->orderedFoodName == dish->foodName && !dish->IsJumping()) consider(t->transform().Position(), Goal::Walk);
    if (found) return true;

    // Full hands that nobody waiting wants a dish from: empty them into a bin.
    if (player->StackFull() && !waiting.empty()) {
        for (auto& ref : bins_)
            if (game::FoodBin* bin = ref.Get(); bin && bin->gameObject().ActiveInHierarchy())
                consider(bin->transform().Position(), Goal::Walk);
        return found;
    }
    // Fetch a dish for an order nobody carries yet, unless the hands are full.
    if (player->StackFull()) return false;
    for (auto* t : waiting) {
        bool carried = false;
        for (auto& ref : player->collectedFood)
            if (game::Food* dish = ref.Get()) carried = carried || dish->foodName == t->orderedFoodName;
        if (carried) continue;
        for (auto& ref : counters_) {
            game::FoodSpawner* counter = ref.Get();
            if (!counter || !counter->gameObject().ActiveInHierarchy()) continue;
            for (eng::GameObject* child : counter->gameObject().Children())
                if (auto* dish = child->GetComponent<game::Food>())
                    if (dish->canPickUp && dish->foodName == t->orderedFoodName) consider(dish->transform().Position(), Goal::Walk);
        }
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

void AutoplayBot::Release(std::vector<eng::InputEvent>& events, double t) {
    if (pressed_) events.push_back(eng::InputEvent::Up(t));
    pressed_ = false;
}

bool AutoplayBot::Tap(game::WaiterSpawner& spot, std::vector<eng::InputEvent>& events, double t) {
    eng::GameObject* menu = spot.buyWaiterMenu.Get();
    if (!menu || !menu->ActiveInHierarchy()) return false;
    return TapButton(spot.buyButton.Get(), events, t);
}

bool AutoplayBot::TapButton(eng::UiButton* button, std::vector<eng::InputEvent>& events, double t) {
    if (!button || !button->interactable || !button->gameObject().ActiveInHierarchy()) return false;
    auto* rect = button->gameObject().GetComponent<eng::RectElement>();
    if (!rect) return false;
    eng::Vec2 at = rect->ScreenPosition();
    // A finger lifted from the joystick, then down and up on the button a frame apart.
    if (pressed_) {
        Release(events, t);
        return true;
    }
    if (!tapping_) {
        events.push_back(eng::InputEvent::Down(t, at.x, at.y));
        tapping_ = true;
    } else {
        events.push_back(eng::InputEvent::Up(t));
        tapping_ = false;
    }
    return true;
}

int AutoplayBot::WantedUpgrade() const {
    const game::Upgrades* u = upgrades_.Get();
    const game::GameManager* ledger = ledger_.Get();
    if (!u || !ledger || !u->HasStarted()) return -1;
    const int wanted = u->CheapestCovered(ledger->collectedMoney);
    if (wanted < 0) return -1;
    const int price = u->NextPrice(static_cast<size_t>(wanted));
    for (auto& ref : buyPoints_)
        if (const game::BuyPoint* bp = ref.Get())
            if (bp->gameObject().ActiveInHierarchy() && !bp->IsPaid() && bp->purchaseAmount <= price) return -1;
    for (auto& ref : spots_)
        if (const game::WaiterSpawner* spot = ref.Get())
            if (spot->gameObject().ActiveInHierarchy() && !spot->AtCap() && spot->WaiterPrice() <= price) return -1;
    return wanted;
}

bool AutoplayBot::TapUpgrades(int wanted, std::vector<eng::InputEvent>& events, double t) {
    game::Upgrades* u = upgrades_.Get();
    if (!u) return false;
    const bool open = u->PanelOpen();
    if (wanted < 0 && !open) return false;
    // Open the panel with the HUD's button, close it with its own close button (the panel covers
    // the HUD), buy with the row's.
    const eng::GameObject* target = u->button.Get();
    if (open && u->closeButton.Get()) target = &u->closeButton->gameObject();
    if (open && wanted >= 0) {
        const game::UpgradeRow* row = u->Row(static_cast<size_t>(wanted));
        const eng::UiButton* buy = row ? row->buyButton.Get() : nullptr;
        target = buy && buy->interactable ? &buy->gameObject() : nullptr;
    }
    const auto* rect = target ? target->GetComponent<eng::RectElement>() : nullptr;
    if (!rect || !target->ActiveInHierarchy()) return false;
    if (pressed_) {
        Release(events, t);
        return true;
    }
    const eng::Vec2 at = rect->ScreenPosition();
    events.push_back(eng::InputEvent::Down(t, at.x, at.y));
    tapping_ = true;
    return true;
}

std::vector<eng::InputEvent> AutoplayBot::NextEvents(eng::Engine& engine) {
    std::vector<eng::InputEvent> events;
    Refresh(engine);
    double t = engine.GameTime() + engine.Config().frameTime;
    if (tapping_) {
        // Finish the tap whatever happened meanwhile.
        events.push_back(eng::InputEvent::Up(t));
        tapping_ = false;
        return events;
    }
    // Money offered for the time away comes first: one tap.
    if (game::AwayEarnings* away = away_.Get(); away && away->offer > 0)
        if (TapButton(away->collectButton.Get(), events, t)) return events;
    if (TapUpgrades(WantedUpgrade(), events, t)) return events;
    game::PlayerManager* player = player_.Get();
    Target target;
    bool go = player && ChooseTarget(engine, target);
    eng::Vec3 me = player ? player->transform().Position() : eng::Vec3{};
    float reach = target.goal == Goal::Walk ? 0.4f : 0.25f;
    double now = engine.GameTime();
    if (!go) {
        Release(events, t);
        return events;
    }
    float distance = FlatDistance(me, target.position);
    if (distance < reach) {
        if (target.goal == Goal::Hire && target.spot && Tap(*target.spot, events, t)) return events;
        Release(events, t);
        return events;
    }

    auto giveUp = [&] {
        avoided_.erase(std::remove_if(avoided_.begin(), avoided_.end(), [&](const Avoided& a) { return a.until <= now; }),
                       avoided_.end());
        avoided_.push_back({target.position, now + kAvoidSeconds});
        ++giveUps_;
        backOffs_ = 0;
        bestDistance_ = 1e9f;
        lastProgress_ = now;
        backOffUntil_ = -1;
    };
    if (FlatDistance(target.position, lastTarget_) > 0.5f) {
        lastTarget_ = target.position;
        bestDistance_ = distance;
        lastProgress_ = now;
        backOffs_ = 0;
    } else if (distance < bestDistance_ - 0.05f) {
        bestDistance_ = distance;
        lastProgress_ = now;
    } else if (now - lastProgress_ > kStallSeconds && now > backOffUntil_) {
        if (++backOffs_ > kBackOffsBeforeGivingUp) {
            // Nearer it does not get: choose something else for a while.
            giveUp();
            return events;
        }
        // Sideways, alternating: stepping straight back could push into a corner.
        eng::Vec3 toward = eng::Normalized(eng::Vec3{target.position.x - me.x, 0, target.position.z - me.z});
        backOffSide_ = -backOffSide_;
        backOffUntil_ = now + 0.7;
        backOffDirection_ = eng::Vec3{-toward.z * backOffSide_, 0, toward.x * backOffSide_} - toward * 0.5f;
        lastProgress_ = backOffUntil_;
        bestDistance_ = 1e9f;
    }
    // However the targets come and go, walking must not keep the player on one patch of floor.
    if (!pressed_ || FlatDistance(me, watchFrom_) > kPatch) {
        watchFrom_ = me;
        watchSince_ = now;
    } else if (now - watchSince_ > kWatchSeconds) {
        giveUp();
        watchFrom_ = me;
        watchSince_ = now;
        return events;
    }

    eng::Vec3 aim = now < backOffUntil_ ? me + backOffDirection_ * 2.0f : SteerPoint(engine, me, target.position);
    eng::Vec3 d{aim.x - me.x, 0, aim.z - me.z};
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (len < 1e-4f) return events;
    const eng::Input& input = engine.GetInput();
    if (!pressed_) {
        // Low on the screen, below the hiring menu, so a drag never starts on its button.
        base_ = {input.ScreenWidth() * 0.5f, input.ScreenHeight() * 0.12f};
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
