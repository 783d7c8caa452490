/*
 * Tracks how many notes a pile of money objects is worth and pays that out as they are taken.
 * LeaveAt either folds a new pile into the table's earlier one, through Worth and Absorb, or makes
 * it the table's pile. TakeMoney finds the pile through a note's parent and turns the count from
 * Take into money. The per-note counts matter only while mergeAtTable is set; a pending tip is
 * paid in either mode.
 */
#include "dining/CashBatch.h"

#include <cstdint>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"

namespace game {

void CashBatch::Reflect(eng::Reflector<CashBatch>& r) {
    r.Field("money", &CashBatch::money).Field("val", &CashBatch::val).Unit("units").Field("mergeAtTable", &CashBatch::mergeAtTable);
}

void CashBatch::Start() {
    static constexpr float kSign[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (size_t i = 0; i < 4 && i < money.size(); ++i) {
        eng::GameObject* note = money[i].Get();
        if (!note) continue;
        const eng::Vec3 p = note->transform.LocalPosition();
        note->transform.SetLocalPosition({p.x + kSign[i][0] * val, -0.462f, p.z + kSign[i][1] * val});
        if (auto* box = note->GetComponent<eng::BoxCollider>()) box->enabled = true;
    }
}

void CashBatch::Update() {
    if (gameObject().Children().empty()) scene().Destroy(&gameObject());
}

// Filled on first use, even from the const Worth; a change in the size of money sets every count
// back to 1.
void CashBatch::EnsureWorth() const {
    if (worth_.size() != money.size()) worth_.assign(money.size(), 1);
}

int CashBatch::Take(const eng::GameObject& note) {
    // Without merging every note is worth one, as often as it is touched.
    int w = 1;
    if (mergeAtTable) {
        EnsureWorth();
        for (size_t i = 0; i < money.size(); ++i) {
            if (money[i].Get() != &note) continue;
            w = worth_[i];
            worth_[i] = 0;
            break;
        }
    }
    // A note already emptied pays nothing and leaves the tip for the next one with worth.
    if (w <= 0) return w;
    w += tip_;
    tip_ = 0;
    return w;
}

void CashBatch::AddTip(int notes) {
    if (notes > 0) tip_ += notes;
}

bool CashBatch::Absorb(int notes) {
    if (!mergeAtTable) return false;  // its notes are worth one each whatever we add
    EnsureWorth();
    std::vector<size_t> lying;
    for (size_t i = 0; i < money.size(); ++i)
        if (money[i].Get() && !money[i]->IsBeingDestroyed() && worth_[i] > 0) lying.push_back(i);
    if (lying.empty() || gameObject().IsBeingDestroyed()) return false;
    // Dealt out in turn: 5 notes over 3 lying ones add 2, 2 and 1.
    for (int k = 0; k < notes; ++k) ++worth_[lying[static_cast<size_t>(k) % lying.size()]];
    return true;
}

int CashBatch::Worth() const {
    EnsureWorth();
    int sum = 0;
    for (size_t i = 0; i < money.size(); ++i)
        if (money[i].Get() && !money[i]->IsBeingDestroyed()) sum += mergeAtTable ? worth_[i] : 1;
    // A tip counts only while some note is left to carry it.
    return sum > 0 ? sum + tip_ : 0;
}

int CashBatch::TakeMoney(const eng::GameObject& note, int noteValue) {
    int notes = 1;
    if (eng::GameObject* parent = note.Parent())
        if (auto* pile = parent->GetComponent<CashBatch>()) notes = pile->Take(note);
    if (notes <= 0) return 0;
    // Multiplied in 64 bits, so a product too large for int is capped rather than overflowing.
    const int64_t worth = static_cast<int64_t>(noteValue) * notes;
    return worth > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(worth);
}

CashBatch* CashBatch::LeaveAt(eng::Ref<CashBatch>& tablePile, CashBatch* fresh) {
    if (!fresh) return nullptr;
    CashBatch* earlier = tablePile.Get();
    if (fresh->mergeAtTable && earlier && earlier != fresh && earlier->Absorb(fresh->Worth())) {
        fresh->scene().Destroy(&fresh->gameObject());
        return earlier;
    }
    tablePile = fresh;
    return fresh;
}

}  // namespace game
