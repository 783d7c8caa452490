#include "economy/NavMeshBakeEditor.h"

#include <functional>
#include <map>

#include "dining/SceneNames.h"
#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "engine/physics/BoxCollider.h"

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

using Json = nlohmann::json;

void IndexIds(Json& object, std::map<std::string, Json*>& ids) {
    if (!object.is_object()) return;
    if (object.contains("id") && object["id"].is_string()) ids[object["id"].get<std::string>()] = &object;
    if (object.contains("children") && object["children"].is_array())
        for (auto& c : object["children"]) IndexIds(c, ids);
}

Json* FindComponent(Json& object, const char* type) {
    if (!object.contains("components") || !object["components"].is_array()) return nullptr;
    for (auto& c : object["components"])
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

}  // namespace

int NavMeshBakeEditor::PrepareSceneJson(Json& scene, std::string& error) {
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        error = "not a scene file (no \"objects\" list)";
        return -1;
    }
    std::map<std::string, Json*> ids;
    for (auto& o : scene["objects"]) IndexIds(o, ids);
    Json* setup = nullptr;
    for (auto& [id, o] : ids)
        if (Json* c = FindComponent(*o, "NavMeshBakeEditor")) setup = c;
    if (!setup) {
        // No set-up component outside the id index: search objects without ids too.
        std::function<void(Json&)> walk = [&](Json& o) {
            if (Json* c = FindComponent(o, "NavMeshBakeEditor")) setup = c;
            if (o.contains("children"))
                for (auto& ch : o["children"]) walk(ch);
        };
        for (auto& o : scene["objects"]) walk(o);
    }
    if (!setup) {
        error = "the scene has no NavMeshBakeEditor";
        return -1;
    }
    int index = 0;
    for (auto& ref : setup->value("buyPoints", Json::array())) {
        std::string id = ref.is_object() ? ref.value("ref", "") : "";
        auto it = ids.find(id);
        Json* bpComp = it == ids.end() ? nullptr : FindComponent(*it->second, "BuyPoint");
        if (!bpComp) {
            error = "buyPoints/" + std::to_string(index) + " names no object with a BuyPoint";
            return -1;
        }
        Json& bpObject = *it->second;
        bpObject["active"] = false;
        bpObject["name"] = std::string(names::BuyPointNamePrefix) + std::to_string(index);
        (*bpComp)["srNo"] = index + 1;
        std::string guardedId = (*bpComp).contains("objectToUnlock") && (*bpComp)["objectToUnlock"].is_object()
                                    ? (*bpComp)["objectToUnlock"].value("ref", "")
                                    : "";
        auto g = ids.find(guardedId);
        if (g == ids.end()) {
            error = "buy point \"" + id + "\" guards no object with an id";
            return -1;
        }
        (*g->second)["active"] = false;
        if (FindComponent(*g->second, "Table"))
            if (Json* box = FindComponent(*g->second, "BoxCollider")) (*box)["enabled"] = false;
        ++index;
    }
    return index;
}

}  // namespace game
