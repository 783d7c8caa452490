/*
 * Drives small scenes frame by frame and compares what trigger handlers heard, and what the
 * physics world answers to queries, with what the geometry and the contact rules predict. A World
 * couples a Scene with a Log: recorders on the test objects append an Entry for a handler call,
 * stamped with a step number that a counter raises before physics runs. Tests change objects
 * between frames, step the scene, then read the log or ask the world. One long random run checks
 * kept contacts against a brute-force look at pairs, and the last test checks that kept collider
 * shapes follow their inputs.
 */
#include "engine/physics/PhysicsWorld.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"

namespace eng {
namespace {

// Shorter than the 0.02 s physics step, so frames and steps drift against each other: three frames
// make 0.05 s and hold two steps, six make 0.1 s and hold about five.
constexpr float kFrame = 1.0f / 60.0f;

struct Entry {
    std::string receiver;  // object name, plus "#n" for its n-th recorder
    char kind;             // 'E'nter, 'S'tay, e'X'it
    std::string other;
    // The value of Log::steps when the call came. It counts from 1, since the counter has already
    // risen when the first physics step delivers its calls.
    int step;
    // Lets whole sequences of entries be compared with one EXPECT_EQ.
    bool operator==(const Entry&) const = default;
};

/// What the test sees of the frame loop: physics steps counted, contacts logged.
struct Log {
    int steps = 0;
    std::vector<Entry> entries;

    // Keeps the order of delivery. Names must match exactly, so entries labelled "Zone#2" are not
    // among those for "Zone".
    std::vector<Entry> For(const std::string& receiver, const std::string& other) const {
        std::vector<Entry> out;
        for (auto& e : entries)
            if (e.receiver == receiver && e.other == other) out.push_back(e);
        return out;
    }
    int Count(char kind) const {
        int n = 0;
        for (auto& e : entries) n += e.kind == kind;
        return n;
    }
};

class StepCounter : public Component {
public:
    explicit StepCounter(Log& log) : log_(log) {}
    // FixedUpdate runs before the physics step of the same fixed step.
    void FixedUpdate() override { ++log_.steps; }

private:
    Log& log_;
};

// Logs the three trigger calls of its object. A second recorder on the same object needs a label
// of its own, or its entries could not be told from the first one's.
class Recorder : public Component {
public:
    Recorder(Log& log, std::string label) : log_(log), label_(std::move(label)) {}
    void OnTriggerEnter(Collider& other) override { Add('E', other); }
    void OnTriggerStay(Collider& other) override { Add('S', other); }
    void OnTriggerExit(Collider& other) override { Add('X', other); }

private:
    void Add(char kind, Collider& other) {
        // The label replaces the receiver's name only; the other side is logged under its object
        // name, whichever of its components may be listening.
        log_.entries.push_back({label_.empty() ? gameObject().name : label_, kind, other.gameObject().name, log_.steps});
    }
    Log& log_;
    std::string label_;
};

// Moves once a frame, not once a physics step, so at 3 units/s the object jumps 0.05 units a frame
// and a step sees it where the last jump left it.
class Mover : public Component {
public:
    explicit Mover(Vec3 velocity) : velocity_(velocity) {}
    void Update() override {
        transform().SetPosition(transform().Position() + velocity_ * scene().time.deltaTime);
    }

private:
    Vec3 velocity_;
};

struct World {
    Scene scene;
    Log log;

    // The clock has no collider, so it adds no contacts. It must stay active, because
    // UntilNextStep loops until its counter rises.
    World() { scene.CreateObject("Clock")->AddComponent<StepCounter>(log); }

    GameObject* Zone(const std::string& name, Vec3 at, Vec3 size) {
        GameObject* o = scene.CreateObject(name);
        o->transform.SetLocalPosition(at);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        o->AddComponent<Recorder>(log, "");
        return o;
    }
    // Solid unless asked otherwise, so two plain balls may overlap in a test without making a
    // contact; just their overlaps with triggers count.
    GameObject* Ball(const std::string& name, Vec3 at, float radius = 0.5f, bool trigger = false) {
        GameObject* o = scene.CreateObject(name);
        o->transform.SetLocalPosition(at);
        auto* s = o->AddComponent<SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        o->AddComponent<Recorder>(log, "");
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Step(kFrame);
    }
    /// Frames until one holds a physics step (at 60 frames a second some hold none).
    void UntilNextStep() {
        // A frame adds about 0.0167 s to a remainder below 0.02 s, so it holds one step at most.
        // The log therefore grows by exactly one step per call, which lets callers expect before +
        // 1.
        int before = log.steps;
        while (log.steps == before) scene.Step(kFrame);
    }
    PhysicsWorld& Physics() { return scene.System<PhysicsWorld>(); }
};

// Enter once, then a Stay in every following step while inside, then one Exit, nothing after.
void ExpectOneVisit(const std::vector<Entry>& seen, const std::string& what) {
    // Enter, one Stay and Exit are the least a visit can have. The assertion also guards front()
    // and back() below against an empty list; on failure it leaves this helper, not the calling
    // test.
    ASSERT_GE(seen.size(), 3u) << what;
    EXPECT_EQ(seen.front().kind, 'E') << what;
    EXPECT_EQ(seen.back().kind, 'X') << what;
    // Runs over the entries between the first and the last. With an Enter at step 10, the stays
    // must be at 11, 12 and so on without a gap, and the Exit one step after the last of them.
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, 'S') << what << " entry " << i;
        EXPECT_EQ(seen[i].step, seen[i - 1].step + 1) << what << " entry " << i << ": one stay per step";
    }
    EXPECT_EQ(seen.back().step, seen[seen.size() - 2].step + 1) << what;
}

