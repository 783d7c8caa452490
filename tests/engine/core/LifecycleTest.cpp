/*
 * Drives a Scene through frames and checks when lifecycle calls reach components, when destruction
 * takes effect, and what look-ups return. The ordering tests rely on Probe components, which
 * append to the shared g_log, and then compare that log with an expected sequence. The fixture
 * empties the log and gives each test a scene of its own. The look-up tests build random
 * hierarchies from fixed seeds and compare the engine's answers with a plain walk of the tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"

using namespace eng;

namespace {

// Emptied in SetUp and not in TearDown, because gtest destroys the fixture's scene after TearDown
// and probes still alive then log their OnDestroy.
std::vector<std::string> g_log;

// Entries are the label, a dot and the call's name; LateUpdate is logged as ".Late", so expected
// sequences must use that spelling.
class Probe : public Component {
public:
    std::string label;
    int order = 0;
    void Awake() override { g_log.push_back(label + ".Awake"); }
    void Start() override { g_log.push_back(label + ".Start"); }
    void Update() override { g_log.push_back(label + ".Update"); }
    void LateUpdate() override { g_log.push_back(label + ".Late"); }
    void OnDestroy() override { g_log.push_back(label + ".Destroy"); }
    // Lower values run first: the test with -5 and 5 expects the -5 probe to start first although
    // it was added second.
    int ExecutionOrder() const override { return order; }
};

// Label and order are set before the probe is handed over, because outside a batch AddComponent
// itself runs Awake, which already logs the label. The object takes ownership; the returned
// pointer must not be deleted and is good only while the component lives. The cast is valid since
// the component returned is the Probe just passed in.
Probe* AddProbe(GameObject* o, const std::string& label, int order = 0) {
    auto p = std::make_unique<Probe>();
    p->label = label;
    p->order = order;
    return static_cast<Probe*>(o->AddComponent(std::move(p)));
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    Scene scene;
};

TEST_F(LifecycleTest, BatchedCreationAwakesAllBeforeAnyStart) {
    scene.BeginBatch();
    // Both objects and their probes are made inside the batch, so neither Awake may run before the
    // other object exists.
    auto* a = scene.CreateObject("A");
    auto* b = scene.CreateObject("B", a);
    AddProbe(a, "a");
    AddProbe(b, "b");
    EXPECT_TRUE(g_log.empty()) << "Awake is held back while batching";
    scene.EndBatch();
    scene.Step(1 / 60.f);
    // Each phase finishes for both probes before the next phase begins, with the parent's probe
    // ahead of the child's. The two Awake entries come from closing the batch, the other six from
    // the single step.
    std::vector<std::string> want{"a.Awake", "b.Awake", "a.Start", "b.Start", "a.Update", "b.Update", "a.Late", "b.Late"};
    EXPECT_EQ(g_log, want);
}

TEST_F(LifecycleTest, ExecutionOrderBeatsCreationOrder) {
    auto* o = scene.CreateObject("O");
    AddProbe(o, "late", 5);
    AddProbe(o, "early", -5);
    // Adding the probes has already logged two Awake entries, in creation order. Dropping them
    // makes index 0 the first Start.
    g_log.clear();
    scene.Step(1 / 60.f);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "early.Start");
    EXPECT_EQ(g_log[1], "late.Start");
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivation) {
    scene.BeginBatch();
    auto* parent = scene.CreateObject("P");
    auto* child = scene.CreateObject("C", parent);
    AddProbe(child, "c");
    // The parent is hidden while the batch is still open, so the child is already inactive when
    // EndBatch gets to the held-back Awake calls.
    parent->SetActive(false);
    scene.EndBatch();
    scene.Step(1 / 60.f);
    EXPECT_TRUE(g_log.empty()) << "nothing runs under an inactive parent";
    parent->SetActive(true);
    EXPECT_EQ(g_log, std::vector<std::string>{"c.Awake"}) << "creation call runs at the moment of showing";
    scene.Step(1 / 60.f);
    // One Awake from the activation plus Start, Update and Late from this single step.
    EXPECT_EQ(g_log.size(), 4u);
    EXPECT_EQ(g_log[1], "c.Start");
    // A second activation does not awake again.
    parent->SetActive(false);
    parent->SetActive(true);
    // The count covers the whole log, so it still includes the Awake from the first activation and
    // would be 2 if showing the object again repeated it.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "c.Awake"), 1);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndRefGoesEmpty) {
    auto* o = scene.CreateObject("O");
    auto* child = scene.CreateObject("Child", o);
    auto* p = AddProbe(child, "p");
    Ref<GameObject> ref(o);
    Ref<Probe> pref(p);
    scene.Step(1 / 60.f);
    // StepLogic runs a frame but leaves its end to the explicit EndFrame below. That opens the gap
    // in which the object is marked for destruction yet still present.
    scene.StepLogic(1 / 60.f);
    scene.Destroy(o);
    EXPECT_TRUE(ref) << "still found during the rest of the frame";
    EXPECT_TRUE(o->IsBeingDestroyed());
    // Look-ups do not filter out what is marked: the probe sits on a child of the doomed object
    // and is still returned.
    EXPECT_EQ(scene.FindFirst<Probe>(), p);
    scene.EndFrame();
    EXPECT_FALSE(ref);
    // Only the parent was passed to Destroy, but its child and the child's components go with it,
    // so the probe's handle empties and the object count falls to zero.
    EXPECT_FALSE(pref);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(g_log.back(), "p.Destroy");
}

TEST_F(LifecycleTest, DelayedDestroyAndStaleHandleAfterSlotReuse) {
    auto* o = scene.CreateObject("O");
    Ref<GameObject> ref(o);
    scene.Destroy(o, 0.5f);
    // 29 frames of 1/60 s make 0.483 s, just short of the 0.5 s delay. The two steps further down
    // bring it to 31/60 = 0.517 s; stopping at 30 would land on the limit itself, where float
    // rounding decides the outcome.
    for (int i = 0; i < 29; ++i) scene.Step(1 / 60.f);
    EXPECT_TRUE(ref) << "0.483 s in";
    scene.Step(1 / 60.f);
    scene.Step(1 / 60.f);
    EXPECT_FALSE(ref);
    // The freed slot is reused; the old handle must not resolve to the newcomer.
    auto* fresh = scene.CreateObject("Fresh");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        // Keeps the second frame from spawning another object, whose Awake would add entries to
        // the log.
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            auto* o = scene().CreateObject("Spawned");
            AddProbe(o, "s");
        }
    };
    scene.CreateObject("Root")->AddComponent<Spawner>();
    scene.Step(1 / 60.f);
    // Awake ran inside CreateObject's frame as the probe was added, while Start, Update and
    // LateUpdate are absent until the next step.
    EXPECT_EQ(g_log, std::vector<std::string>{"s.Awake"});
    scene.Step(1 / 60.f);
    EXPECT_EQ(g_log[1], "s.Start");
    EXPECT_EQ(g_log[2], "s.Update");
}

TEST_F(LifecycleTest, AComponentThatStopsAPhaseLeavesItAloneAndOthersOfItsClassKeepIt) {
    struct Counter : Component {
        // With stopAfter at -1 the comparison in Update never matches, because updates counts
        // upwards from 1; such a counter runs without a stop.
        int updates = 0, lates = 0, stopAfter = -1;
        void Update() override {
            if (++updates == stopAfter) StopPhase(kUpdatePhase);
        }
        void LateUpdate() override { ++lates; }
    };
    auto* stopper = scene.CreateObject("Stopper")->AddComponent<Counter>();
    stopper->stopAfter = 3;
    auto* other = scene.CreateObject("Other")->AddComponent<Counter>();
    // The stopper's third Update calls StopPhase, so frames 4 to 10 reach only its LateUpdate: 3
    // updates against 10 lates.
    for (int i = 0; i < 10; ++i) scene.Step(1 / 60.f);
    EXPECT_EQ(stopper->updates, 3);
    EXPECT_EQ(stopper->lates, 10) << "only the phase asked for stops";
    EXPECT_EQ(other->updates, 10) << "the class keeps its calls";
    // Added after the stop, this one shows that the stop was not recorded against the class as a
    // whole.
    auto* later = scene.CreateObject("Later")->AddComponent<Counter>();
    scene.Step(1 / 60.f);
    EXPECT_EQ(later->updates, 1) << "a newcomer of the class is called";
    EXPECT_EQ(stopper->updates, 3);
}

TEST_F(LifecycleTest, LookupsFollowActivity) {
    auto* root = scene.CreateObject("Root");
    auto* a = scene.CreateObject("A", root);
    auto* b = scene.CreateObject("B", a);
    auto* pb = AddProbe(b, "b");
    auto* pr = AddProbe(root, "r");
    // The search includes the object it starts from: one probe is on the root itself, the other
    // two levels down on B.
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
    // Hiding A makes B inactive in the hierarchy as well, although B's own flag is untouched. Only
    // the root's probe is left unless inactive objects are asked for.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_EQ(b->GetComponentInParent<Probe>(), pr) << "inactive b and a are passed over";
    a->SetActive(true);
    EXPECT_EQ(b->GetComponentInParent<Probe>(), pb);
    // The upward search starts at the object itself, so B finds its own probe, while A has none
    // and goes on to the root.
    EXPECT_EQ(a->GetComponentInParent<Probe>(), pr);
    // The probe on B was added first, so returning the root's one rules out an answer in creation
    // order.
    EXPECT_EQ(scene.FindFirst<Probe>(), pr) << "hierarchy order";
    EXPECT_EQ(b->Path(), "Root/A/B");
}

// Three classes for the look-up tests: a search for Marker must also find the derived
// SpecialMarker and must leave out Unrelated.
class Marker : public Component {};
class SpecialMarker : public Marker {};
class Unrelated : public Component {};

// Depth first from `o`, components in their object's order: what the look-ups promise.
void WalkMarkers(const GameObject& o, bool includeInactive, std::vector<Marker*>& out) {
    // Returning here skips the whole subtree, which is right because nothing below an inactive
    // object can be active in the hierarchy.
    if (!includeInactive && !o.ActiveInHierarchy()) return;
    for (auto& c : o.Components())
        if (auto* m = dynamic_cast<Marker*>(c.get())) out.push_back(m);
    for (GameObject* child : o.Children()) WalkMarkers(*child, includeInactive, out);
}

// Look-ups among descendants give what a walk gives, for every object as the root, whether
// they are served from the index (few of the class in the scene) or by walking (many).
TEST_F(LifecycleTest, ChildLookupsMatchAWalkOfTheSubtree) {
    // The fixed seed gives the same tree on each run, so a failure can be repeated.
    Random random(3);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 60; ++i) {
        // Range leaves out its upper end: Range(0, 5) yields 0 to 4, so about one object in five
        // goes to the top level, and the index stays below size(). The empty test comes first
        // because the first object has no possible parent.
        GameObject* parent = objects.empty() || random.Range(0, 5) == 0 ? nullptr : objects[random.Range(0, static_cast<int>(objects.size()))];
        // Appended, not "literal" + string: g++ 12 at -O3 warns wrongly on that (-Wrestrict).
        GameObject* o = scene.CreateObject(std::string("O").append(std::to_string(i)), parent);
        switch (random.Range(0, 4)) {
            case 0: o->AddComponent<Marker>(); break;
            case 1: o->AddComponent<SpecialMarker>(); break;
            // The Unrelated component goes in first, so the Marker is not at the front of its
            // object's component list.
            case 2: o->AddComponent<Unrelated>(); o->AddComponent<Marker>(); break;
            default: break;
        }
        if (random.Range(0, 6) == 0) o->SetActive(false);
        objects.push_back(o);
    }
    // A move under another parent and a removed component must show in the answers too.
    objects[7]->SetParent(objects[3]);
    // Neither move can form a loop: parents are created before their children, so object 7 cannot
    // be an ancestor of object 3, and a null parent means the top level.
    objects[12]->SetParent(nullptr);
    for (GameObject* o : objects)
        if (auto* m = o->GetComponent<Marker>(); m && o->name == "O20") o->RemoveComponentNow(m);
    auto check = [&](const char* how) {
        for (GameObject* root : objects)
            for (bool inactive : {false, true}) {
                std::vector<Marker*> want;
                WalkMarkers(*root, inactive, want);
                EXPECT_EQ(root->GetComponentsInChildren<Marker>(inactive), want) << how << ": " << root->name;
                // The single look-up must agree with the front of the full list, and give null
                // where the walk finds nothing.
                EXPECT_EQ(root->GetComponentInChildren<Marker>(inactive), want.empty() ? nullptr : want.front())
                    << how << ": " << root->name;
            }
    };
    check("from the index");
    // The crowd is a separate top-level object that is not in `objects`, so the expected answers
    // for the 60 roots stay the same. Only the number of Markers in the scene grows, and with it
    // the way the look-up is served.
    GameObject* crowd = scene.CreateObject("Crowd");
    for (int i = 0; i < 300; ++i) scene.CreateObject(std::string("M").append(std::to_string(i)), crowd)->AddComponent<Marker>();
    check("by walking");
}

TEST_F(LifecycleTest, ReparentKeepsWorldPlacement) {
    auto* p = scene.CreateObject("P");
    p->transform.SetLocalPosition({10, 0, 0});
    p->transform.SetLocalRotation(Quat::Euler(0, 90, 0));
    p->transform.SetLocalScale({2, 2, 2});
    auto* c = scene.CreateObject("C");
    c->transform.SetLocalPosition({1, 2, 3});
    // The second argument asks for the world placement to be kept, so the local values are
    // recomputed: under a parent scaled by 2, a world scale of 1 needs a local scale of 0.5. The
    // tolerances allow for float error from the 90 degree turn.
    c->SetParent(p, true);
    Vec3 w = c->transform.Position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    EXPECT_NEAR(c->transform.LossyScale().x, 1, 1e-5);
    c->SetParent(nullptr, true);
    // At the top level local and world position are the same, so z must read 3 again.
    EXPECT_NEAR(c->transform.LocalPosition().z, 3, 1e-4);
    EXPECT_EQ(scene.Roots().size(), 2u);
}

}  // namespace

// The scene keeps each object's place among its siblings; moves and removals in the middle of
// a list must leave every answer in the order a walk of the hierarchy gives.
TEST_F(LifecycleTest, HierarchyOrderHoldsThroughMovesAndRemovals) {
    Random random(11);
    // Handles and not raw pointers, because the rounds destroy objects while their entries stay in
    // this list; such an entry resolves to null.
    std::vector<Ref<GameObject>> objects;
    // Draws up to 20 times for an object that is alive and not marked for destruction, and gives
    // null if it finds none, so callers must check. The list must not be empty, since an index is
    // drawn from it at once.
    auto pick = [&]() -> GameObject* {
        for (int tries = 0; tries < 20; ++tries)
            if (GameObject* o = objects[static_cast<size_t>(random.Range(0, static_cast<int>(objects.size())))].Get())
                if (!o->IsBeingDestroyed()) return o;
        return nullptr;
    };
    // The reference answer: Markers gathered by visiting the objects in hierarchy order,
    // independent of the class look-up being tested.
    auto inOrder = [&] {
        std::vector<Marker*> walked;
        scene.ForEachObject([&](GameObject& o) {
            for (auto& c : o.Components())
                if (auto* m = dynamic_cast<Marker*>(c.get())) walked.push_back(m);
        });
        return walked;
    };
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 10; ++i) {
            GameObject* parent = objects.empty() || random.Range(0, 3) == 0 ? nullptr : pick();
            GameObject* o = scene.CreateObject("O", parent);
            o->AddComponent<Marker>();
            objects.emplace_back(o);
        }
        for (int i = 0; i < 3; ++i) {
            GameObject* o = pick();
            GameObject* to = random.Range(0, 4) == 0 ? nullptr : pick();
            bool cycle = false;
            // Climbs from the new parent to the top; meeting `o` on the way, or starting at it,
            // means the move would put an object beneath itself, so it is skipped.
            for (GameObject* p = to; p && !cycle; p = p->Parent()) cycle = p == o;
            if (o && !cycle) o->SetParent(to);
        }
        if (GameObject* o = pick()) scene.DestroyImmediate(o);
        // Unlike DestroyImmediate above, this only marks the object. The first comparison
        // therefore runs with it still in the hierarchy, and the second after EndFrame has taken
        // it out.
        if (GameObject* o = pick()) scene.Destroy(o);
        ASSERT_EQ(scene.FindAll<Marker>(true), inOrder()) << "round " << round << ", before the end of the frame";
        scene.EndFrame();
        ASSERT_EQ(scene.FindAll<Marker>(true), inOrder()) << "round " << round;
        // FindFirst is called without asking for inactive objects, yet matches the full walk
        // because this test never hides one.
        ASSERT_EQ(scene.FindFirst<Marker>(), inOrder().empty() ? nullptr : inOrder().front()) << "round " << round;
    }
}
