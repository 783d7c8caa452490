#include "engine/physics/CharacterController.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneInfo.h"

namespace eng {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGravity = 20.0f;

/// Walks like the player does: steered only on the ground, gravity every frame.
class Walker : public Component {
public:
    Vec3 direction;  // unit or zero, horizontal
    float speed = 4;
    Vec3 velocity;
    bool groundedSeen = false;

    void Update() override {
        auto* cc = GetComponent<CharacterController>();
        if (cc->IsGrounded()) velocity = direction * speed;
        velocity.y -= kGravity * scene().time.deltaTime;
        cc->Move(velocity * scene().time.deltaTime);
        groundedSeen = groundedSeen || cc->IsGrounded();
    }
};

/// Counts the contacts of character movers only.
class ContactCounter : public Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider& other) override { enters += dynamic_cast<CharacterController*>(&other) != nullptr; }
    void OnTriggerExit(Collider& other) override { exits += dynamic_cast<CharacterController*>(&other) != nullptr; }
};

struct Stage {
    Scene scene;

    GameObject* Box(const std::string& name, Vec3 center, Vec3 size, float yaw = 0) {
        GameObject* o = scene.CreateObject(name);
        o->transform.SetLocalPosition(center);
        o->transform.SetLocalRotation(Quat::Euler(0, yaw, 0));
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    /// A floor whose top is at y = 0, spanning x and z in [-half, half].
    GameObject* Floor(float half = 10) { return Box("Floor", {0, -0.5f, 0}, {2 * half, 1, 2 * half}); }
    /// A character of radius 0.5 and height 2 standing with its feet at `feet`.
    CharacterController* Character(Vec3 feet, Vec3 direction = {}, float speed = 4) {
        GameObject* o = scene.CreateObject("Player");
        o->transform.SetLocalPosition(feet + Vec3{0, 1, 0});
        auto* cc = o->AddComponent<CharacterController>();
        auto* w = o->AddComponent<Walker>();
        w->direction = direction;
        w->speed = speed;
        return cc;
    }
    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) scene.Step(kFrame);
    }
};

Vec3 Feet(const CharacterController* cc) { return cc->transform().Position() - Vec3{0, 1, 0}; }

TEST(CharacterControllerTest, LandsAndStandsOnAFloorBox) {
    Stage s;
    s.Floor();
    CharacterController* cc = s.Character({0, 0.5f, 0});
    s.scene.Step(kFrame);
    EXPECT_FALSE(cc->IsGrounded()) << "still in the air after one frame";
    s.Seconds(1);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(Feet(cc).y, 0, 0.01f);
    // Standing still, gravity keeps pushing down by a frame's worth and the floor holds it.
    for (int i = 0; i < 30; ++i) {
        s.scene.Step(kFrame);
        ASSERT_TRUE(cc->IsGrounded()) << "frame " << i;
    }
    EXPECT_NEAR(Feet(cc).y, 0, 0.01f);
    EXPECT_NEAR(cc->Velocity().y, 0, 0.05f);
}