TEST(PhysicsWorldTest, SphereThroughTriggerBoxEntersStaysAndExitsOnce) {
    World w;
    GameObject* zone = w.Zone("Zone", {0, 0, 0}, {2, 2, 2});
    // A second recorder on the same object shows that a contact is delivered to both of them, not
    // just to the first.
    zone->AddComponent<Recorder>(w.log, "Zone#2");
    GameObject* ball = w.Ball("Ball", {-3, 0, 0});
    ball->AddComponent<Mover>(Vec3{3, 0, 0});

    float enteredAt = 0, exitedAt = 0;
    int stepsAtEnter = -1;
    // 150 frames of 0.05 units carry the ball from x = -3 to 4.5, well past the far side of the
    // zone.
    for (int f = 0; f < 150; ++f) {
        size_t before = w.log.entries.size();
        w.Frames(1);
        // Looks at this frame's entries only, so the ball's position can be noted while it still
        // belongs to the call being logged.
        for (size_t i = before; i < w.log.entries.size(); ++i) {
            // Three recorders log an Enter in the same step; the check on stepsAtEnter keeps the
            // first.
            if (w.log.entries[i].kind == 'E' && stepsAtEnter < 0) {
                stepsAtEnter = w.log.steps;
                enteredAt = ball->transform.Position().x;
            }
            if (w.log.entries[i].kind == 'X') exitedAt = ball->transform.Position().x;
        }
    }
    EXPECT_EQ(w.log.steps, 125) << "2.5 s of 0.02 s steps";

    auto zoneSide = w.log.For("Zone", "Ball");
    ExpectOneVisit(zoneSide, "zone");
    ExpectOneVisit(w.log.For("Zone#2", "Ball"), "second component of the zone");
    auto ballSide = w.log.For("Ball", "Zone");
    ExpectOneVisit(ballSide, "ball");
    EXPECT_EQ(ballSide.size(), zoneSide.size());
    // The three listeners are the zone's two recorders and the ball's one.
    EXPECT_EQ(w.log.entries.size(), 3 * zoneSide.size()) << "nothing else is reported";

    // The box spans x in [-1, 1]; the sphere (radius 0.5) touches it from x = -1.5 to 1.5.
    // The step saw the place of the frame before (frames move 0.05, steps come every 0.02 s), and
    // the position is read after this frame's Update: 0.05 to 0.15 past the touching place.
    EXPECT_GE(enteredAt, -1.45f - 1e-4f);
    EXPECT_LE(enteredAt, -1.35f + 1e-4f);
    EXPECT_GT(exitedAt, 1.55f - 1e-4f);
    EXPECT_LE(exitedAt, 1.65f + 1e-4f);
    // 3 units at 3 units/s inside: about 50 steps of contact.
    EXPECT_NEAR(static_cast<double>(zoneSide.size()), 51.0, 2.0);
    // The Exit must also drop the contact from the world, not merely announce it.
    EXPECT_EQ(w.Physics().ContactCount(), 0u);
}

struct RuleCase {
    const char* name;
    bool triggerA;
    bool triggerB;
    bool sameObject;
    bool contact;
};

// The two shapes share a centre in all four cases, so they overlap and only the trigger flags and
// the owning object decide whether that is a contact.
TEST(PhysicsWorldTest, WhichOverlapsAreContacts) {
    const std::vector<RuleCase> cases = {
        {"trigger and solid", true, false, false, true},
        {"trigger and trigger", true, true, false, true},
        {"solid and solid", false, false, false, false},
        {"trigger and solid on one object", true, false, true, false},
    };
    for (const auto& c : cases) {
        World w;
        GameObject* a = w.Ball("A", {0, 0, 0}, 1, c.triggerA);
        // Stays the same object in the sameObject case, so the box below is added beside the
        // sphere that A already has.
        GameObject* b = a;
        if (!c.sameObject) b = w.scene.CreateObject("B");
        b->AddComponent<BoxCollider>()->isTrigger = c.triggerB;
        // Ball has already given A a recorder; a second one is needed only when B is an object of
        // its own.
        if (!c.sameObject) b->AddComponent<Recorder>(w.log, "");
        w.Frames(3);
        EXPECT_EQ(w.Physics().ContactCount(), c.contact ? 1u : 0u) << c.name;
        if (c.contact) {
            auto fromA = w.log.For("A", "B");
            auto fromB = w.log.For("B", "A");
            ASSERT_FALSE(fromA.empty()) << c.name;
            ASSERT_FALSE(fromB.empty()) << c.name;
            EXPECT_EQ(fromA.front().kind, 'E') << c.name;
            EXPECT_EQ(fromB.front().kind, 'E') << c.name;
            EXPECT_EQ(fromA.front().step, 1) << c.name << ": at the first physics step";
            // Asked with B's box first although A's sphere was registered before it: the order of
            // the arguments must not matter.
            EXPECT_TRUE(w.Physics().InContact(*b->GetComponent<Collider>(), *a->GetComponent<SphereCollider>()));
        } else {
            EXPECT_TRUE(w.log.entries.empty()) << c.name;
        }
    }
}

