#include "dining/CashBatch.h"

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"

namespace game {

void CashBatch::Reflect(eng::Reflector<CashBatch>& r) {
    r.Field("money", &CashBatch::money).Field("val", &CashBatch::val);
}

void CashBatch::Start() {
    static constexpr float kSign[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (size_t i = 0; i < 4 && i < money.size(); ++i) {
        eng::GameObject* note = money[i].Get();
        if (!note) continue;
        eng::Vec3& p = note->transform.localPosition;
        p = {p.x + kSign[i][0] * val, -0.462f, p.z + kSign[i][1] * val};
        if (auto* box = note->GetComponent<eng::BoxCollider>()) box->enabled = true;
    }
}

void CashBatch::Update() {
    if (gameObject().Children().empty()) scene().Destroy(&gameObject());
}

}  // namespace game
