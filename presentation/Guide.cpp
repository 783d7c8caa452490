/*
 * Chooses one thing for the player to walk to in each Update and hangs the arrow over it, or shows
 * the upgrades marker in its place. While `done` is false, TutorialTarget supplies both the target
 * and the goal line; afterwards UpgradeIsCheapest and LaterTarget decide. The chosen point then
 * passes through the distance check, PlaceArrow and FadeArrow, in that order. LateUpdate
 * separately compares pads and hiring spots with what earlier frames remembered, and turns the
 * differences into notices and a camera pan.
 */
#include "presentation/Guide.h"

#include <cmath>
#include <limits>

#include "dining/Food.h"
#include "dining/FoodBin.h"
#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/Upgrades.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenRect.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "names/SceneNames.h"
#include "player/CameraFollow.h"
#include "player/PlayerManager.h"
#include "presentation/NoticePopUp.h"

namespace game {

void Guide::Reflect(eng::Reflector<Guide>& r) {
    r.Ref("arrow", &Guide::arrow)
        .Ref("goalWindow", &Guide::goalWindow)
        .Ref("goalText", &Guide::goalText)
        .Ref("counter", &Guide::counter)
        .Ref("firstPad", &Guide::firstPad)
        .Ref("cameraFollow", &Guide::cameraFollow)
        .Ref("upgradesMarker", &Guide::upgradesMarker)
        .Field("arrowHeight", &Guide::arrowHeight)
        .Unit("units")
        .Field("bounceHeight", &Guide::bounceHeight)
        .Unit("units")
        .Field("bouncesPerSecond", &Guide::bouncesPerSecond)
        .Positive()
        .Unit("per second")
        .Field("spinDegreesPerSecond", &Guide::spinDegreesPerSecond)
        .Unit("degrees/s")
        .Field("hideWithin", &Guide::hideWithin)
        .Unit("units")
        .Field("arrowFadedAlpha", &Guide::arrowFadedAlpha)
        .Min(0)
        .Max(1)
        .Field("roomPanSeconds", &Guide::roomPanSeconds)
        .Unit("s")
        .Field("pickUpText", &Guide::pickUpText)
        .Field("serveText", &Guide::serveText)
        .Field("binText", &Guide::binText)
        .Field("collectText", &Guide::collectText)
        .Field("payText", &Guide::payText)
        .Field("newTableText", &Guide::newTableText)
        .Field("newRoomText", &Guide::newRoomText)
        .Field("waiterHiredText", &Guide::waiterHiredText)
        .Computed("tutorialDone", [](const Guide& g) { return g.done; })
        .Computed("arrowFaded", [](const Guide& g) { return g.arrowFaded; })
        .Computed("goal", [](const Guide& g) { return g.goal; });
}

// Reads the saved flag before the first Update, so a returning player never sees the goal line.
// The arrow starts hidden until a target is chosen.
void Guide::Start() {
    done = scene().Service<eng::KeyValueStore>().HasKey(GuideDoneKey);
    if (done)
        if (eng::GameObject* w = goalWindow.Get()) w->SetActive(false);
    PlaceArrow(false, {});
}

void Guide::FinishTutorial() {
    done = true;
    goal.clear();
    // Start asks just whether the key exists, so storing it at all marks the tutorial as finished.
    scene().Service<eng::KeyValueStore>().SetString(GuideDoneKey, "");
    if (eng::GameObject* w = goalWindow.Get()) w->SetActive(false);
}

void Guide::Update() {
    clock += scene().time.deltaTime;
    if (!done) {
        BuyPoint* pad = firstPad.Get();
        // A pad that is gone counts as paid, because a bought pad may already have been destroyed.
        // A firstPad that was never set reads the same way: the tutorial ends, and is saved as
        // done, in the first Update.
        if (!pad || pad->IsPaid() || pad->gameObject().IsBeingDestroyed()) FinishTutorial();
    }
    eng::Vec3 at;
    // Marker and arrow exclude each other: when this is true no target is looked up and the arrow
    // is hidden. During the tutorial it is false, so the marker stays off.
    const bool toUpgrades = done && UpgradeIsCheapest();
    ShowUpgradesMarker(toUpgrades);
    bool shown = toUpgrades ? false : done ? LaterTarget(at) : TutorialTarget(at);
    // Must follow TutorialTarget, which has just rewritten `goal`. An empty goal hides the whole
    // panel rather than showing a blank line.
    if (!done) {
        if (auto* text = goalText.Get()) text->SetText(goal);
        if (eng::GameObject* w = goalWindow.Get()) w->SetActive(!goal.empty());
    }
    if (shown)
        if (PlayerManager* player = scene().FindFirst<PlayerManager>()) {
            // Measured along the floor, so height differences don't keep the arrow up. Squares are
            // compared to spare a root: with hideWithin 1.2 the limit is 1.44, so a target 1 unit
            // away in x and 0.5 in z (1.25) hides the arrow.
            eng::Vec3 d = player->transform().Position() - at;
            d.y = 0;
            if (d.SqrLength() < hideWithin * hideWithin) shown = false;
        }
    PlaceArrow(shown, at);
    // Comes after PlaceArrow because the overlap test measures the arrow where it now stands. A
    // hidden arrow passes false, which puts its own colours back. At an arrowFadedAlpha of 1 the
    // projection work is skipped altogether.
    if (arrowFadedAlpha < 1) FadeArrow(shown && ArrowCoversPlayer());
}

// Compares the screen rectangles around the two projected boxes, so it can be true when the shapes
// themselves don't quite touch. Anything that can't be found, measured or projected counts as not
// covering, which leaves the arrow at full strength.
bool Guide::ArrowCoversPlayer() const {
    const eng::GameObject* a = arrow.Get();
    const PlayerManager* player = scene().FindFirst<PlayerManager>();
    const eng::Camera* cam = eng::Camera::Main(scene());
    if (!a || !player || !cam) return false;
    const eng::Input& input = scene().Service<eng::Input>();
    const int w = input.ScreenWidth(), h = input.ScreenHeight();
    eng::BoundingBox arrowBox, body;
    if (!eng::DrawnBounds(*a, arrowBox)) return false;
    if (const auto* mover = player->GetComponent<eng::CharacterController>()) {
        const eng::Aabb b = mover->Shape().Bounds();
        body = eng::BoundingBox::FromMinMax(b.min, b.max);
    } else if (!eng::DrawnBounds(player->gameObject(), body)) {
        return false;
    }
    eng::ScreenRect arrowRect, bodyRect;
    return eng::ProjectBox(*cam, arrowBox, w, h, arrowRect) && eng::ProjectBox(*cam, body, w, h, bodyRect) &&
           arrowRect.Overlaps(bodyRect);
}

void Guide::FadeArrow(bool faded) {
    // Colours are touched just when the state flips, not in each frame the arrow covers the
    // player.
    if (faded == arrowFaded) return;
    arrowFaded = faded;
    eng::GameObject* a = arrow.Get();
    if (!a) return;
    // Filled at the first fade, while the meshes still carry their own colours; collecting them
    // later would record faded ones as the originals. The list is kept afterwards, so meshes added
    // to the arrow later are not faded.
    if (arrowParts.empty())
        for (eng::MeshRenderer* r : a->GetComponentsInChildren<eng::MeshRenderer>(true)) arrowParts.push_back({r, r->color});
    for (ArrowPart& part : arrowParts) {
        eng::MeshRenderer* r = part.renderer.Get();
        if (!r) continue;
        // Put back before EffectiveColor is read, so fades never compound: a mesh of alpha 0.8
        // with a share of 0.5 goes to 0.4 at each fade, not to 0.2 the second time.
        r->color = part.color;
        if (!faded) continue;
        eng::Color c = r->EffectiveColor();
        c.a *= arrowFadedAlpha;
        r->color = c;
    }
}

// After the frame's scheduled calls (the buy points' ticks), so a pad paid this frame is seen
// before it is gone.
void Guide::LateUpdate() {
    // Hires come second, so if a pad is paid and a waiter hired in the same frame, the hire's
    // notice replaces the pad's.
    WatchPads();
    WatchHires();
}

// True for a table whose customer sits, has ordered and is still unserved. The check against
// NoOrderName matters to StackTarget: a customer without an order would otherwise count as waiting
// for something the player lacks, and send the stack to the bin.
static bool Seated(const Table& t) {
    return t.isFull && t.isCustomerSit && !t.isFoodDelivered && t.orderedFoodName != names::NoOrderName;
}

// The steps are tested in order of urgency: loose notes, a pad that can be paid, a carried stack,
// then the counter. The result tells whether `at` is usable; `goal` is set independently, so a
// line can show without an arrow, for example when no counter is set.
bool Guide::TutorialTarget(eng::Vec3& at) {
    PlayerManager* player = scene().FindFirst<PlayerManager>();
    GameManager* ledger = scene().FindFirst<GameManager>();
    BuyPoint* pad = firstPad.Get();
    if (!player || !ledger || !pad) {
        goal.clear();
        return false;
    }
    eng::Vec3 me = player->transform().Position();
    // Notes lying on the floor come first: they are what pays for the pad.
    float best = std::numeric_limits<float>::infinity();
    scene().ForEachObject([&](eng::GameObject& o) {
        if (o.tag != names::MoneyTag || !o.ActiveInHierarchy() || o.IsBeingDestroyed()) return;
        // Squared distances order the notes just as real ones would, without a root.
        float d = (o.transform.Position() - me).SqrLength();
        if (d < best) {
            best = d;
            at = o.transform.Position();
        }
    });
    if (best < std::numeric_limits<float>::infinity()) {
        // Drops the target to floor level, so the arrow's height doesn't depend on how high the
        // note lies.
        at.y = 0;
        goal = collectText;
        return true;
    }
    // Exactly enough counts: 30 collected against 30 still to pay leads to the pad.
    if (ledger->collectedMoney >= pad->purchaseAmount) {
        goal = payText;
        at = pad->transform().Position();
        return true;
    }
    if (!player->collectedFood.empty()) {
        bool toBin = false;
        // With nobody waiting, or no bin to go to, this returns false and toBin stays false: the
        // goal still says to serve, but no arrow points anywhere.
        bool shown = StackTarget(*player, at, toBin);
        goal = toBin ? binText : serveText;
        return shown;
    }
    goal = pickUpText;
    if (eng::GameObject* c = counter.Get()) {
        at = c->transform.Position();
        return true;
    }
    return false;
}

// Finds where the carried dishes should go. The first table found that ordered one of them wins,
// not the nearest; bins, by contrast, are compared by distance. `at` is written only when the
// result is true, and toBin is true only together with it.
bool Guide::StackTarget(const PlayerManager& player, eng::Vec3& at, bool& toBin) {
    toBin = false;
    bool waiting = false;
    scene().FindAll(tableScratch);
    for (Table* t : tableScratch) {
        if (!Seated(*t)) continue;
        waiting = true;
        for (const auto& f : player.collectedFood)
            if (f.Get() && f->foodName == t->orderedFoodName) {
                at = t->transform().Position();
                return true;
            }
    }
    // Customers are waiting and none of them wants anything carried: the stack is in the way.
    if (!waiting) return false;
    eng::Vec3 me = player.transform().Position();
    const FoodBin* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    scene().FindAll(binScratch);
    for (const FoodBin* bin : binScratch) {
        float d = (bin->transform().Position() - me).SqrLength();
        if (d < best) {
            best = d;
            nearest = bin;
        }
    }
    if (!nearest) return false;
    at = nearest->transform().Position();
    toBin = true;
    return true;
}

// Pads come before the bin and the bin before hiring. `at` stays untouched when nothing qualifies.
bool Guide::LaterTarget(eng::Vec3& at) {
    const GameManager* ledger = scene().FindFirst<GameManager>();
    if (!ledger) return false;
    int money = ledger->collectedMoney;
    const BuyPoint* cheapest = nullptr;
    scene().FindAll(padScratch);
    for (const BuyPoint* bp : padScratch) {
        if (bp->IsPaid() || bp->gameObject().IsBeingDestroyed() || bp->purchaseAmount > money) continue;
        // Strictly cheaper is needed to replace the choice, so among equal prices the first one
        // found stays.
        if (!cheapest || bp->purchaseAmount < cheapest->purchaseAmount) cheapest = bp;
    }
    if (cheapest) {
        at = cheapest->transform().Position();
        return true;
    }
    if (const PlayerManager* player = scene().FindFirst<PlayerManager>(); player && !player->collectedFood.empty()) {
        bool toBin = false;
        eng::Vec3 bin;
        // Only a bin is accepted. When a table wants a carried dish, StackTarget returns true with
        // toBin false and the search moves on to hiring, so tables are not pointed at after the
        // tutorial. The separate `bin` keeps that table's position out of `at`.
        if (StackTarget(*player, bin, toBin) && toBin) {
            at = bin;
            return true;
        }
    }
    scene().FindAll(spotScratch);
    // Takes the first spot that qualifies, without comparing prices between spots.
    for (const WaiterSpawner* spot : spotScratch) {
        // A full spot sells no more waiters: nothing to walk there for.
        if (spot->gameObject().IsBeingDestroyed() || spot->AtCap() || spot->WaiterPrice() > money) continue;
        at = spot->transform().Position();
        return true;
    }
    return false;
}

// Decides whether the marker replaces the arrow. Without a marker it must say no, or Update would
// hide the arrow and show nothing instead. An open upgrades panel also gives no, which hands the
// choice back to LaterTarget.
bool Guide::UpgradeIsCheapest() {
    if (!upgradesMarker.Get()) return false;
    const Upgrades* upgrades = scene().FindFirst<Upgrades>();
    const GameManager* ledger = scene().FindFirst<GameManager>();
    if (!upgrades || !ledger || upgrades->PanelOpen()) return false;
    const int money = ledger->collectedMoney;
    const int best = upgrades->CheapestCovered(money);
    // A negative index means no upgrade is covered; it must be ruled out before the cast to size_t
    // below.
    if (best < 0) return false;
    const int price = upgrades->NextPrice(static_cast<size_t>(best));
    scene().FindAll(padScratch);
    // Ties go to the pad, and to the hiring spot below. With 100 coins and an upgrade at 50, a pad
    // at 50 beats the upgrade and a pad at 60 does not; a pad at 120 is ignored as too dear.
    for (const BuyPoint* bp : padScratch)
        if (!bp->IsPaid() && !bp->gameObject().IsBeingDestroyed() && bp->purchaseAmount <= money && bp->purchaseAmount <= price)
            return false;
    scene().FindAll(spotScratch);
    for (const WaiterSpawner* spot : spotScratch)
        if (!spot->gameObject().IsBeingDestroyed() && !spot->AtCap() && spot->WaiterPrice() <= money && spot->WaiterPrice() <= price)
            return false;
    return true;
}

void Guide::ShowUpgradesMarker(bool shown) {
    eng::GameObject* marker = upgradesMarker.Get();
    if (!marker) return;
    if (marker->ActiveSelf() != shown) marker->SetActive(shown);
    if (!shown) return;
    // Swells between 1 and 1.15 times, in step with the arrow's bounce since both use the same
    // clock and rate.
    const float pulse = 1 + 0.15f * std::fabs(std::sin(clock * bouncesPerSecond * eng::kPi));
    marker->transform.SetLocalScale({pulse, pulse, 1});
}

void Guide::PlaceArrow(bool shown, eng::Vec3 at) {
    eng::GameObject* a = arrow.Get();
    if (!a) return;
    if (a->ActiveSelf() != shown) a->SetActive(shown);
    if (!shown) return;
    // The absolute value folds the sine into one hop per half wave, so bouncesPerSecond counts
    // hops: at 1.4 a hop takes about 0.71 s. With the default heights the arrow moves between 2.6
    // and 3.1 units above the target.
    float bounce = std::fabs(std::sin(clock * bouncesPerSecond * eng::kPi)) * bounceHeight;
    a->transform.SetPosition({at.x, at.y + arrowHeight + bounce, at.z});
    a->transform.SetRotation(eng::Quat::Euler(0, std::fmod(clock * spinDegreesPerSecond, 360.0f), 0));
}

// An empty text in the scene data silences that notice, and a scene without a pop-up drops it
// quietly.
void Guide::Announce(const std::string& text) const {
    if (text.empty()) return;
    if (NoticePopUp* popUp = NoticePopUp::Instance.Get()) popUp->ShowMessage(text);
}

// Checks the remembered pads first, then adds new ones. SeenPad carries its own copy of the kind
// and position because the pad may be destroyed by the time its payment is noticed.
void Guide::WatchPads() {
    // A pad seen unpaid and now paid or gone was bought in play; one restored as paid is
    // removed in the frame it appears and is never seen unpaid.
    for (auto it = pads.begin(); it != pads.end();) {
        BuyPoint* bp = it->pad.Get();
        if (bp && !bp->IsPaid()) {
            ++it;
            continue;
        }
        eng::Log::Debug("Guide: pad of kind ", BuyPointKindName(it->kind), " paid at ", scene().time.time, " s");
        if (it->kind == BuyPointKind::Table) Announce(newTableText);
        if (it->kind == BuyPointKind::Area) {
            Announce(newRoomText);
            if (CameraFollow* cam = cameraFollow.Get()) cam->ShowPoint(it->unlockedAt, roomPanSeconds);
        }
        // Forgetting the pad makes its notice and camera pan happen once; erase also yields the
        // next valid iterator.
        it = pads.erase(it);
    }
    scene().FindAll(padScratch);
    for (BuyPoint* bp : padScratch) {
        if (bp->IsPaid() || bp->gameObject().IsBeingDestroyed()) continue;
        bool known = false;
        for (const SeenPad& s : pads) known = known || s.pad == bp;
        if (known) continue;
        // The pan aims at what the pad unlocks, noted now while the pad can still be asked; a pad
        // that guards nothing stands in with its own place.
        eng::GameObject* guarded = bp->objectToUnlock.Get();
        pads.push_back({bp, bp->Kind(), guarded ? guarded->transform.Position() : bp->transform().Position()});
    }
}

void Guide::WatchHires() {
    scene().FindAll(spotScratch);
    for (WaiterSpawner* spot : spotScratch) {
        if (!spot->HasStarted()) continue;  // its saved count is read before its first frame
        SeenSpot* seen = nullptr;
        for (SeenSpot& s : spots)
            if (s.spot == spot) seen = &s;
        // The first sight just records the count, so waiters restored from a save are not
        // announced as new hires.
        if (!seen) {
            spots.push_back({spot, spot->HiredCount()});
            continue;
        }
        // Compares totals, so two hires at one spot within a frame give a single notice.
        if (spot->HiredCount() > seen->hired) {
            eng::Log::Debug("Guide: waiter ", spot->HiredCount(), " hired at spot ", spot->srNo, " at ", scene().time.time, " s");
            Announce(waiterHiredText);
        }
        seen->hired = spot->HiredCount();
    }
}

}  // namespace game