class SpawnOnEnter : public Component {
public:
    explicit SpawnOnEnter(Log& log) : log_(log) {}
    void OnTriggerEnter(Collider& other) override {
        // The spawned object enters the same zone one step later. Without this check on the name,
        // its Enter would spawn another object, and so on with each step.
        if (other.gameObject().name != "Ball") return;
        GameObject* o = scene().CreateObject("Spawned");
        o->transform.SetLocalPosition(transform().Position());
        o->AddComponent<SphereCollider>()->radius = 0.2f;
        o->AddComponent<Recorder>(log_, "");
    }

private:
    Log& log_;
};

TEST(PhysicsWorldTest, ObjectCreatedInsideZoneEntersOnTheNextStep) {
    World w;
    GameObject* zone = w.Zone("Zone", {}, {2, 2, 2});
    zone->AddComponent<SpawnOnEnter>(w.log);
    w.Frames(5);
    EXPECT_TRUE(w.log.entries.empty());

    // Created between frames: the next physics step sees it.
    w.Ball("Ball", {0, 0, 0});
    // Taken after the ball was made, so the ball's Enter is due at before + 1 and that of the
    // object it causes to be spawned at before + 2.
    int before = w.log.steps;
    w.UntilNextStep();
    auto ball = w.log.For("Zone", "Ball");
    ASSERT_EQ(ball.size(), 1u);
    EXPECT_EQ(ball[0].kind, 'E');
    EXPECT_EQ(ball[0].step, before + 1);

    // Created by a handler during delivery: not in that delivery, Enter on the step after.
    EXPECT_TRUE(w.log.For("Zone", "Spawned").empty());
    w.UntilNextStep();
    auto spawned = w.log.For("Zone", "Spawned");
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].kind, 'E');
    EXPECT_EQ(spawned[0].step, before + 2);
    // The spawned object's own recorder hears its Enter too, and had heard nothing during the
    // delivery that created it.
    EXPECT_EQ(w.log.For("Spawned", "Zone").size(), 1u);
}

TEST(PhysicsWorldTest, DisabledColliderEndsContactSilentlyAndEntersAgain) {
    for (bool disableZone : {false, true}) {
        SCOPED_TRACE(disableZone ? "zone's collider disabled" : "ball's collider disabled");
        World w;
        GameObject* zone = w.Zone("Zone", {}, {2, 2, 2});
        GameObject* ball = w.Ball("Ball", {0, 0, 0});
        // The two branches yield pointers to different classes; the cast gives the conditional one
        // common type, Collider pointer.
        Collider* toggled = disableZone ? static_cast<Collider*>(zone->GetComponent<BoxCollider>())
                                        : ball->GetComponent<SphereCollider>();
        w.Frames(6);
        // One visit gives two Enters, one for the zone's recorder and one for the ball's. Entering
        // again later brings the count to 4.
        ASSERT_EQ(w.log.Count('E'), 2);
        int staysBefore = w.log.Count('S');
        EXPECT_GT(staysBefore, 0);

        toggled->enabled = false;
        w.Frames(6);
        EXPECT_EQ(w.log.Count('X'), 0) << "no exit for a disabled collider";
        EXPECT_EQ(w.log.Count('S'), staysBefore);
        EXPECT_EQ(w.Physics().ContactCount(), 0u);

        toggled->enabled = true;
        // A single step is enough: the contact was dropped while the collider was off, so this
        // step must report it as new.
        w.UntilNextStep();
        EXPECT_EQ(w.log.Count('E'), 4) << "both sides enter again";
        EXPECT_EQ(w.log.Count('X'), 0);
    }
}

enum class Removal { Deactivate, Destroy, DestroyImmediate };

TEST(PhysicsWorldTest, ObjectDeactivatedOrDestroyedMidContactGetsNoExit) {
    for (Removal how : {Removal::Deactivate, Removal::Destroy, Removal::DestroyImmediate}) {
        SCOPED_TRACE(static_cast<int>(how));
        World w;
        w.Zone("Zone", {}, {2, 2, 2});
        GameObject* ball = w.Ball("Ball", {0, 0, 0});
        w.Frames(6);
        ASSERT_EQ(w.log.For("Zone", "Ball").front().kind, 'E');
        // Holding the size of the log is enough to catch a late Exit as well as a late Stay, on
        // either side.
        size_t before = w.log.entries.size();

        if (how == Removal::Deactivate) ball->SetActive(false);
        if (how == Removal::Destroy) w.scene.Destroy(ball);
        if (how == Removal::DestroyImmediate) w.scene.DestroyImmediate(ball);
        w.Frames(6);
        EXPECT_EQ(w.log.entries.size(), before) << "neither exit nor stay";
        EXPECT_EQ(w.Physics().ContactCount(), 0u);

        // Only the deactivated ball still exists here. After the other two removals the pointer
        // dangles and must not be used.
        if (how == Removal::Deactivate) {
            ball->SetActive(true);
            w.UntilNextStep();
            auto seen = w.log.For("Zone", "Ball");
            // UntilNextStep stops after one step, so the newest entry is the Enter itself; one
            // more step would put a Stay behind it.
            EXPECT_EQ(seen.back().kind, 'E') << "shown again inside: enters again";
            EXPECT_EQ(w.log.Count('X'), 0);
        }
    }
}

