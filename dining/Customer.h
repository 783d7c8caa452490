#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Reflect.h"

namespace eng {
class Animator;
class Camera;
class NavMeshAgent;
class SpriteRenderer;
}  // namespace eng

namespace game {

class CustomerSpawner;
class Table;

/// An autonomous diner: claims a free table of its room, walks to the chair, sits, orders,
/// eats what is served, leaves a money pile and walks out.
class Customer : public eng::Component {
public:
    std::vector<eng::Ref<Table>> roomTables;
    eng::Ref<eng::Animator> anim;
    float eatingTime = 4;  // seconds, > 0
    eng::Ref<eng::NavMeshAgent> agent;
    eng::Ref<eng::GameObject> exitTransform;
    eng::Ref<eng::GameObject> food;
    eng::Ref<Table> table;
    int targetYaw = 0;     // degrees, world yaw to turn to
    float turnSpeed = 0;   // degrees per second
    eng::Ref<eng::SpriteRenderer> orderedFoodSprite;
    eng::Ref<CustomerSpawner> spawner;
    eng::Prefab moneyPrefab;
    // Optional: seated and waiting this long for its dish, it leaves without paying, showing
    // `sadSprite` over its head for `sadSeconds` (0: it waits for ever).
    float patienceSeconds = 0;  // seconds, >= 0
    std::string sadSprite;      // picture; "": the order just goes
    float sadSeconds = 1.5f;    // seconds, >= 0
    // Optional: served within `tipWithinSeconds` of sitting down, it leaves `tipNotes` more
    // notes (0: no tips). The pop-ups rise over its table when it pays: `payPopUp` shows the
    // pile's money ("+8"), `tipPopUp` the tip's ("+2"); unset, none shows.
    float tipWithinSeconds = 0;  // seconds, >= 0
    int tipNotes = 1;            // notes, >= 0
    eng::Prefab payPopUp;
    eng::Prefab tipPopUp;
    float popUpHeight = 2.0f;    // units above the table

    static void Reflect(eng::Reflector<Customer>& r);
    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;

    void Eat();
    void EatingTime();
    void GotoExit();
    bool HasArrived() const;
    bool IsEating() const { return eating_; }
    /// Whether Eat() would start eating now (only the first dish counts).
    bool WillEat() const { return !eating_ && !left_; }
    bool HasLeft() const { return left_; }
    /// Left without being served, its patience run out.
    bool LeftUnserved() const { return unserved_; }
    /// Seconds waited for the dish so far (counted only with a patience).
    float Waited() const { return waited_; }
    /// Served soon enough after sitting down to leave a tip.
    bool Tips() const { return tips_; }

    /// Seconds between looks for a free table when the room had none.
    static constexpr float kRetryTableSeconds = 1.0f;
    /// Walking to its chair without coming closer for this long, it plans its way again.
    static constexpr float kReplanSeconds = 3.0f;

private:
    void GatherRoomTables();
    void ClaimTable();
    void RetryClaimTable();
    Table* PickFreeTable();
    void Check();
    void SitDown();
    void TurnTowardTargetYaw();
    void WatchProgress(Table& t);
    void WatchPatience(Table& t);
    void LeaveUnserved();
    void WalkOut();
    void ShowPayment(const Table& t, int notes);

    // Sets world rotations, remembering the local value the last one came to.
    struct WorldRotation {
        /// False when the local rotation was already that.
        bool Set(eng::Transform& t, eng::Quat world);
        bool known = false;
        bool hadParent_ = false;
        eng::Quat world_, local_;
        eng::Ref<eng::GameObject> parent_;
        uint32_t parentVersion_ = 0;
    };
    WorldRotation ownTurn_, spriteTurn_;
    std::optional<uint32_t> facedAt_;  // own placement's version when last found facing targetYaw

    eng::Ref<eng::Camera> camera_;
    eng::Quat targetRotation_;             // of targetYaw, worked out when targetYaw changes
    std::optional<int> targetRotationOf_;
    bool eating_ = false;
    bool left_ = false;
    bool gone_ = false;
    bool unserved_ = false;
    bool tips_ = false;
    double satAt_ = 0;        // scene time it sat down
    float waited_ = 0;
    float closest_ = -1;      // nearest it came to its chair on this walk, m; -1 before the walk
    float stalled_ = 0;       // seconds since it last came closer
};

}  // namespace game
