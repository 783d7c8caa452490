/*
 * Steps a world that holds a cash pile and checks both ends of the pile's life: its first frame
 * spreads the notes, sets them to one height and turns on their colliders, and later the pile
 * destroys itself once the last note is gone.
 */
#include <string>

#include <gtest/gtest.h>

#include "dining/CashBatch.h"
#include "engine/physics/BoxCollider.h"
#include "support/TestWorld.h"

namespace dining_test {
namespace {

using testing_support::TestWorld;

struct NoteCase {
    const char* note;
    eng::Vec3 before;  // local position in the scene file
    float sx, sz;      // which way the spread moves it
};

TEST(CashBatchTest, SpreadsEachNoteAroundItsOwnSpotAndMakesItCollectable) {
    TestWorld w(testing_support::Fixture("fixtures/pile_door.json"));
    const NoteCase cases[] = {{"Note0", {0, 0, 0}, -1, +1},
                              {"Note1", {1, 0, 0}, +1, +1},
                              {"Note2", {0, 0, 2}, -1, -1},
                              {"Note3", {-1, 0.3f, -1}, +1, -1}};
    for (auto& c : cases) EXPECT_FALSE(w.Object(std::string("Pile/") + c.note)->GetComponent<eng::BoxCollider>()->enabled);
    w.Step();
    // Read from the pile, so the expected spots follow its setting: Note1 starts at x 1, z 0 and
    // must end at x 1 + val, z 0 + val.
    float val = w.Get<game::CashBatch>("Pile")->val;
    for (auto& c : cases) {
        eng::GameObject* note = w.Object(std::string("Pile/") + c.note);
        eng::Vec3 p = note->transform.LocalPosition();
        EXPECT_FLOAT_EQ(p.x, c.before.x + c.sx * val) << c.note;
        EXPECT_FLOAT_EQ(p.y, -0.462f) << c.note;
        EXPECT_FLOAT_EQ(p.z, c.before.z + c.sz * val) << c.note;
        EXPECT_TRUE(note->GetComponent<eng::BoxCollider>()->enabled) << c.note;
    }
}

TEST(CashBatchTest, RemovesItselfOnTheFirstFrameWithNoNoteLeft) {
    TestWorld w(testing_support::Fixture("fixtures/pile_door.json"));
    // A Ref turns false once its object is destroyed, so it can still be tested after the pile has
    // gone.
    eng::Ref<eng::GameObject> pile(w.Object("Pile"));
    w.Step();
    for (const char* n : {"Pile/Note0", "Pile/Note1", "Pile/Note2"}) w.scene().Destroy(w.Object(n));
    w.Step(10);
    ASSERT_TRUE(pile) << "a pile with a note left stays";
    w.scene().Destroy(w.Object("Pile/Note3"));
    w.Step();  // the note goes at the end of this frame
    ASSERT_TRUE(pile);
    w.Step();
    EXPECT_FALSE(pile);
}

}  // namespace
}  // namespace dining_test