class DestroyOther : public Component {
public:
    explicit DestroyOther(bool immediate) : immediate_(immediate) {}
    void OnTriggerEnter(Collider& other) override {
        // The watcher zone enters the eater as well and must survive, so the handler acts on the
        // ball alone.
        if (other.gameObject().name != "Ball") return;
        if (immediate_)
            scene().DestroyImmediate(&other.gameObject());
        else
            scene().Destroy(&other.gameObject());
    }

private:
    bool immediate_;
};

TEST(PhysicsWorldTest, HandlerDestroyingTheOtherObjectStopsDeliveriesToIt) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        World w;
        // Registered first, so its handler runs before the ball and the second zone hear of it.
        GameObject* eater = w.Zone("Eater", {}, {2, 2, 2});
        eater->AddComponent<DestroyOther>(immediate);
        // Added behind the destroying component, so its turn comes once the ball is already
        // condemned. The recorder that Zone added stands ahead of the destroyer, which is why no
        // check is made on what it heard about the ball.
        eater->AddComponent<Recorder>(w.log, "Eater#2");
        w.Zone("Watcher", {}, {2, 2, 2});
        GameObject* ball = w.Ball("Ball", {0, 0, 0});
        ball->AddComponent<Recorder>(w.log, "Ball#2");
        // Follows the ball's life without owning it; after the destruction the raw pointer could
        // not be tested.
        Ref<GameObject> ballRef(ball);

        w.Frames(3);
        EXPECT_FALSE(ballRef) << "gone by the end of the frame";
        EXPECT_TRUE(w.log.For("Ball", "Eater").empty());
        EXPECT_TRUE(w.log.For("Ball#2", "Eater").empty());
        EXPECT_TRUE(w.log.For("Ball", "Watcher").empty());
        EXPECT_TRUE(w.log.For("Watcher", "Ball").empty()) << "the ball was destroyed before this delivery";
        EXPECT_TRUE(w.log.For("Eater#2", "Ball").empty()) << "components after the handler skip it too";
        // The two zones overlap each other as well and go on as usual.
        EXPECT_EQ(w.log.For("Eater", "Watcher").front().kind, 'E');
        // One entry for each step run so far: the Enter at step 1 and a Stay in each later step.
        // Losing the ball in the middle of a delivery must not cost the zones a call.
        EXPECT_EQ(static_cast<int>(w.log.For("Watcher", "Eater").size()), w.log.steps);
        EXPECT_EQ(w.log.Count('X'), 0);
    }
}

TEST(PhysicsWorldTest, DeliveryOrderIsExitsThenEntersInRegistrationOrder) {
    World w;
    // Left spans x from -2 to 0 and Right from 2 to 4. With a radius of 0.1 the balls placed below
    // touch one zone at a time.
    w.Zone("Left", {-1, 0, 0}, {2, 2, 2});
    w.Zone("Right", {3, 0, 0}, {2, 2, 2});
    // Made before B0 and B1, so it is registered ahead of them. The expected order below then
    // differs from one sorted by the ball, which would put Right with B2 ahead of Left with B0.
    GameObject* b2 = w.Ball("B2", {-1, 0, 0}, 0.1f);
    w.Ball("B0", {-10, 0, 0}, 0.1f);
    w.Ball("B1", {-10, 0, 0}, 0.1f);
    w.Frames(3);
    w.log.entries.clear();

    // In one step: B2 leaves Left for Right, and B0 and B1 arrive in Left.
    b2->transform.SetLocalPosition({3, 0, 0});
    w.scene.FindByPath("B0")->transform.SetLocalPosition({-1, 0, 0});
    w.scene.FindByPath("B1")->transform.SetLocalPosition({-1.5f, 0, 0});
    w.Frames(2);
    // The two frames can hold two steps, and the later one adds stays. Picking the entries of the
    // first step leaves just the exits and enters.
    std::vector<Entry> firstStep;
    for (auto& e : w.log.entries)
        if (e.step == w.log.entries.front().step) firstStep.push_back(e);
    int s = w.log.entries.front().step;
    // Pairs go by their first-registered collider, then the second: Left with B0 and B1 (both
    // registered after B2) before Right with B2.
    const std::vector<Entry> expected = {
        {"Left", 'X', "B2", s}, {"B2", 'X', "Left", s}, {"Left", 'E', "B0", s},  {"B0", 'E', "Left", s},
        {"Left", 'E', "B1", s}, {"B1", 'E', "Left", s}, {"Right", 'E', "B2", s}, {"B2", 'E', "Right", s},
    };
    EXPECT_EQ(firstStep, expected);
}