TEST(CharacterControllerTest, WalksOnTheFloorAndFallsOffItsEdge) {
    Stage s;
    s.Floor(5);  // x in [-5, 5]
    CharacterController* cc = s.Character({0, 0, 0}, {1, 0, 0}, 4);
    s.Seconds(0.5f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(cc->Velocity().x, 4, 0.01f) << "walking at speed";
    EXPECT_NEAR(Feet(cc).y, 0, 0.01f);
    s.Seconds(2);  // past x = 5 + radius by now
    EXPECT_GT(Feet(cc).x, 5.5f);
    EXPECT_FALSE(cc->IsGrounded());
    EXPECT_LT(Feet(cc).y, -0.5f) << "falling";
    EXPECT_GT(cc->Velocity().x, 3.9f) << "keeps its walking speed in the air";
}

struct WallCase {
    const char* name;
    float yaw;  // the wall's turn about y, degrees
};

TEST(CharacterControllerTest, SlidesAlongWalls) {
    for (const WallCase c : {WallCase{"upright wall", 0}, WallCase{"wall turned 30 degrees", 30}}) {
        Stage s;
        s.Floor(20);
        const Quat turn = Quat::Euler(0, c.yaw, 0);
        const Vec3 normal = turn * Vec3{-1, 0, 0};  // the face toward the character
        const Vec3 along = turn * Vec3{0, 0, 1};
        // A wall 0.4 thick whose face is 2 units from the origin.
        s.Box("Wall", normal * -2.2f + Vec3{0, 1.5f, 0}, {0.4f, 3, 40}, c.yaw);
        Vec3 diagonal = Normalized(normal * -1.0f + along);
        CharacterController* cc = s.Character({0, 0, 0}, diagonal, 4);
        s.Seconds(2);

        Vec3 feet = Feet(cc);
        float toFace = 2.0f - Dot(feet, normal * -1.0f);
        EXPECT_NEAR(toFace, 0.5f, 0.01f) << c.name << ": stopped by the wall at its radius";
        // Walking from the second frame on (the first one lands), at 45 degrees to the wall: the
        // part along the wall is kept all the way, before and after reaching it.
        EXPECT_NEAR(Dot(feet, along), (2 - kFrame) * 4 * std::sqrt(0.5f), 0.01f) << c.name;
        EXPECT_TRUE(cc->IsGrounded()) << c.name;
        EXPECT_NEAR(feet.y, 0, 0.01f) << c.name;
    }
}

struct StepCase {
    float height;
    bool climbs;
};

TEST(CharacterControllerTest, ClimbsStepsUpToStepOffset) {
    for (const StepCase c : {StepCase{0.1f, true}, StepCase{0.2f, true}, StepCase{0.29f, true},
                             StepCase{0.35f, false}, StepCase{0.45f, false}, StepCase{1.0f, false}}) {
        SCOPED_TRACE(c.height);
        Stage s;
        s.Floor(20);
        // The step's edge at x = 2, its top at the given height.
        s.Box("Step", {6, c.height * 0.5f, 0}, {8, c.height, 20});
        CharacterController* cc = s.Character({0, 0, 0}, {1, 0, 0}, 3);
        ASSERT_FLOAT_EQ(cc->stepOffset, 0.3f);
        s.Seconds(2);
        Vec3 feet = Feet(cc);
        if (c.climbs) {
            EXPECT_GT(feet.x, 4.0f) << "walked on over the step";
            EXPECT_NEAR(feet.y, c.height, 0.01f);
            EXPECT_TRUE(cc->IsGrounded());
        } else {
            // Held where the capsule meets the step's top edge (or its face, for a tall one).
            EXPECT_GT(feet.x, 1.49f);
            EXPECT_LT(feet.x, 1.53f);
            EXPECT_NEAR(feet.y, 0, 0.01f);
            EXPECT_TRUE(cc->IsGrounded());
        }
    }
}

TEST(CharacterControllerTest, LongMovesDoNotPassThroughThinWalls) {
    Stage s;
    s.Floor(20);
    s.Box("Thin", {2, 1.5f, 0}, {0.02f, 3, 10});  // face at x = 1.99
    CharacterController* cc = s.Character({0, 0, 0});
    s.Seconds(0.5f);
    ASSERT_TRUE(cc->IsGrounded());
    cc->Move({5, 0, 0});
    EXPECT_NEAR(Feet(cc).x, 1.49f, 0.01f) << "one long move";

    Stage fast;
    fast.Floor(20);
    fast.Box("Thin", {2, 1.5f, 0}, {0.02f, 3, 10});
    CharacterController* runner = fast.Character({0, 0, 0}, {1, 0, 0}, 60);  // a unit per frame
    fast.Seconds(1);
    EXPECT_NEAR(Feet(runner).x, 1.49f, 0.01f) << "a unit a frame";
}

TEST(CharacterControllerTest, TriggersIgnoredLayersAndOwnPartsDoNotBlock) {
    Stage s;
    SceneInfo& info = s.scene.Data<SceneInfo>();
    info.layers = {"Default", "Player", "Decor"};
    info.ignoredLayerPairs.insert({1, 2});
    s.Floor(20);
    GameObject* zone = s.Box("Zone", {2, 1.1f, 0}, {1, 2, 2});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* counter = zone->AddComponent<ContactCounter>();
    s.Box("Decor", {4, 1, 0}, {1, 2, 2})->layer = 2;
    CharacterController* cc = s.Character({0, 0, 0}, {1, 0, 0}, 4);
    cc->gameObject().layer = 1;
    // Something the character carries, reaching ahead of it.
    GameObject* tray = s.scene.CreateObject("Tray", &cc->gameObject());
    tray->transform.SetLocalPosition({0.6f, 0, 0});
    tray->AddComponent<BoxCollider>()->size = {0.5f, 0.1f, 0.5f};

    s.Seconds(2);
    EXPECT_NEAR(Feet(cc).x, 8, 0.1f) << "walked through all three";
    EXPECT_EQ(counter->enters, 1) << "the zone saw the character";
    EXPECT_EQ(counter->exits, 1);

    // The same box on a layer that meets the player's blocks it.
    Stage t;
    t.Floor(20);
    t.Box("Crate", {4, 1, 0}, {1, 2, 2});
    CharacterController* other = t.Character({0, 0, 0}, {1, 0, 0}, 4);
    t.Seconds(2);
    EXPECT_NEAR(Feet(other).x, 3.0f, 0.01f);
}

TEST(CharacterControllerTest, DisabledControllerDoesNotMove) {
    Stage s;
    s.Floor();
    CharacterController* cc = s.Character({0, 0, 0});
    cc->enabled = false;
    cc->Move({1, 0, 0});
    EXPECT_NEAR(Feet(cc).x, 0, 1e-6f);
    cc->enabled = true;
    cc->Move({1, 0, 0});
    EXPECT_NEAR(Feet(cc).x, 1, 1e-4f);
}

// Walking along a table's side (its box 1.4 square) and clipping its corner with part of the
// capsule, at shallow angles, on a table set square and one turned: sliding round corners, the
// walk keeps its pace all the way and passes the table as soon as walking free would, give or
// take a few frames. The default, the flat-wall rule, keeps only the motion along the contact
// and all but stops at the deeper clips.
TEST(CharacterControllerTest, SlidesRoundATableCornerAtAShallowAngleWithoutSnagging) {
    const float speed = 5;
    for (bool round : {true, false}) {
        for (float yaw : {0.0f, 30.0f}) {
            float slowest = speed;
            for (float angle : {-10.0f, -5.0f, 0.0f, 5.0f, 10.0f}) {
                for (float clip : {0.15f, 0.25f, 0.35f}) {  // how much of the capsule's width meets the table
                    SCOPED_TRACE(testing::Message() << "round " << round << ", table turned " << yaw << ", angle "
                                                    << angle << ", clip " << clip);
                    Stage s;
                    s.Floor(20);
                    const Quat turn = Quat::Euler(0, yaw, 0);
                    s.Box("Table", {0, 0.45f, 0}, {1.4f, 0.9f, 1.4f}, yaw);
                    const float a = angle / 57.29578f;
                    // Along the table's local +x, beside its side at local z = -0.7.
                    CharacterController* cc =
                        s.Character(turn * Vec3{-1.45f, 0, -0.7f - 0.5f + clip}, turn * Vec3{std::cos(a), 0, std::sin(a)}, speed);
                    cc->slideRoundCorners = round;
                    float slowestHere = speed;
                    int frames = 0;
                    for (; frames < 60 && Dot(Feet(cc), turn * Vec3{1, 0, 0}) < 1.5f; ++frames) {
                        s.scene.Step(kFrame);
                        if (frames > 0) slowestHere = std::min(slowestHere, std::hypot(cc->Velocity().x, cc->Velocity().z));
                    }
                    slowest = std::min(slowest, slowestHere);
                    if (!round) continue;
                    EXPECT_GT(slowestHere, 0.8f * speed);
                    // Free: (1.5 + 1.45) / cos(angle) at speed, after the landing frame.
                    EXPECT_LE(frames, std::ceil(2.95f / std::cos(a) / (speed * kFrame)) + 4);
                }
            }
            if (!round) {
                EXPECT_LT(slowest, 0.3f * speed) << "table turned " << yaw;
            }
        }
    }
}

}  // namespace
}  // namespace eng

