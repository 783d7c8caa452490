/*
 * Serves two command-line jobs that play no game: checking a scene file and writing the reference
 * of the scene format. CheckScene builds a whole engine from the file, so the loader does the
 * checking, and then prints what SceneSummary reads from the loaded objects. SceneReferenceText
 * needs no scene and WriteSceneReference puts its text into a file. Both jobs report through their
 * exit code.
 */
#include "app/CheckScene.h"

#include <algorithm>
#include <cstdio>

#include "app/DataPaths.h"
#include "app/Files.h"
#include "app/RunSetup.h"
#include "dining/CustomerSpawner.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "economy/NavMeshBakeEditor.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/SceneReference.h"
#include "game/GameComponents.h"
#include "game/SceneRules.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/LoadError.h"

namespace app {

namespace {

// Walks up the parents, counting the object itself as under itself. A null ancestor gives false,
// since the loop ends before comparing null.
bool Under(const eng::GameObject* o, const eng::GameObject* ancestor) {
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

std::string Shown(const eng::GameObject& o) { return o.ActiveSelf() ? "" : " (hidden until bought)"; }

}  // namespace

std::string SceneSummary(eng::Scene& scene) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };
    const auto sources = scene.FindAll<game::CustomerSpawner>(true);
    const auto counters = scene.FindAll<game::FoodSpawner>(true);
    const auto tables = scene.FindAll<game::Table>(true);
    line("rooms: " + std::to_string(sources.size()));
    for (game::CustomerSpawner* source : sources) {
        // A room is the parent of its customer spawner, or the spawner's own object when that sits
        // at the root. Tables and counters belong to the room by being below this object, at
        // whatever depth.
        const eng::GameObject* room = source->gameObject().Parent();
        if (!room) room = &source->gameObject();
        line("  " + room->name + Shown(*room));
        int shown = 0, total = 0;
        for (game::Table* t : tables)
            if (Under(&t->gameObject(), room)) {
                ++total;
                if (t->gameObject().ActiveSelf()) ++shown;
            }
        line("    tables: " + std::to_string(total) + " (" + std::to_string(shown) + " at the start)");
        std::string menu;
        for (auto& e : source->Menu()) menu += (menu.empty() ? "" : ", ") + e.dish + " " + e.picture;
        line("    menu: " + menu);
        for (game::FoodSpawner* c : counters) {
            if (!Under(&c->gameObject(), room)) continue;
            std::string dishes;
            for (size_t k = 0; k < c->SlotCount(); ++k) dishes += (dishes.empty() ? "" : ", ") + c->TemplateFoodName(k);
            line("    counter " + c->gameObject().name + ": " + dishes);
        }
    }
    line("buy points, in order:");
    const game::BuyPoint* first = nullptr;
    for (game::NavMeshBakeEditor* setup : scene.FindAll<game::NavMeshBakeEditor>(true))
        for (size_t i = 0; i < setup->buyPoints.size(); ++i) {
            const game::BuyPoint* bp = setup->buyPoints[i].Get();
            // An empty reference is skipped but keeps its number, so the printed numbers match the
            // places in the set-up's list and may have gaps.
            if (!bp) continue;
            const eng::GameObject* opens = bp->objectToUnlock.Get();
            line("  " + std::to_string(i + 1) + ". " + bp->gameObject().name + ": " + std::to_string(bp->purchaseAmount) +
                 ", " + game::BuyPointKindName(bp->Kind()) + ", opens " + (opens ? opens->Path() : std::string("nothing")));
            // The set-up shows the pads whose guard is in view at the start: the first bought is
            // the cheapest of those.
            const eng::GameObject* holder = bp->gameObject().Parent();
            // The pad's own active flag is not asked, only its parent's state in the hierarchy; a
            // pad without a parent counts as visible.
            const bool visible = !holder || holder->ActiveInHierarchy();
            // The strict comparison lets the earlier pad win a tie: with prices 50, 30 and 30 the
            // second is kept.
            if (visible && (!first || bp->purchaseAmount < first->purchaseAmount)) first = bp;
        }
    line("hiring spots:");
    for (game::WaiterSpawner* spot : scene.FindAll<game::WaiterSpawner>(true))
        line("  " + spot->gameObject().Path() + ": spot " + std::to_string(spot->srNo) + ", " +
             (spot->maxWaiters > 0 ? "at most " + std::to_string(spot->maxWaiters) + " waiters" : std::string("no cap")));
    // Without a visible buy point the line is left out.
    if (first)
        line("first unlock: " + first->gameObject().name + " at " + std::to_string(first->purchaseAmount) +
             " coins, the cheapest buy point in reach at the start");
    return out;
}

// Exit code 0 means the scene loaded, 2 that the loader refused it, and 1 that some other
// exception came up. Only the last gets the path put before its message here.
int CheckScene(const Options& options) {
    const std::string& path = options.checkScene;
    try {
        Options check = options;
        // Set on a copy, so the check does not use the save the caller's options name.
        check.save = ":memory:";
        std::unique_ptr<eng::Engine> engine = MakeEngine(check, path, FindDataPaths().assets);
        std::printf("%s: ok\n%s", path.c_str(), SceneSummary(engine->GetScene()).c_str());
        return 0;
    } catch (const eng::LoadError& e) {
        std::fprintf(stderr, "restaurant: %s\n", eng::EscapeControlBytes(e.what()).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "restaurant: %s\n", eng::EscapeControlBytes(path + ": " + e.what()).c_str());
        return 1;
    }
}

// Registers the engine's and the game's components itself before asking for the text, as no engine
// is built on this path.
std::string SceneReferenceText() {
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    return eng::SceneFormatReference(game::GameSceneRules());
}

int WriteSceneReference(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::string text = SceneReferenceText();
    // The order matters: a file that did not open must not reach fwrite. A short count is a failed
    // write, and the file is then closed before returning.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        if (f) std::fclose(f);
        std::fprintf(stderr, "restaurant: --scene-reference: cannot write %s\n", eng::EscapeControlBytes(path).c_str());
        return 1;
    }
    // Closing writes out what is still buffered, so an error can show up only here, and success is
    // printed after it.
    if (std::fclose(f) != 0) return 1;
    std::printf("wrote the scene file reference to %s\n", path.c_str());
    return 0;
}

}  // namespace app