TEST(PhysicsWorldTest, ComponentsNotYetAwokenHearNothing) {
    World w;
    w.Zone("Zone", {}, {2, 2, 2});
    GameObject* ball = w.Ball("Ball", {0, 0, 0});
    w.Frames(2);
    // Until EndBatch a component added now is not awoken. The contact is already under way and
    // physics keeps stepping meanwhile.
    w.scene.BeginBatch();
    ball->AddComponent<Recorder>(w.log, "Late");
    w.Frames(3);
    EXPECT_TRUE(w.log.For("Late", "Zone").empty());
    EXPECT_FALSE(w.log.For("Ball", "Zone").empty());
    w.scene.EndBatch();
    // One step after awakening the late recorder must have exactly one entry. The contact is old
    // by then, so it is a Stay even though this component never heard an Enter.
    w.UntilNextStep();
    auto late = w.log.For("Late", "Zone");
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].kind, 'S') << "joins a contact under way";
}

TEST(PhysicsWorldTest, LayerMatrixFromTheSceneFile) {
    // Comes before loading so that the component type names in the JSON can be turned into
    // components.
    RegisterPhysicsComponents();
    // The zone stands at x = 10, but its box centre of -10 brings the box back to the origin. All
    // three other shapes reach into it, so layers and the enabled flag alone decide who is in
    // contact.
    const auto doc = nlohmann::json::parse(R"({
      "layers": ["Default", "Player", "Zones", "Ghost"],
      "physics": {"ignore": [["Ghost", "Zones"]]},
      "settings": {"physicsCellSize": 4},
      "objects": [
        {"name": "Zone", "layer": "Zones", "position": [10, 0, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [-10, 0, 0]}]},
        {"name": "Walker", "layer": "Player", "position": [0.5, 0, 0],
         "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]},
        {"name": "Ghost", "layer": "Ghost", "position": [-0.5, 0, 0],
         "components": [{"type": "SphereCollider", "radius": 0.3}]},
        {"name": "Off", "position": [0, 0, 0.5],
         "components": [{"type": "SphereCollider", "radius": 0.3, "enabled": false}]}
      ]
    })");
    Scene scene;
    LoadSceneJson(scene, doc, "layers.json");
    // A frame as long as the fixed step, so that one call holds a physics step.
    scene.Step(0.02f);
    PhysicsWorld& physics = scene.System<PhysicsWorld>();
    EXPECT_FLOAT_EQ(physics.CellSize(), 4.0f);
    auto* zone = scene.FindByPath("Zone")->GetComponent<Collider>();
    auto* walker = scene.FindByPath("Walker")->GetComponent<Collider>();
    auto* ghost = scene.FindByPath("Ghost")->GetComponent<Collider>();
    EXPECT_TRUE(physics.InContact(*zone, *walker));
    EXPECT_FALSE(physics.InContact(*zone, *ghost)) << "Ghost and Zones never meet";
    EXPECT_EQ(physics.ContactCount(), 1u) << "the disabled sphere takes no part";
    // Layer numbers are positions in the "layers" list: Ghost is 3, Zones 2 and Player 1.
    EXPECT_FALSE(physics.LayersMeet(3, 2));
    EXPECT_TRUE(physics.LayersMeet(3, 1));
}

TEST(PhysicsWorldTest, ColliderShapesFollowTheirObjects) {
    Scene scene;
    GameObject* parent = scene.CreateObject("Parent");
    parent->transform.SetLocalPosition({1, 2, 3});
    parent->transform.SetLocalRotation(Quat::Euler(0, 90, 0));
    // Scale passes down to the child and doubles its lengths: the box of size (1, 2, 3) becomes
    // (2, 4, 6), and the ball's radius 0.25 becomes 0.5.
    parent->transform.SetLocalScale({2, 2, 2});
    GameObject* child = scene.CreateObject("Child", parent);
    child->transform.SetLocalPosition({1, 0, 0});
    auto* box = child->AddComponent<BoxCollider>();
    box->size = {1, 2, 3};
    box->center = {0, 0, 1};
    auto* ball = child->AddComponent<SphereCollider>();
    ball->radius = 0.25f;
    auto* pill = child->AddComponent<CapsuleCollider>();
    pill->radius = 0.5f;
    pill->height = 3;

    // The child sits at parent + R(90) * (2, 0, 0) = (1, 2, 1); its box centre another R(90) * (0, 0, 2).
    WorldShape b = box->Shape();
    EXPECT_NEAR(b.center.x, 3, 1e-4f);
    EXPECT_NEAR(b.center.y, 2, 1e-4f);
    EXPECT_NEAR(b.center.z, 1, 1e-4f);
    // Half extents are measured along the box's own axes, so the turn does not swap them: z stays
    // 6 / 2 = 3 although that axis now lies along world x.
    EXPECT_NEAR(b.half.x, 1, 1e-5f);
    EXPECT_NEAR(b.half.z, 3, 1e-5f);
    EXPECT_NEAR(b.axes[0].z, -1, 1e-5f) << "local x turned to world -z";
    EXPECT_NEAR(ball->Shape().radius, 0.5f, 1e-6f);
    WorldShape p = pill->Shape();
    EXPECT_NEAR(p.radius, 1, 1e-6f);
    // The scaled height is 6 and the scaled radius 1, so the straight part between the two round
    // ends is 6 - 2 = 4 long, half of it 2.
    EXPECT_NEAR(p.halfSegment, 2, 1e-6f);
    EXPECT_EQ(p.axis, (Vec3{0, 1, 0})) << "capsules stay upright";
}

