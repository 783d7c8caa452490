/*
 * Checks render components through a live scene: sprite and mesh bounds against boxes worked out
 * by hand, animator flags and world text loaded from JSON, and particle bursts driven by stepping
 * the scene. The fixture gives every test a fresh scene after registering the component types. The
 * animator, text and particle tests also compare the state dump with what the setters or plays
 * left behind, so a value has to survive the way from component to JSON.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"

namespace eng {
namespace {

class RenderComponentsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderComponents(); }
    Scene scene;
};

// The tolerance absorbs the rounding that rotations bring in, since a sine or cosine of 90 degrees
// is not exact in floats. EXPECT rather than ASSERT lets one run report all three axes.
void ExpectBox(const BoundingBox& box, Vec3 center, Vec3 extents) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.center[k], center[k], 1e-4f) << "centre " << k;
        EXPECT_NEAR(box.extents[k], extents[k], 1e-4f) << "extents " << k;
    }
}

TEST_F(RenderComponentsTest, SpriteBoundsFollowTheTransform) {
    struct Case {
        const char* name;
        Vec3 position, euler, scale;
        Vec2 size;
        Vec3 center, extents;
    };
    const float d = std::sqrt(0.5f);  // half-diagonal share of a unit square turned 45 degrees
    // Extents are half sizes after scaling and turning, with no depth because a sprite is flat. In
    // the last row a width of 1 scaled by 3 gives a half of 1.5, which the yaw moves from x to z,
    // while the height of 2 stays on y as 1.
    const Case cases[] = {
        {"plain", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 1}, {0, 0, 0}, {1, 0.5f, 0}},
        {"moved and scaled", {3, 2, 1}, {0, 0, 0}, {2, 3, 1}, {1, 1}, {3, 2, 1}, {1, 1.5f, 0}},
        {"rolled 90", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {2, 1}, {0, 0, 0}, {0.5f, 1, 0}},
        {"rolled 45", {0, 0, 0}, {0, 0, 45}, {1, 1, 1}, {1, 1}, {0, 0, 0}, {d, d, 0}},
        // Laid flat on the floor: local y turns into world z.
        {"flat", {1, 0, 1}, {90, 0, 0}, {1, 1, 1}, {2, 4}, {1, 0, 1}, {1, 0, 2}},
        {"yawed 90, stretched", {0, 1, 0}, {0, 90, 0}, {3, 1, 1}, {1, 2}, {0, 1, 0}, {0, 1, 1.5f}},
    };
    GameObject* o = scene.CreateObject("Bubble");
    SpriteRenderer* s = o->AddComponent<SpriteRenderer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One object serves all the cases, so each round must write position, rotation, scale and
        // size or the previous case would leak in.
        o->transform.SetLocalPosition(c.position);
        o->transform.SetLocalRotation(Quat::Euler(c.euler));
        o->transform.SetLocalScale(c.scale);
        s->size = c.size;
        ExpectBox(s->Bounds(), c.center, c.extents);
    }
    // Under a scaled parent the world scale counts.
    GameObject* parent = scene.CreateObject("Customer");
    parent->transform.SetLocalPosition({10, 0, 0});
    parent->transform.SetLocalScale({2, 2, 2});
    o->SetParent(parent, false);
    // The whole local transform is written after the parenting, so the expected box does not
    // depend on what the reparenting keeps. Local y 1 under scale 2 gives world y 2, and the half
    // size 0.5 becomes 1.
    o->transform.SetLocalPosition({0, 1, 0});
    o->transform.SetLocalRotation({});
    o->transform.SetLocalScale({1, 1, 1});
    s->size = {1, 1};
    ExpectBox(s->Bounds(), {10, 2, 0}, {1, 1, 0});

    // No mesh is assigned, so this also pins the filter's default, a unit cube. Yawed 45 degrees
    // its half width is 0.5 cos 45 + 0.5 sin 45 = 0.707, which is d.
    MeshRenderer* r = scene.CreateObject("Box")->AddComponent<MeshRenderer>();
    r->gameObject().AddComponent<MeshFilter>();
    r->transform().SetLocalPosition({0, 1, 0});
    r->transform().SetLocalRotation(Quat::Euler(0, 45, 0));
    ExpectBox(r->Bounds(), {0, 1, 0}, {d, 0.5f, d});
}

TEST_F(RenderComponentsTest, AnimatorFlagsLoadSetAndDump) {
    LoadSceneJson(scene, Json::parse(R"({"objects": [{"name": "Waiter", "components": [
        {"type": "Animator", "parameters": {"Walk": false, "Carry": true}, "defaultState": "Idle"}]}]})"), "a.json");
    Animator* a = scene.FindFirst<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->GetBool("Walk"));
    EXPECT_TRUE(a->GetBool("Carry"));
    // An unknown flag reads as false instead of failing; HasParameter is what tells it apart from
    // one declared false.
    EXPECT_FALSE(a->GetBool("Dance"));
    EXPECT_FALSE(a->HasParameter("Dance"));
    a->SetBool("Walk", true);
    a->SetBool("Carry", false);
    // Setting an undeclared flag adds it, and the dump below must list it.
    a->SetBool("Cheer", true);
    EXPECT_TRUE(a->GetBool("Walk"));
    EXPECT_FALSE(a->GetBool("Carry"));
    Json dumped = DumpSceneState(scene)["objects"][0]["components"]["Animator"];
    EXPECT_EQ(dumped["parameters"], Json::parse(R"({"Walk": true, "Carry": false, "Cheer": true})"));
    EXPECT_EQ(dumped["defaultState"], "Idle");

    // A number is not converted to a flag: the 1 makes the load throw.
    Scene bad;
    EXPECT_THROW(LoadSceneJson(bad, Json::parse(R"({"objects": [{"components": [
        {"type": "Animator", "parameters": {"Walk": 1}}]}]})"), "a.json"), std::exception);
}

TEST_F(RenderComponentsTest, WorldTextSetsAndDumpsItsText) {
    LoadSceneJson(scene, Json::parse(R"({"objects": [{"name": "Price", "components": [
        {"type": "WorldText", "text": "$ 50", "fontSize": 0.8, "color": "#FFD700", "alignment": "Left"}]}]})"), "t.json");
    WorldText* t = scene.FindFirst<WorldText>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text(), "$ 50");
    EXPECT_EQ(t->alignment, TextAlignment::Left);
    t->SetText("$ 25");
    EXPECT_EQ(t->Text(), "$ 25");
    Json dumped = DumpSceneState(scene)["objects"][0]["components"]["WorldText"];
    EXPECT_EQ(dumped["text"], "$ 25");
    EXPECT_EQ(dumped["alignment"], "Left");
    // The green byte D7 is 215, dumped as a fraction of 255.
    EXPECT_NEAR(dumped["color"][1].get<float>(), 215 / 255.0f, 1e-6f);
}

TEST_F(RenderComponentsTest, ParticleBurstLastsItsDurationAndCountsPlays) {
    ParticleEffect* p = scene.CreateObject("Confetti")->AddComponent<ParticleEffect>();
    p->duration = 0.5f;
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(p->PlayCount(), 0);
    p->Play();
    EXPECT_TRUE(p->IsPlaying());
    for (int i = 0; i < 10; ++i) scene.Step(0.04f);  // 0.4 s
    EXPECT_TRUE(p->IsPlaying());
    // Thirteen steps of 0.04 s make 0.52 s, just past the duration of 0.5 s.
    for (int i = 0; i < 3; ++i) scene.Step(0.04f);
    EXPECT_FALSE(p->IsPlaying());
    p->Play();
    p->gameObject().SetActive(false);  // hiding does not freeze the clock
    for (int i = 0; i < 13; ++i) scene.Step(0.04f);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(p->PlayCount(), 2);
    // Stopping cuts the burst short but does not take back the play, so the count goes from 2 to
    // 3.
    p->Play();
    p->Stop();
    EXPECT_FALSE(p->IsPlaying());
    Json dumped = DumpSceneState(scene)["objects"][0]["components"]["ParticleEffect"];
    EXPECT_EQ(dumped["playCount"], 3);
    EXPECT_EQ(dumped["playing"], false);
}

}  // namespace
}  // namespace eng
