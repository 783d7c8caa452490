#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"
#include "engine/physics/BroadphaseGrid.h"
#include "engine/physics/Shapes.h"

namespace eng {

class Collider;
class Component;
class Scene;
class SceneInfo;

/// The scene's trigger physics (reach it with scene.System<PhysicsWorld>()).
///
/// Each fixed step it places every collider that takes part (registered, enabled, on an object
/// that is active and not being destroyed), finds the overlapping pairs through a uniform grid,
/// and keeps as contacts the pairs on different objects of which at least one is a trigger and
/// whose layers meet. The grid and the contacts are kept between steps: only colliders that
/// moved, changed or came and went are looked up again, so colliders at rest cost a check each. After the step the changes are delivered to every started component of both
/// objects, exits first, then enters, then stays, each in collider registration order:
/// OnTriggerEnter once when a contact begins, OnTriggerStay once per step while it lasts,
/// OnTriggerExit when the two stop overlapping. A contact whose collider was disabled, or whose
/// object was deactivated or destroyed, ends silently (no exit). Handlers may create, destroy and
/// move objects; a delivery is skipped once either object is destroyed, or the receiving object
/// is inactive. Objects created during delivery take part from the next step.
///
/// The grid's cell edge is 2 units unless the scene file's settings give "physicsCellSize".
class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);

    FrameStage Stage() const override { return FrameStage::Physics; }
    void FixedStep(float dt) override;

    /// A layer mask: bit n stands for layer n.
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    /// Colliders taking part now whose shapes, where their objects are now, overlap the sphere
    /// (world units) and whose object's layer is in `layerMask`, in registration order.
    /// The pointers are for the length of the caller's work this frame only.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                         bool includeTriggers = true) const;
    /// Contacts found by the last physics step.
    size_t ContactCount() const { return contacts_.size(); }
    /// True when the last physics step found a contact between the two, in either order.
    bool InContact(const Collider& a, const Collider& b) const;

    /// Grid cell edge in world units, > 0; overrides the scene file's setting.
    void SetCellSize(float cellSize);
    float CellSize() const { return grid_.CellSize(); }

    /// Whether colliders on these layers meet (the scene file's "physics"/"ignore" pairs do not).
    bool LayersMeet(int a, int b) const;
    /// Whether the collider takes part now: registered, enabled, its object active and staying.
    bool TakesPart(const Collider& c) const;

    /// Shapes of the solid colliders a character mover may hit inside `region`: taking part, not
    /// triggers, not on the mover's object or below it, on layers meeting the mover's.
    /// Only colliders that were solid at registration or at the last physics step are looked at
    /// (a trigger made solid counts from the next step), never the triggers and notes around.
    void GatherSolids(const Aabb& region, const Collider& mover, std::vector<WorldShape>& out) const;

    /// Called by colliders from Awake and OnDestroy.
    void Register(Collider& c);
    void Unregister(Collider& c);

    /// The first broken rule of the proxies, free slots, grid and contacts; empty when sound.
    std::string Validate() const override;

private:
    friend struct InvariantBreaker;
    struct Contact {
        uint64_t idA;  // the lower registration number
        uint64_t idB;
        Ref<Collider> a;
        Ref<Collider> b;
        uint32_t slotA;  // the proxies of a and b
        uint32_t slotB;
    };
    // What the world keeps of one registered collider between steps. Slots are reused after a
    // collider leaves; `id` tells an occupant from an earlier one.
    struct Proxy {
        // What the per-step check reads comes first, in one cache line; the shape after it.
        Ref<Collider> collider;
        uint64_t id = 0;  // 0: the slot is free
        uint32_t dirty = 0;   // the step that last found it changed
        uint32_t serial = 0;  // the collider's ShapeSerial() when `shape` was taken
        int layer = 0;
        uint8_t group = 0;
        bool trigger = false;
        bool live = false;   // took part in the last step, and is filed in the grid
        bool solid = false;  // not a trigger at the last step: a GatherSolids candidate
        // The trigger calls its object's components may handle, as of `handlersOf` (the
        // object's ComponentsVersion()); unknown until `handlersKnown`.
        bool handlersKnown = false;
        uint8_t handlers = 0;
        uint32_t handlersOf = 0;
        Aabb bounds{};
        WorldShape shape;
    };
    enum class Phase { Enter, Stay, Exit };

    static bool KeyLess(const Contact& x, const Contact& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    }
    static bool Meet(const SceneInfo* info, int a, int b);
    void Step(float dt);
    void ReadSettings();
    bool ReadLayers();
    bool MeetFast(const SceneInfo* info, int a, int b) const;
    /// Brings the proxy of `slot` up to date; true when it changed in a way pairs can see.
    bool Update(uint32_t slot, Collider& c);
    void Drop(uint32_t slot);
    void FindNewContacts(uint32_t slot, const SceneInfo* info);
    void RebuildSolids();
    void Dispatch(Phase phase, const std::vector<Contact>& list);
    /// The contacts of the step at these places in contacts_ (which delivery does not change).
    void Dispatch(Phase phase, const std::vector<uint32_t>& at);
    void Deliver(Phase phase, const Ref<Collider>& self, uint32_t selfSlot, const Ref<Collider>& other);

    Scene& scene_;
    std::vector<Proxy> proxies_;  // by slot
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> released_;  // left since the last step, free after it
    uint64_t nextId_ = 1;
    uint32_t step_ = 0;
    BroadphaseGrid grid_;
    bool cellSizeChosen_ = false;
    // Which layers meet, read once from the scene file (layers 0..31; group 32 is any other).
    const SceneInfo* layersOf_ = nullptr;
    bool layersRead_ = false;
    BroadphaseGrid::GroupMasks meets_{};
    // Candidates for GatherSolids in registration order: the colliders solid at the last step
    // and those registered since.
    std::vector<uint32_t> solids_;
    bool solidsStale_ = false;

    std::vector<Contact> contacts_;  // sorted by (idA, idB)

    // Scratch of one step, kept to save allocations.
    std::vector<uint32_t> changed_;
    std::vector<uint32_t> near_;
    std::vector<Contact> found_;
    std::vector<Contact> next_;
    std::vector<Contact> merged_;
    std::vector<Contact> exits_;
    std::vector<uint32_t> enters_, stays_;  // places in contacts_, not copies
    // Snapshots of the receiving objects' components, appended and cut back per delivery.
    std::vector<Ref<Component>> receivers_;
    bool stepping_ = false;  // a handler must not step the world it is being called from
};

}  // namespace eng