// No frame is stepped in this test, so the queries must take in new, moved and hidden objects by
// themselves.
TEST(PhysicsWorldTest, OverlapSphereFindsTakingPartCollidersByLayer) {
    World w;
    // Near, Zone and OtherLayer each begin 0.5 from the origin, inside the query radius of 1. Far
    // begins at 4.5, and Off would overlap but is disabled.
    GameObject* near = w.Ball("Near", {1, 0, 0}, 0.5f);
    GameObject* zone = w.Zone("Zone", {0, 0, 1}, {1, 1, 1});
    w.Ball("Far", {5, 0, 0}, 0.5f);
    GameObject* other = w.Ball("OtherLayer", {0, 0, -1}, 0.5f);
    other->layer = 3;
    GameObject* off = w.Ball("Off", {0, 0.5f, 0}, 0.5f);
    off->GetComponent<SphereCollider>()->enabled = false;

    // Keeps the order of the result, so the comparisons below also require colliders to come back
    // in the order they were registered.
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (auto* c : found) out.push_back(c->gameObject().name);
        return out;
    };
    PhysicsWorld& physics = w.Physics();
    EXPECT_EQ(names(physics.OverlapSphere({}, 1.0f)), (std::vector<std::string>{"Near", "Zone", "OtherLayer"}));
    // The mask has one bit per layer: 1u is bit 0, the default layer. OtherLayer sits on layer 3
    // and would need 1u << 3.
    EXPECT_EQ(names(physics.OverlapSphere({}, 1.0f, 1u)), (std::vector<std::string>{"Near", "Zone"}));
    // The last argument leaves triggers out, which removes Zone from the answer.
    EXPECT_EQ(names(physics.OverlapSphere({}, 1.0f, PhysicsWorld::kAllLayers, false)),
              (std::vector<std::string>{"Near", "OtherLayer"}));
    near->transform.SetLocalPosition({3, 0, 0});
    zone->SetActive(false);
    EXPECT_EQ(names(physics.OverlapSphere({}, 1.0f)), (std::vector<std::string>{"OtherLayer"}))
        << "queries see where objects are now";
}

// Contacts kept between steps are those a fresh look at every pair finds, step after step,
// while colliders move (themselves or through a parent), change size, turn triggers on and off,
// change layers, are disabled, hidden, destroyed and replaced (their slots reused).
TEST(PhysicsWorldTest, KeptContactsMatchAFreshLookAtEveryPair) {
    Scene scene;
    scene.Data<SceneInfo>().ignoredLayerPairs.insert({1, 2});
    // A layer may also be set to ignore itself, so both forms of the rule are covered.
    scene.Data<SceneInfo>().ignoredLayerPairs.insert({3, 3});
    // A fixed seed repeats the same run, so a failure reported for some frame can be reproduced.
    Random random(29);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.Value(); };
    // Spread over 12 by 12 units but just 1 unit in height, which keeps 70 objects crowded enough
    // to overlap often.
    auto somewhere = [&] { return Vec3{uniform(-6, 6), uniform(-0.5f, 0.5f), uniform(-6, 6)}; };
    std::vector<GameObject*> parents;
    for (int i = 0; i < 4; ++i) {
        parents.push_back(scene.CreateObject("Parent" + std::to_string(i)));
        parents.back()->transform.SetLocalPosition(somewhere());
    }
    int made = 0;
    std::vector<GameObject*> objects;
    auto make = [&] {
        // The upper bound of Range is left out, as the index into four parents shows. About one
        // object in three gets a parent and so can move without being touched itself.
        GameObject* parent = random.Range(0, 3) == 0 ? parents[random.Range(0, 4)] : nullptr;
        // Appended, not "literal" + string: g++ 12 at -O3 warns wrongly on that (-Wrestrict).
        GameObject* o = scene.CreateObject(std::string("C").append(std::to_string(made++)), parent);
        // Under a parent the offset shrinks to at most 1.8 units in x and z, so the children stay
        // near it and travel as a group.
        o->transform.SetLocalPosition(somewhere() * (parent ? 0.3f : 1.0f));
        o->layer = random.Range(0, 4);
        Collider* c = nullptr;
        switch (random.Range(0, 3)) {
            case 0: {
                auto* b = o->AddComponent<BoxCollider>();
                b->size = {uniform(0.2f, 3), uniform(0.2f, 2), uniform(0.2f, 3)};
                c = b;
                break;
            }
            case 1: c = o->AddComponent<SphereCollider>(); break;
            default: c = o->AddComponent<CapsuleCollider>(); break;
        }
        c->isTrigger = random.Range(0, 2) == 0;
        if (random.Range(0, 6) == 0) o->AddComponent<SphereCollider>()->isTrigger = true;  // two on one object
        objects.push_back(o);
    };
    for (int i = 0; i < 70; ++i) make();
    PhysicsWorld& physics = scene.System<PhysicsWorld>();
    // Matches the length passed to Step below, so a frame holds one physics step and the
    // comparison follows directly after it.
    scene.time.fixedDeltaTime = 0.02f;
    for (int frame = 0; frame < 60; ++frame) {
        for (size_t k = 0; k < objects.size(); ++k) {
            GameObject* o = objects[k];
            // The first collider on the object. A second one is changed only through what they
            // share: placement, layer and activity.
            auto* c = o->GetComponent<Collider>();
            // Eight of the twenty values change something; the rest leave the object alone, so in
            // a frame many contacts have to be carried over untouched.
            switch (random.Range(0, 20)) {
                case 0: o->transform.SetPosition(o->transform.Position() + Vec3{uniform(-0.3f, 0.3f), 0, uniform(-0.3f, 0.3f)}); break;
                case 1: o->transform.SetPosition(somewhere()); break;
                case 2: c->enabled = !c->enabled; break;
                case 3: o->SetActive(!o->ActiveSelf()); break;
                case 4: c->isTrigger = !c->isTrigger; break;
                case 5: o->layer = random.Range(0, 4); break;
                case 6:
                    if (auto* b = dynamic_cast<BoxCollider*>(c)) b->size = b->size * 1.5f;
                    break;
                case 7:
                    // Takes effect at once, so the slot is free when make() registers the
                    // replacement. Neither o nor c may be used after this.
                    scene.DestroyImmediate(o);
                    objects.erase(objects.begin() + static_cast<long>(k));
                    make();
                    // The next object has slid into index k and still needs its turn. At k = 0 the
                    // unsigned value wraps round, and the loop's ++k brings it back to 0.
                    --k;
                    break;
                default: break;
            }
        }
        // Moves the children of one parent without any change to the children themselves, which
        // the world must notice too.
        if (frame % 5 == 0) parents[random.Range(0, 4)]->transform.SetLocalPosition(somewhere());
        scene.Step(0.02f);

        std::vector<Collider*> all;
        for (GameObject* o : objects)
            for (auto& comp : o->Components())
                if (auto* c = dynamic_cast<Collider*>(comp.get())) all.push_back(c);
        size_t expected = 0;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                Collider* a = all[i];
                Collider* b = all[j];
                // Spells out the contact rule in full for each pair. It uses Shape, computed
                // afresh, rather than the kept shape, so an outdated cache in the world would show
                // up as a difference.
                const bool contact = physics.TakesPart(*a) && physics.TakesPart(*b) &&
                                     &a->gameObject() != &b->gameObject() && (a->isTrigger || b->isTrigger) &&
                                     physics.LayersMeet(a->gameObject().layer, b->gameObject().layer) &&
                                     Overlap(a->Shape(), b->Shape());
                expected += contact;
                EXPECT_EQ(physics.InContact(*a, *b), contact)
                    << "frame " << frame << ": " << a->gameObject().name << " and " << b->gameObject().name;
            }
        // The pairs above cover colliders that still exist. The total also catches a contact left
        // behind by one that was destroyed.
        EXPECT_EQ(physics.ContactCount(), expected) << "frame " << frame;
        if (frame == 0) {
            // Guards against a layout so sparse that both sides agree on having almost no
            // contacts.
            EXPECT_GT(expected, 5u) << "the case tests little";
        }
    }
}

