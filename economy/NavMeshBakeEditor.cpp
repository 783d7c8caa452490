/*
 * Numbers, names and hides a restaurant's buy points and the objects they guard, once in the
 * running scene and once in its stored description. Start works on live objects: it walks the
 * list, hides each guarded object, then shows the buy point so that its restore can run.
 * PrepareScene makes matching changes to the description and marks each one as an edit. Both count
 * from 0 for names and from 1 for serials, so the order of the list decides which saved progress
 * belongs to which buy point.
 */
#include "economy/NavMeshBakeEditor.h"

#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneDescription.h"
#include "names/SceneNames.h"

namespace game {

void NavMeshBakeEditor::Reflect(eng::Reflector<NavMeshBakeEditor>& r) {
    r.Field("buyPoints", &NavMeshBakeEditor::buyPoints);
}

void NavMeshBakeEditor::Start() {
    for (auto& entry : buyPoints) {
        // An empty entry is skipped without using up a number: for A, empty, B the serials are 1
        // and 2. PrepareScene refuses such a list instead.
        BuyPoint* bp = entry.Get();
        if (!bp) continue;
        // Hidden before the buy point is shown, because the restore may reveal this object again;
        // hiding it afterwards would undo that.
        if (eng::GameObject* guarded = bp->objectToUnlock.Get()) {
            if (guarded->GetComponent<Table>())
                if (auto* box = guarded->GetComponent<eng::BoxCollider>()) box->enabled = false;
            guarded->SetActive(false);
        }
        // Showing a buy point for the first time runs its restore now, with its stored serial.
        bp->gameObject().SetActive(true);
        // The name takes the number before the increment and the serial the one after, so the
        // first buy point has suffix 0 and serial 1.
        bp->gameObject().name = std::string(names::BuyPointNamePrefix) + std::to_string(nextIndex);
        ++nextIndex;
        bp->srNo = nextIndex;
    }
}

namespace {

// Returns early only when the object is both inactive and has that value given, so a second run
// marks nothing new.
void Hide(eng::SceneDescription& scene, eng::ObjectDescription& o) {
    if (!o.active && o.given.active) return;
    o.active = false;
    o.given.active = true;
    scene.MarkEdited(o, "active");
}

// Depth first, an object before its children. The pointer leads into the tree itself, so it holds
// only while no object or component lists are changed.
eng::ComponentDescription* FindSetup(std::vector<eng::ObjectDescription>& objects, const eng::ClassInfo* cls) {
    for (auto& o : objects) {
        if (auto* c = o.FindComponent(cls)) return c;
        if (auto* c = FindSetup(o.children, cls)) return c;
    }
    return nullptr;
}

}  // namespace

// Stops at the first bad entry; the entries before it have already been changed in the description
// by then.
int NavMeshBakeEditor::PrepareScene(eng::SceneDescription& scene, std::string& error) {
    const eng::Registry& registry = eng::Registry::Instance();
    eng::ComponentDescription* setup = FindSetup(scene.objects.roots, registry.OfClass<NavMeshBakeEditor>());
    if (!setup) {
        error = "the scene has no NavMeshBakeEditor";
        return -1;
    }
    const auto* list = setup->Get(&NavMeshBakeEditor::buyPoints);
    int index = 0;
    for (const eng::RefTarget& entry : list ? *list : std::vector<eng::RefTarget>{}) {
        eng::ObjectDescription* bpObject = scene.Find(entry);
        // The index is tested before the cast below, where a negative one would become a huge
        // position.
        if (!bpObject || entry.componentIndex < 0) {
            error = "buyPoints/" + std::to_string(index) + " names no buy point";
            return -1;
        }
        eng::ComponentDescription& bp = bpObject->components[static_cast<size_t>(entry.componentIndex)];
        const eng::RefTarget* guardedRef = bp.Get(&BuyPoint::objectToUnlock);
        eng::ObjectDescription* guarded = guardedRef ? scene.Find(*guardedRef) : nullptr;
        if (!guarded) {
            error = "buy point \"" + entry.id + "\" guards no object";
            return -1;
        }
        // Each change is noted, so that a buy point or a guarded object inside an instance
        // keeps it when the file is written back.
        Hide(scene, *bpObject);
        // A part of a template keeps its name in the file; the set-up names it at start anyway.
        const std::string name = std::string(names::BuyPointNamePrefix) + std::to_string(index);
        if ((bpObject->name != name || !bpObject->given.name) && scene.MarkEdited(*bpObject, "name")) {
            bpObject->name = name;
            bpObject->given.name = true;
        }
        const int* srNo = bp.Get(&BuyPoint::srNo);
        // A serial that is absent is written too, since Start shows the buy point before it
        // assigns one.
        if (!srNo || *srNo != index + 1) {
            bp.Set(&BuyPoint::srNo, index + 1);
            scene.MarkEdited(*bpObject, "BuyPoint.srNo");
        }
        Hide(scene, *guarded);
        if (guarded->FindComponent(registry.OfClass<Table>()))
            if (auto* box = guarded->FindComponent(registry.OfClass<eng::BoxCollider>())) {
                // The member belongs to the base class; the cast gives it the collider's type,
                // which the description's Get and Set are called with.
                const auto enabled = static_cast<bool eng::BoxCollider::*>(&eng::Component::enabled);
                const bool* was = box->Get(enabled);
                // An absent value counts as enabled, so the disabling is written out.
                if (!was || *was) {
                    box->Set(enabled, false);
                    scene.MarkEdited(*guarded, "BoxCollider.enabled");
                }
            }
        ++index;
    }
    return index;
}

}  // namespace game
