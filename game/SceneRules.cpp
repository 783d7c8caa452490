/*
 * Checks a loaded scene for mistakes that show only when components are compared with each other,
 * and states the same kind of rules as text. ValidateGameScene goes through buy points, the
 * set-up's list, customer sources, menus, upgrades and counters in turn, and reports problems to
 * the LoadContext with a path built from ctx.PathOf, so the message points at the entry in the
 * file. CheckMenusAgainstCounters gets the sources already collected and compares dishes by name.
 * Nothing is kept between calls.
 */
#include "game/SceneRules.h"

#include <set>
#include <string>

#include "dining/CustomerSpawner.h"
#include "dining/FoodSpawner.h"
#include "economy/BuyPoint.h"
#include "economy/NavMeshBakeEditor.h"
#include "economy/Upgrades.h"
#include "engine/core/Scene.h"
#include "engine/scene/LoadContext.h"
#include "names/SceneNames.h"

namespace game {

using eng::LoadContext;

namespace {

// Where a menu entry sits in the file, in whichever form the menu is written.
std::string MenuEntryPath(LoadContext& ctx, const CustomerSpawner* source, size_t i) {
    // Entry 2 gives /menu/2/dish for a written menu, and /foodNames/2 when the menu comes from the
    // name list.
    return ctx.PathOf(source) + (source->menu.empty() ? "/foodNames/" : "/menu/") + std::to_string(i) +
           (source->menu.empty() ? "" : "/dish");
}

bool Under(const eng::GameObject* o, const eng::GameObject* ancestor) {
    // The climb starts at the object itself, so an object counts as under itself. A null ancestor
    // is never matched.
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

// A dish on a menu that no counter of the room makes is an order nobody can serve; a dish a
// counter makes that no menu lists is never ordered. A room's counters are the ones under the
// room's object, or, for a room without any, the counters outside every room (a shared
// kitchen). A scene with no counter (or no menu) at all is a part of a game and is not checked.
void CheckMenusAgainstCounters(eng::Scene& scene, LoadContext& ctx, const std::vector<CustomerSpawner*>& sources) {
    const std::vector<FoodSpawner*> counters = scene.FindAll<FoodSpawner>(true);
    // The room is the parent of the spawner's object, and null when the spawner sits at the top of
    // the scene.
    auto roomOf = [](const CustomerSpawner* s) { return s->gameObject().Parent(); };
    auto inSomeRoom = [&](const FoodSpawner* c) {
        for (const CustomerSpawner* s : sources)
            if (roomOf(s) && Under(&c->gameObject(), roomOf(s))) return true;
        return false;
    };
    // Checked even in a scene without menus, because a dish with this name would read as no order
    // at all.
    for (const FoodSpawner* c : counters)
        for (size_t k = 0; k < c->SlotCount(); ++k)
            if (c->TemplateFoodName(k) == names::NoOrderName)
                ctx.Fail(ctx.PathOf(c) + "/food/" + std::to_string(k),
                         std::string("the dish's foodName \"") + names::NoOrderName + "\" means \"no order\"");
    std::set<std::string> onMenus;
    for (const CustomerSpawner* source : sources) {
        const std::vector<MenuEntry> menu = source->Menu();
        for (size_t i = 0; i < menu.size(); ++i) {
            if (menu[i].dish == names::NoOrderName)
                ctx.Fail(MenuEntryPath(ctx, source, i), std::string("\"") + names::NoOrderName +
                                                            "\" means \"no order\" and cannot name a dish");
            // Gathered before the counters are looked at, as the last loop needs the dishes of all
            // rooms.
            onMenus.insert(menu[i].dish);
        }
        if (counters.empty()) continue;
        std::vector<const FoodSpawner*> serving;
        for (const FoodSpawner* c : counters)
            if (roomOf(source) && Under(&c->gameObject(), roomOf(source))) serving.push_back(c);
        // Shared kitchen case: a room with a counter of its own is held to its own counters alone,
        // so a dish made only in the kitchen still fails on its menu. A room with none may use any
        // counter outside all rooms.
        if (serving.empty())
            for (const FoodSpawner* c : counters)
                if (!inSomeRoom(c)) serving.push_back(c);
        // A set drops repeats of a dish made by several counters and gives the message below a
        // sorted list.
        std::set<std::string> made;
        for (const FoodSpawner* c : serving)
            for (size_t k = 0; k < c->SlotCount(); ++k) made.insert(c->TemplateFoodName(k));
        std::string list;
        for (auto& m : made) list += (list.empty() ? "" : ", ") + m;
        const std::string room = roomOf(source) ? roomOf(source)->name : source->gameObject().name;
        for (size_t i = 0; i < menu.size(); ++i)
            if (!made.count(menu[i].dish))
                ctx.Fail(MenuEntryPath(ctx, source, i), "\"" + menu[i].dish + "\" is on the menu of " + room +
                                                            " but no counter of that room makes it" +
                                                            (list.empty() ? " (its counters make nothing)" : " (they make: " + list + ")"));
    }
    for (const FoodSpawner* c : counters)
        for (size_t k = 0; k < c->SlotCount(); ++k) {
            const std::string dish = c->TemplateFoodName(k);
            std::string at = ctx.PathOf(c) + "/food/" + std::to_string(k);
            // Compared with all menus together, not just those of the counter's own room; a dish
            // listed only next door passes here.
            if (!sources.empty() && !onMenus.count(dish))
                ctx.Fail(at, "the counter makes \"" + dish + "\", which no room's menu lists");
        }
}

}  // namespace

void ValidateGameScene(eng::Scene& scene, eng::LoadContext& ctx) {
    // The true argument takes in inactive objects too, which matters here since the listed buy
    // points have to be stored hidden.
    for (BuyPoint* bp : scene.FindAll<BuyPoint>(true)) {
        std::string at = ctx.PathOf(bp);
        if (!bp->objectToUnlock.IsSet()) ctx.Fail(at + "/objectToUnlock", "a buy point must guard an object");
        if (bp->tableBuyPoint && !bp->TableSource(true))
            ctx.Fail(at, "a table buy point needs a CustomerSpawner under its parent or grandparent");
    }
    for (NavMeshBakeEditor* setup : scene.FindAll<NavMeshBakeEditor>(true)) {
        std::string at = ctx.PathOf(setup);
        std::set<const BuyPoint*> seen;
        for (size_t i = 0; i < setup->buyPoints.size(); ++i) {
            std::string p = at + "/buyPoints/" + std::to_string(i);
            const BuyPoint* bp = setup->buyPoints[i].Get();
            if (!bp) ctx.Fail(p, "every entry must name a buy point");
            // insert gives false in .second when the pointer was already there, so the later entry
            // is the one reported.
            if (!seen.insert(bp).second) ctx.Fail(p, "the buy point is listed twice");
            // Serials count from 1 while the list counts from 0: the entry at index 3 must have
            // srNo 4.
            int want = static_cast<int>(i) + 1;
            // Saved progress is keyed by these serials; the restore reads them before the set-up runs.
            if (bp->srNo != want)
                ctx.Fail(p, "the listed buy point has srNo " + std::to_string(bp->srNo) + " but its place gives " +
                                std::to_string(want) + " (run: restaurant --prepare-scene)");
            if (bp->gameObject().ActiveSelf())
                ctx.Fail(p, "the listed buy point must be stored hidden (run: restaurant --prepare-scene)");
        }
    }
    const std::vector<CustomerSpawner*> sources = scene.FindAll<CustomerSpawner>(true);
    for (CustomerSpawner* source : sources) {
        std::string at = ctx.PathOf(source);
        // Pictures left over beside a written menu are refused as well, even with no foodNames.
        if (!source->menu.empty() && (!source->foodNames.empty() || !source->orderedFoodSprites.empty()))
            ctx.Fail(at + "/menu", "give the menu once: as menu, or as foodNames with orderedFoodSprites");
        if (source->Menu().empty()) ctx.Fail(at + "/menu", "a room's menu needs at least one dish");
        // Extra pictures are allowed: 3 names with 4 pictures pass, 3 with 2 fail. A written menu
        // leaves both lists empty, 0 against 0, and passes.
        if (source->orderedFoodSprites.size() < source->foodNames.size())
            ctx.Fail(at + "/orderedFoodSprites", "needs a picture for every entry of foodNames");
        if (!source->customerPrefab.IsSet()) ctx.Fail(at + "/customerPrefab", "expected the customer template");
    }
    CheckMenusAgainstCounters(scene, ctx, sources);
    const std::vector<Upgrades*> upgrades = scene.FindAll<Upgrades>(true);
    if (upgrades.size() > 1) ctx.Fail(ctx.PathOf(upgrades[1]), "a scene has one Upgrades component at most");
    for (Upgrades* u : upgrades) {
        // Saved levels are found by key: two upgrades with one key would share a level.
        std::set<std::string> keys;
        // The first use of a key passes and a repeat is reported at its own index: with speed,
        // tips, speed the path ends in /upgrades/2/key.
        for (size_t i = 0; i < u->upgrades.size(); ++i)
            if (!keys.insert(u->upgrades[i].key).second)
                ctx.Fail(ctx.PathOf(u) + "/upgrades/" + std::to_string(i) + "/key",
                         "the key \"" + u->upgrades[i].key + "\" is used by an earlier upgrade");
    }
    for (FoodSpawner* counter : scene.FindAll<FoodSpawner>(true)) {
        std::string at = ctx.PathOf(counter);
        // Lists longer than slots pass. With slots 2, two templates and one spawn point fail.
        const size_t slots = static_cast<size_t>(counter->slots);
        if (counter->food.size() < slots || counter->foodSpawnPoint.size() < slots)
            ctx.Fail(at, "a food counter needs a dish template and a spawn point for each of its " + std::to_string(slots) +
                             " slots");
    }
}

// Plain text kept by hand beside the checks: nothing derives one from the other, so a rule changed
// above needs its sentence changed here. Only the reserved dish name is taken from its constant.
std::vector<std::string> GameSceneRules() {
    return {
        "A buy point guards an object (`objectToUnlock`); a table buy point has a `CustomerSpawner` under its "
        "parent or grandparent.",
        "The buy points listed by the `NavMeshBakeEditor` are listed once each, numbered 1, 2, ... in `srNo` by "
        "their place and stored hidden (`restaurant --prepare-scene` does both).",
        "A room's menu has at least one dish, given once: as `menu`, or as `foodNames` with at least as many "
        "`orderedFoodSprites`.",
        "Every dish on a room's menu is made by a counter of that room (the counters under the room's object; for "
        "a room with none, the counters outside every room); every dish a counter makes is on some menu. A scene "
        "with no counter, or no menu, is not checked for these two.",
        std::string("No dish on a menu, and no dish a counter makes, is named \"") + names::NoOrderName +
            "\", which a table shows for \"no order\".",
        "A counter (`FoodSpawner`) has a dish template and a spawn point for each of its `slots` (2 unless set); the "
        "slot of a dish is its place in those lists, which is also where waiters take it (`foodTakingPoint`).",
        "The kind of a buy point is the first of `tableBuyPoint`, `areaBuyPoint`, `waiterSpawnerBuyPoint` that is "
        "set; with none set, it reveals its object and goes.",
        "A scene has at most one `Upgrades`; its upgrades have distinct keys, and each changes a design number "
        "field (`Class.field`) or a multiplier the game reads, with levels whose values that field accepts and "
        "whose prices are greater than 0.",
    };
}

}  // namespace game