// A class that handles stays gets them although the class it derives from, handling none, had
// its empty stay called on another object first.
class EntersOnly : public Component {
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};
class EntersAndStays : public EntersOnly {
public:
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};

TEST(PhysicsWorldTest, StaysReachEveryClassThatHandlesThem) {
    World w;
    GameObject* zone = w.Zone("Zone", {0, 0, 0}, {4, 4, 4});
    // First is registered ahead of Second, so the class without a stay handler is called first.
    // The two solid balls make no contact with each other.
    GameObject* first = w.Ball("First", {0.5f, 0, 0});
    GameObject* second = w.Ball("Second", {-0.5f, 0, 0});
    auto* plain = first->AddComponent<EntersOnly>();
    auto* both = second->AddComponent<EntersAndStays>();
    w.UntilNextStep();
    w.UntilNextStep();
    w.UntilNextStep();
    EXPECT_EQ(plain->enters, 1);
    EXPECT_EQ(both->enters, 1);
    // Of the three steps the first brings the Enter and the other two a Stay each.
    EXPECT_EQ(both->stays, 2);
    EXPECT_EQ(w.log.For("Zone", "Second").size(), 3u) << "the zone's own recorder hears every call";
    (void)zone;
}

// What an object's components handle is kept between steps, and follows its list: a handler
// added while the contact lasts hears the stays from then on, as does one added beside a
// component that handles enters only; one removed hears nothing more.
TEST(PhysicsWorldTest, HandlersAddedDuringAContactHearItsStays) {
    struct Case {
        const char* name;
        bool enterHandlerFirst;  // the object starts with a component that handles enters only
    };
    for (const Case& c : {Case{"no handler at first", false}, Case{"an enter handler at first", true}}) {
        World w;
        w.Zone("Zone", {0, 0, 0}, {4, 4, 4});
        GameObject* bare = w.scene.CreateObject("Bare");
        bare->AddComponent<SphereCollider>()->radius = 0.5f;
        // Null in the case without a handler, hence the check before its count is read below.
        EntersOnly* first = c.enterHandlerFirst ? bare->AddComponent<EntersOnly>() : nullptr;
        for (int i = 0; i < 3; ++i) w.UntilNextStep();
        auto* late = bare->AddComponent<Recorder>(w.log, "Late");
        // Three more steps must give exactly three stays, so the new recorder has to be picked up
        // by the very next step.
        for (int i = 0; i < 3; ++i) w.UntilNextStep();
        const auto heard = w.log.For("Late", "Zone");
        ASSERT_EQ(heard.size(), 3u) << c.name;
        for (const Entry& e : heard) EXPECT_EQ(e.kind, 'S') << c.name << ": the contact began before it came";
        if (first) {
            EXPECT_EQ(first->enters, 1) << c.name;
        }
        // The component is gone after this call, but its entries remain in the log, so an
        // unchanged count of 3 shows it was not called again.
        bare->RemoveComponentNow(late);
        for (int i = 0; i < 2; ++i) w.UntilNextStep();
        EXPECT_EQ(w.log.For("Late", "Zone").size(), 3u) << c.name << ": nothing after it went";
        // The contact belongs to the colliders. It lasts even where no component of the object is
        // left to hear of it.
        EXPECT_EQ(w.Physics().ContactCount(), 1u) << c.name;
    }
}
}  // namespace
}  // namespace eng

