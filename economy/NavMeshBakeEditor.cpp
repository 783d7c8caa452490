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
        BuyPoint* bp = entry.Get();
        if (!bp) continue;
        if (eng::GameObject* guarded = bp->objectToUnlock.Get()) {
            if (guarded->GetComponent<Table>())
                if (auto* box = guarded->GetComponent<eng::BoxCollider>()) box->enabled = false;
            guarded->SetActive(false);
        }
        // Showing a buy point for the first time runs its restore now, with its stored serial.
        bp->gameObject().SetActive(true);
        bp->gameObject().name = std::string(names::BuyPointNamePrefix) + std::to_string(nextIndex);
        ++nextIndex;
        bp->srNo = nextIndex;
    }
}

namespace {

eng::ComponentDescription* FindSetup(std::vector<eng::ObjectDescription>& objects, const eng::ClassInfo* cls) {
    for (auto& o : objects) {
        if (auto* c = o.FindComponent(cls)) return c;
        if (auto* c = FindSetup(o.children, cls)) return c;
    }
    return nullptr;
}

}  // namespace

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
        eng::ObjectDescription* bpObject = scene.FindId(entry.id);
        if (!bpObject || entry.componentIndex < 0) {
            error = "buyPoints/" + std::to_string(index) + " names no buy point";
            return -1;
        }
        eng::ComponentDescription& bp = bpObject->components[static_cast<size_t>(entry.componentIndex)];
        const eng::RefTarget* guardedRef = bp.Get(&BuyPoint::objectToUnlock);
        eng::ObjectDescription* guarded = guardedRef ? scene.FindId(guardedRef->id) : nullptr;
        if (!guarded) {
            error = "buy point \"" + entry.id + "\" guards no object";
            return -1;
        }
        bpObject->active = false;
        bpObject->given.active = true;
        bpObject->name = std::string(names::BuyPointNamePrefix) + std::to_string(index);
        bpObject->given.name = true;
        bp.Set(&BuyPoint::srNo, index + 1);
        guarded->active = false;
        guarded->given.active = true;
        if (guarded->FindComponent(registry.OfClass<Table>()))
            if (auto* box = guarded->FindComponent(registry.OfClass<eng::BoxCollider>()))
                box->Set(static_cast<bool eng::BoxCollider::*>(&eng::Component::enabled), false);
        ++index;
    }
    return index;
}

}  // namespace game
