#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

using namespace eng;

namespace {

TEST(MathTest, EulerRoundTrip) {
    struct Case { Vec3 e; } cases[] = {{{0, 90, 0}}, {{0, 270, 0}}, {{30, 45, 10}}, {{0, 0, 0}}, {{350, 180, 5}}};
    for (auto& c : cases) {
        Quat q = Quat::Euler(c.e);
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_LT(Angle(q, back), 0.05f) << c.e.x << " " << c.e.y << " " << c.e.z;
    }
    EXPECT_NEAR(Quat::Euler(0, 270, 0).EulerAngles().y, 270, 1e-3);
}

// Euler is the three turns about the axes, z first, bit for bit (saved rotations and state dumps
// depend on it), whichever angles are zero, negative zero or whole turns.
TEST(MathTest, EulerIsItsThreeTurnsBitForBit) {
    const Vec3 cases[] = {{0, 0, 0},      {0, 90, 0},     {0, -0.0f, 0}, {-0.0f, 0, -0.0f}, {0, 137.5f, 0},
                          {30, 0, 0},     {0, 0, 45},     {30, 45, 10},  {-20, 200, 0},     {0, 360, 720},
                          {1e-30f, 0, 0}, {0, -179.9f, 0}};
    auto bits = [](Quat q) {
        uint32_t b[4];
        std::memcpy(b, &q, sizeof b);
        return std::vector<uint32_t>(b, b + 4);
    };
    for (const Vec3& e : cases) {
        const Quat turns = Quat::AngleAxis(e.y, {0, 1, 0}) * Quat::AngleAxis(e.x, {1, 0, 0}) * Quat::AngleAxis(e.z, {0, 0, 1});
        EXPECT_EQ(bits(Quat::Euler(e)), bits(turns)) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(MathTest, YawTurnsForwardTowardX) {
    Vec3 f = Quat::Euler(0, 90, 0) * Vec3{0, 0, 1};
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    Quat look = Quat::LookRotation({1, 0, 0});
    EXPECT_LT(Angle(look, Quat::Euler(0, 90, 0)), 0.01f);
}

TEST(MathTest, SlerpTakesTheShorterArc) {
    Quat a = Quat::Euler(0, 350, 0), b = Quat::Euler(0, 10, 0);
    Quat mid = Quat::Slerp(a, b, 0.5f);
    EXPECT_LT(Angle(mid, Quat::Identity()), 0.01f);
}

}  // namespace

namespace {

struct Placement {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// World placement composed from the top level down, from the local values alone.
Placement Fresh(const GameObject& o) {
    std::vector<const GameObject*> chain;
    for (const GameObject* p = &o; p; p = p->Parent()) chain.push_back(p);
    const Transform& top = chain.back()->transform;
    Placement w{top.LocalPosition(), top.LocalRotation(), top.LocalScale()};
    for (size_t i = chain.size() - 1; i-- > 0;) {
        const Transform& t = chain[i]->transform;
        w = {w.position + w.rotation * Scale(w.scale, t.LocalPosition()), (w.rotation * t.LocalRotation()).Normalized(),
             Scale(w.scale, t.LocalScale())};
    }
    return w;
}

bool SameBits(const Placement& a, const Placement& b) {
    return std::memcmp(&a.position, &b.position, sizeof(Vec3)) == 0 &&
           std::memcmp(&a.rotation, &b.rotation, sizeof(Quat)) == 0 && std::memcmp(&a.scale, &b.scale, sizeof(Vec3)) == 0;
}

// The kept world values are those of a fresh composition, bit for bit, after every kind of
// change above or at an object, whichever object is asked first.
TEST(TransformTest, KeptWorldValuesFollowEveryChangeAboveThem) {
    Scene scene;
    GameObject* root = scene.CreateObject("Root");
    GameObject* a = scene.CreateObject("A", root);
    GameObject* b = scene.CreateObject("B", a);
    GameObject* c = scene.CreateObject("C", b);
    GameObject* side = scene.CreateObject("Side", root);
    GameObject* other = scene.CreateObject("Other");
    const std::vector<GameObject*> all = {root, a, b, c, side, other};
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"the root moves", [&] { root->transform.SetLocalPosition({1, 2, 3}); }},
        {"the root turns", [&] { root->transform.SetLocalRotation(Quat::Euler(10, 70, 5)); }},
        {"the root grows", [&] { root->transform.SetLocalScale({2, 0.5f, 3}); }},
        {"a middle one moves", [&] { a->transform.SetLocalPosition({0.3f, -1, 4}); }},
        {"a middle one turns", [&] { b->transform.SetLocalEulerAngles({0, 33, 0}); }},
        {"a middle one grows", [&] { b->transform.SetLocalScale({1.5f, 1.5f, 0.25f}); }},
        {"the leaf is placed in the world", [&] { c->transform.SetPosition({-2, 5, 7}); }},
        {"the leaf is turned in the world", [&] { c->transform.SetRotation(Quat::Euler(0, 200, 30)); }},
        {"the leaf looks along a direction", [&] { c->transform.LookRotation({1, 0, 1}); }},
        {"a middle one moves under another parent, keeping its place", [&] { b->SetParent(side, true); }},
        {"the new parent moves", [&] { side->transform.SetLocalPosition({-3, 0, 1}); }},
        {"a middle one moves to the top level, keeping its local values", [&] { b->SetParent(nullptr, false); }},
        {"and back under another, keeping its local values", [&] { b->SetParent(other, false); }},
        {"the other top-level object turns", [&] { other->transform.SetLocalRotation(Quat::Euler(45, 0, 0)); }},
    };
    for (const Change& change : changes) {
        // Ask every object before the change, so every one has something kept.
        for (GameObject* o : all) o->transform.Position();
        change.apply();
        // The leaf first: a refresh from below must bring the whole stale chain up to date.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            GameObject* o = *it;
            Placement kept{o->transform.Position(), o->transform.Rotation(), o->transform.LossyScale()};
            EXPECT_TRUE(SameBits(kept, Fresh(*o))) << change.name << ": " << o->name;
        }
    }
}

// Deeper than the refresh keeps on its stack, and more children than one level holds.
TEST(TransformTest, DeepAndWideHierarchiesStayCurrent) {
    Scene scene;
    GameObject* top = scene.CreateObject("Top");
    GameObject* at = top;
    std::vector<GameObject*> chain;
    for (int i = 0; i < 80; ++i) {
        // Appended, not "literal" + string: g++ 12 at -O3 warns wrongly on that (-Wrestrict).
        at = scene.CreateObject(std::string("L").append(std::to_string(i)), at);
        at->transform.SetLocalPosition({0.1f, 0.2f * static_cast<float>(i % 3), 0});
        at->transform.SetLocalEulerAngles({0, 7, 0});
        chain.push_back(at);
    }
    std::vector<GameObject*> wide;
    for (int i = 0; i < 50; ++i) wide.push_back(scene.CreateObject(std::string("W").append(std::to_string(i)), chain[10]));
    for (int round = 0; round < 3; ++round) {
        top->transform.SetLocalPosition({static_cast<float>(round), 0, 1});
        chain[40]->transform.SetLocalScale({1, 1 + 0.5f * static_cast<float>(round), 1});
        const GameObject* deepest = chain.back();
        EXPECT_TRUE(SameBits({deepest->transform.Position(), deepest->transform.Rotation(), deepest->transform.LossyScale()},
                             Fresh(*deepest)))
            << "round " << round;
        for (GameObject* w : wide)
            EXPECT_TRUE(SameBits({w->transform.Position(), w->transform.Rotation(), w->transform.LossyScale()}, Fresh(*w)))
                << "round " << round << ": " << w->name;
    }
}

// The version tells a change of the world placement from nothing: it grows when the object or
// an ancestor changes, and stays when others move.
TEST(TransformTest, VersionGrowsWithChangesAboveOnly) {
    Scene scene;
    GameObject* parent = scene.CreateObject("Parent");
    GameObject* child = scene.CreateObject("Child", parent);
    GameObject* stranger = scene.CreateObject("Stranger");
    auto seen = [&] {
        child->transform.Position();
        return child->transform.Version();
    };
    uint32_t v = seen();
    stranger->transform.SetLocalPosition({1, 0, 0});
    EXPECT_EQ(seen(), v) << "another object moved";
    parent->transform.SetLocalPosition({0, 1, 0});
    EXPECT_NE(seen(), v) << "the parent moved";
    v = seen();
    child->SetParent(stranger, true);
    EXPECT_NE(seen(), v) << "a new parent";
    v = seen();
    parent->transform.SetLocalPosition({0, 2, 0});
    EXPECT_EQ(seen(), v) << "the old parent is no longer above it";
}

// Setting a value an object already holds is no change: objects told each frame where to be
// (a customer turned toward where it already faces) leave their version, and all kept from it,
// alone. A change of bits alone (the sign of a zero) is a change: it shows in the state dump.
TEST(TransformTest, SettingTheHeldValueIsNoChange) {
    struct Case {
        const char* name;
        std::function<void(Transform&)> set;
        bool changes;
    };
    const Vec3 at{1, 0, 2};
    const Quat turned = Quat::Euler(0, 30, 0);
    const Vec3 scale{2, 1, 2};
    const std::vector<Case> cases = {
        {"the same local position", [&](Transform& t) { t.SetLocalPosition(at); }, false},
        {"the same local rotation", [&](Transform& t) { t.SetLocalRotation(turned); }, false},
        {"the same local scale", [&](Transform& t) { t.SetLocalScale(scale); }, false},
        {"a negative zero for a zero", [&](Transform& t) { t.SetLocalPosition({1, -0.0f, 2}); }, true},
        {"another position", [&](Transform& t) { t.SetLocalPosition({1, 0, 3}); }, true},
        {"another scale", [&](Transform& t) { t.SetLocalScale({2, 2, 2}); }, true},
    };
    for (const Case& c : cases) {
        Scene scene;
        GameObject* parent = scene.CreateObject("Parent");
        GameObject* o = scene.CreateObject("O", parent);
        GameObject* below = scene.CreateObject("Below", o);
        o->transform.SetLocalPosition(at);
        o->transform.SetLocalRotation(turned);
        o->transform.SetLocalScale(scale);
        below->transform.Position();
        const uint32_t mine = o->transform.Version(), theirs = below->transform.Version();
        c.set(o->transform);
        below->transform.Position();
        EXPECT_EQ(o->transform.Version() != mine, c.changes) << c.name;
        EXPECT_EQ(below->transform.Version() != theirs, c.changes) << c.name << ": the child";
    }
    // A world rotation set again under a turned parent, as a customer facing its table does.
    Scene scene;
    GameObject* parent = scene.CreateObject("Parent");
    parent->transform.SetLocalEulerAngles({0, 90, 0});
    GameObject* o = scene.CreateObject("O", parent);
    const Quat facing = Quat::Euler(0, 200, 0);
    o->transform.SetRotation(facing);
    const uint32_t v = o->transform.Version();
    o->transform.SetRotation(facing);
    EXPECT_EQ(o->transform.Version(), v) << "the same world rotation again";
    GameObject* top = scene.CreateObject("Top");
    top->transform.SetLocalPosition({1, 0, 2});
    top->transform.SetLocalPosition({1, -0.0f, 2});
    EXPECT_TRUE(std::signbit(top->transform.Position().y)) << "the new bits are kept";
}

}  // namespace