namespace eng {
namespace {

// A kept shape follows every change of what it is made of: the collider's own fields and the
// placement of its object and of each parent, a new parent included.
TEST(ColliderShapeTest, KeptShapeFollowsEveryChangeOfItsInputs) {
    Scene scene;
    GameObject* top = scene.CreateObject("Top");
    GameObject* mid = scene.CreateObject("Mid");
    GameObject* other = scene.CreateObject("Other");
    GameObject* item = scene.CreateObject("Item");
    mid->SetParent(top, false);
    item->SetParent(mid, false);
    other->transform.SetLocalPosition({5, 0, 0});
    auto* box = item->AddComponent<BoxCollider>();
    auto* ball = item->AddComponent<SphereCollider>();
    auto* capsule = item->AddComponent<CapsuleCollider>();
    struct Change {
        const char* name;
        std::function<void()> apply;
        const char* touches = "all";  // "all", "none" or the one collider it is made of
    };
    // The changes add up in this order. Once the item has its new parent, Top and Mid no longer
    // affect it, so the last case moves Other instead.
    const std::vector<Change> changes = {
        {"nothing", [] {}, "none"},
        {"the top moves", [&] { top->transform.SetLocalPosition({1, 2, 3}); }},
        {"the middle turns", [&] { mid->transform.SetLocalRotation(Quat::Euler(0, 30, 0)); }},
        {"the middle grows", [&] { mid->transform.SetLocalScale({2, 1, 3}); }},
        {"the item moves", [&] { item->transform.SetLocalPosition({0, 1, 0}); }},
        {"the box's size", [&] { box->size = {3, 1, 1}; }, "box"},
        {"the box's centre", [&] { box->center = {0, 0, 2}; }, "box"},
        {"the ball's radius", [&] { ball->radius = 2; }, "ball"},
        {"the capsule's radius", [&] { capsule->radius = 0.25f; }, "capsule"},
        {"the capsule's height", [&] { capsule->height = 3; }, "capsule"},
        {"the capsule's centre", [&] { capsule->center = {1, 0, 0}; }, "capsule"},
        {"the middle turns again", [&] { mid->transform.SetLocalRotation(Quat::Euler(0, 120, 0)); }},
        {"a new parent", [&] { item->SetParent(other, false); }},
        {"the new parent moves", [&] { other->transform.SetLocalPosition({-4, 0, 0}); }},
    };
    // Compares exactly, without a tolerance: a kept shape must equal the one computed afresh, not
    // just come close to it.
    auto same = [](const WorldShape& a, const WorldShape& b) {
        Aabb x = a.Bounds(), y = b.Bounds();
        return x.min == y.min && x.max == y.max && a.radius == b.radius && a.halfSegment == b.halfSegment;
    };
    struct Kept {
        const char* name;
        const Collider* collider;
        uint32_t serial = 0;
    };
    std::vector<Kept> kept = {{"box", box}, {"ball", ball}, {"capsule", capsule}};
    for (const Change& c : changes) {
        // The comma makes CachedShape run first and bring the shape up to date; the serial read
        // after it then stands for the state just before the change.
        for (Kept& k : kept) k.serial = (k.collider->CachedShape(), k.collider->ShapeSerial());
        c.apply();
        for (const Kept& k : kept) {
            // Made a string so that the comparisons below look at the text; two plain char
            // pointers would be compared by address.
            const std::string t = c.touches;
            const bool touched = t == "all" || t == k.name;
            // Asked before CachedShape is called again, since that call would take in the change.
            // A change to the box alone must leave the ball's and the capsule's shapes valid.
            EXPECT_EQ(k.collider->ShapeKept(k.serial), !touched) << c.name << ": " << k.name;
        }
        EXPECT_TRUE(same(box->CachedShape(), box->Shape())) << c.name;
        EXPECT_TRUE(same(ball->CachedShape(), ball->Shape())) << c.name;
        EXPECT_TRUE(same(capsule->CachedShape(), capsule->Shape())) << c.name;
        // By now the shape has been refreshed, so this asks for the kept copy itself.
        EXPECT_TRUE(same(box->CachedShape(), box->Shape())) << c.name << ", asked again";
        // The serial may move only when the shape is made anew; a repeated request with unchanged
        // inputs must leave it as it is.
        const uint32_t serial = capsule->ShapeSerial();
        capsule->CachedShape();
        EXPECT_EQ(capsule->ShapeSerial(), serial) << c.name << ": nothing changed since";
    }
}

}  // namespace
}  // namespace eng
