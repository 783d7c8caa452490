#pragma once
// A small dining room for staff tests: one counter (Burger in slot 0, Fries in slot 1), four
// tables on a walkable floor, a player standing in a corner. Customers are placed by setting a
// table's fields, so a test decides exactly who sits where and what is ordered.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dining/Food.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Animator.h"
#include "engine/scene/SceneLoader.h"
#include "names/SceneNames.h"
#include "staff/Waiter.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

struct Diner {
    explicit Diner(uint64_t seed = 1) : Diner(Fixture("fixtures/diner.json"), seed) {}
    /// The same room from an edited copy of the fixture.
    Diner(const std::string& scene, uint64_t seed) : w(scene, ":memory:", seed) { w.Step(); }

    game::Table& Table(const std::string& id) { return *w.ById(id)->GetComponent<game::Table>(); }
    game::FoodSpawner& Counter() { return *w.ById("counter")->GetComponent<game::FoodSpawner>(); }
    eng::Vec3 Pos(const std::string& id) { return w.ById(id)->transform.Position(); }

    /// A customer of the room sits at the table and has ordered.
    void Seat(const std::string& table, const std::string& order) {
        game::Table& t = Table(table);
        t.isFull = true;
        t.isCustomerSit = true;
        t.isFoodDelivered = false;
        t.orderedFoodName = order;
    }

    /// A waiter as a hiring spot makes one: in the room, bound to the counter, before its first frame.
    game::Waiter& Hire(eng::Vec3 at) {
        eng::GameObject* o = eng::Instantiate(w.scene(), eng::Prefab{"Waiter"}, at, eng::Quat::Identity(), w.ById("room"));
        auto* waiter = o->GetComponent<game::Waiter>();
        waiter->_FoodSpawner = &Counter();
        return *waiter;
    }
    static bool Walking(game::Waiter& waiter) { return waiter.animator->GetBool(game::names::WalkFlag); }
    static eng::NavMeshAgent& Agent(game::Waiter& waiter) { return *waiter.GetComponent<eng::NavMeshAgent>(); }

    /// The dish waiting in a counter slot, or nullptr while the slot is empty.
    game::Food* InSlot(int slot) {
        for (auto* child : w.ById("counter")->Children())
            if (auto* f = child->GetComponent<game::Food>())
                if (f->foodIndex == slot && f->canPickUp) return f;
        return nullptr;
    }

    /// Dishes lying on the table's top.
    int DishesOn(const std::string& table) {
        eng::Vec3 top = Table(table).tableTopTramsform->transform.Position();
        int n = 0;
        for (auto* f : w.All<game::Food>())
            if (f->IsPlaced() && (f->transform().Position() - top).SqrLength() < 1e-6f) ++n;
        return n;
    }

    /// Steps frames until `done` holds; false if it still does not after `seconds`.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            w.Step();
        }
        return done();
    }

    void MovePlayer(eng::Vec3 p) { w.ById("player")->transform.SetPosition(p); }

    TestWorld w;
};

/// Flat distance (x, z), as the agent sees it.
inline float Flat(eng::Vec3 a, eng::Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace testing_support
