/*
 * Checks the small visual responses of the shipped scene, and some of its layout: things growing
 * in, the ring round a pay pad, the stack and money labels, the flying note, the counter and the
 * doorway. The tests put the player somewhere or change the ledger, step a number of frames and
 * read scales, colours and positions. Many limits are frame counts or distances that depend on the
 * shipped scene's values, so retuning the scene can mean changing them here. Where a restart
 * matters, two worlds are built one after the other on the same save file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneLoader.h"
#include "player/PlayerManager.h"
#include "presentation/CanvasUiManager.h"
#include "presentation/GrowIn.h"
#include "presentation/PadProgress.h"
#include "presentation/StackLabel.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::SaveFile;
using testing_support::Source;
using testing_support::TestWorld;

const std::string kShipped = Source("scenes/default.json");

TEST(GrowIn, ATableRevealedInPlayGrowsInWithAnOvershootAndOneRestoredIsThereAtOnce) {
    SaveFile save("grow");
    {
        // Lives in its own block so that this world is gone before the second one opens the same
        // save.
        TestWorld w(kShipped, save.Path());
        w.Key('m');
        w.Step();
        eng::GameObject* pad = w.ById("bp-table4");
        w.ById("player")->transform.SetPosition(pad->transform.Position());
        // The pad disappearing is the sign that the table was bought, so the size below is read at
        // the very start of the growth.
        ASSERT_TRUE(w.StepUntil([&] { return !w.ById("bp-table4"); }, 5));
        eng::GameObject* top = w.Object("Restaurant/Room1/Table4/Top");
        ASSERT_TRUE(top && top->ActiveInHierarchy());
        const float full = 1.4f;  // the table top's designed width
        EXPECT_LT(top->transform.LocalScale().x, full * 0.5f) << "it starts small";
        float largest = 0;
        // The peak may fall on any frame, so the largest width over 40 frames is kept. It must
        // pass 1.4 x 1.02 = 1.428 before the table comes to rest at 1.4.
        for (int i = 0; i < 40; ++i) {
            w.Step();
            largest = std::max(largest, top->transform.LocalScale().x);
        }
        EXPECT_GT(largest, full * 1.02f) << "it overshoots";
        EXPECT_FLOAT_EQ(top->transform.LocalScale().x, full) << "and settles on its own size";
        EXPECT_FALSE(top->GetComponent<game::GrowIn>()->Growing());
    }
    // The same save again: the table is now restored and not bought, so after a single frame it
    // must already have its full width.
    TestWorld w(kShipped, save.Path());
    w.Step();
    eng::GameObject* top = w.Object("Restaurant/Room1/Table4/Top");
    ASSERT_TRUE(top && top->ActiveInHierarchy());
    EXPECT_FLOAT_EQ(top->transform.LocalScale().x, 1.4f);
    EXPECT_FALSE(top->GetComponent<game::GrowIn>()->Growing());
}

TEST(PadProgress, TheRingFillsWithTheShareOfThePricePaidAndKeepsItAfterARestart) {
    SaveFile save("ring");
    auto ring = [](TestWorld& w) { return w.ById("bp-table5")->GetComponent<game::PadProgress>(); };
    // Counts by the colour shown, apart from what Filled() reports, so the two can be checked
    // against each other. Segments with no object or no colour count as unpaid.
    auto paidSegments = [](const game::PadProgress& p) {
        int n = 0;
        for (const auto& seg : p.segments) n += seg.Get() && seg->color && *seg->color == p.paidColor ? 1 : 0;
        return n;
    };
    {
        TestWorld w(kShipped, save.Path());
        w.Step();
        game::PadProgress* p = ring(w);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->segments.size(), 20u);
        EXPECT_EQ(p->Filled(), 0);
        EXPECT_EQ(paidSegments(*p), 0);
        auto* ledger = w.scene().FindFirst<game::GameManager>();
        ledger->collectedMoney = 60;  // half of its 120
        ledger->ShowAndSave();
        w.ById("player")->transform.SetPosition(w.ById("bp-table5")->transform.Position());
        // The pad takes the money over several frames. Once all 60 are gone, 60 / 120 of 20
        // segments gives 10, and the extra frame lets the ring show it.
        ASSERT_TRUE(w.StepUntil([&] { return ledger->collectedMoney == 0; }, 5));
        w.Step();
        EXPECT_EQ(p->Filled(), 10);
        EXPECT_EQ(paidSegments(*p), 10);
        // Index 9 is the tenth and last paid segment and index 10 the first unpaid one, so the
        // pair pins the exact border.
        EXPECT_EQ(*p->segments[9]->color, p->paidColor) << "they fill in order";
        EXPECT_EQ(*p->segments[10]->color, p->standingColor) << "the rest is lit while the player stands on it";
        // Stepping off must change just the lit segments back to the unpaid colour; the paid share
        // stays and is what the second world finds.
        w.ById("player")->transform.SetPosition({0, 0, 2.5});
        w.Step(2);
        EXPECT_EQ(*p->segments[10]->color, p->unpaidColor);
    }
    TestWorld w(kShipped, save.Path());
    w.Step();
    EXPECT_EQ(ring(w)->Filled(), 10);
}

// The ring drawn round a pad is where the pad starts: the player is on it exactly while its
// feet are inside the ring, whichever way it comes.
TEST(PadProgress, ThePlayerIsOnAPadExactlyWhileItsFeetAreInsideTheRing) {
    TestWorld w(kShipped);
    w.Step();
    eng::GameObject* padObject = w.ById("bp-table4");
    ASSERT_TRUE(padObject && padObject->ActiveInHierarchy());
    auto* pad = padObject->GetComponent<game::BuyPoint>();
    const eng::Vec3 c = padObject->transform.Position();
    const eng::Vec3 seg = w.ById("bp-table4/ring0")->transform.Position();
    // The radius is measured from a drawn segment, on the ground plane, so the test follows the
    // ring if its size is changed in the scene.
    const float ring = std::hypot(seg.x - c.x, seg.z - c.z);
    ASSERT_GT(ring, 1.0f);
    eng::GameObject* player = w.ById("player");
    // Sixteen directions, 22.5 degrees apart, each tried 0.05 inside and 0.05 outside. An area of
    // another shape, such as a square, would fail in some of them.
    for (int i = 0; i < 16; ++i) {
        const float a = 2 * eng::kPi * static_cast<float>(i) / 16;
        for (float r : {ring - 0.05f, ring + 0.05f}) {
            SCOPED_TRACE("direction " + std::to_string(i) + ", distance " + std::to_string(r));
            // Back to a place off the pad before each try, so that each one is a new arrival and
            // cannot pass on a contact left from the try before.
            player->transform.SetPosition({0, 0, 2.5});
            w.Step(2);
            ASSERT_FALSE(pad->IsStoodOn());
            player->transform.SetPosition({c.x + r * std::sin(a), 0, c.z + r * std::cos(a)});
            w.Step(3);  // a physics step or two
            EXPECT_EQ(pad->IsStoodOn(), r < ring);
        }
    }
}

// A pad the player steps on lights up that frame, and a pad that waits before taking money
// shows the wait by pulsing until the first unit goes.
TEST(PadProgress, APadIsLitFromTheFirstFrameOnItAndPulsesThroughTheWait) {
    struct Case {
        const char* pad;
        float wait;  // seconds before the first payment
    } cases[] = {{"bp-table4", 0.1f}, {"bp-table5", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        TestWorld w(kShipped);
        w.Step();
        auto* ledger = w.scene().FindFirst<game::GameManager>();
        ledger->collectedMoney = 10;
        ledger->ShowAndSave();
        auto* p = w.ById(c.pad)->GetComponent<game::PadProgress>();
        ASSERT_TRUE(p);
        ASSERT_GT(p->standingColor.a, 0) << "the shipped pads light up";
        // Segments fill in order, so the last is the latest to take the paid colour, which makes
        // it the one to watch for the lit and unlit colours.
        auto ringColor = [&] { return *p->segments.back()->color; };
        EXPECT_EQ(ringColor(), p->unpaidColor);
        w.ById("player")->transform.SetPosition(w.ById(c.pad)->transform.Position());
        w.Step();
        ASSERT_TRUE(p->pad->IsStoodOn());
        EXPECT_EQ(ringColor(), p->standingColor) << "lit the first frame";
        // How close to the unlit colour the ring came during the wait (0: all the way).
        float dimmest = 1;
        // Taken one frame after the player was moved, and the payment is noticed at the end of a
        // frame; the 0.05 s allowed on the wait covers this.
        const double steppedOn = w.Time();
        // The limit of 5 is the world's own time, which works because each case builds a new
        // world. It keeps a pad that never takes money from hanging the test.
        while (ledger->collectedMoney == 10 && w.Time() < 5) {
            w.Step();
            dimmest = std::min(dimmest, std::fabs(ringColor().r - p->unpaidColor.r));
        }
        EXPECT_LT(ledger->collectedMoney, 10) << "it took money in the end";
        EXPECT_NEAR(w.Time() - steppedOn, c.wait, 0.05);
        // A wait shorter than one pulse may end before the ring gets to its dimmest, so the check
        // applies just where a whole pulse fits.
        if (c.wait >= p->pulseSeconds) {
            EXPECT_LT(dimmest, 0.05f) << "the long wait pulses";
        }
        w.Step(3);
        EXPECT_EQ(ringColor(), p->standingColor) << "steady while paying";
    }
}

// Walking up to the counter anywhere along its front takes a dish, its middle too.
TEST(ShippedScene, StandingAtTheMiddleOfTheCounterTakesADish) {
    TestWorld w(kShipped);
    w.StepSeconds(1);
    auto* manager = w.ById("player")->GetComponent<game::PlayerManager>();
    const eng::Vec3 counter = w.ById("room1-counter")->transform.Position();
    const eng::Vec3 take = w.ById("room1-counter/take0")->transform.Position();
    // Takes x from the counter and z from the taking point: the middle of the front, at the
    // distance where a dish is handed over.
    w.ById("player")->transform.SetPosition({counter.x, 0, take.z});
    EXPECT_TRUE(w.StepUntil([&] { return !manager->collectedFood.empty(); }, 1));
}

// The doorways let customers through but not the player, who would walk off the pavement.
TEST(ShippedScene, ThePlayerCannotWalkOutOfTheDoor) {
    TestWorld w(kShipped);
    w.Step(2);
    eng::GameObject& player = *w.ById("player");
    player.transform.SetPosition({-3, 0, -5});  // in front of room 1's doorway
    w.Step(2);
    w.Down(360, 400);
    w.Step();
    // The finger is never lifted, so the stick stays pushed for the whole 3 seconds, long enough
    // to walk out if nothing stopped the player.
    w.Move(360, 300);  // screen down is world -z, toward the door
    w.StepSeconds(3);
    EXPECT_GT(player.transform.Position().z, -8.0f);
    EXPECT_GT(player.transform.Position().y, -0.5f) << "still on the floor";
}

TEST(StackLabel, ShowsMaxOverAFullStackOnly) {
    TestWorld w(kShipped);
    w.Step(2);
    auto* stackLabel = w.scene().FindFirst<game::StackLabel>();
    ASSERT_TRUE(stackLabel);
    stackLabel->sideOffset = {};  // over the stack, as without the shipped side placement
    eng::GameObject& text = *w.ById("stack-max");
    auto* manager = w.scene().FindFirst<game::PlayerManager>();
    // A small capacity lets two dishes fill the stack, so both sides of the limit are seen: no
    // label with 1 of 2, the label with 2 of 2.
    manager->stackCapacity = 2;
    eng::GameObject& player = *w.ById("player");
    // Along the counter: each taking point gives one dish.
    player.transform.SetPosition(w.ById("room1-counter/take0")->transform.Position());
    ASSERT_TRUE(w.StepUntil([&] { return manager->collectedFood.size() == 1; }, 3));
    w.Step();
    EXPECT_FALSE(text.ActiveSelf());
    player.transform.SetPosition(w.ById("room1-counter/take1")->transform.Position());
    ASSERT_TRUE(w.StepUntil([&] { return manager->collectedFood.size() == 2; }, 3));
    w.Step();
    EXPECT_TRUE(text.ActiveSelf());
    EXPECT_EQ(text.GetComponent<eng::WorldText>()->text, "MAX");
    // The second child is the stack's anchor, so this relies on the order of the player's children
    // in the scene.
    eng::Vec3 anchor = player.Children()[1]->transform.Position();
    EXPECT_GT(text.transform.Position().y, anchor.y);
    EXPECT_NEAR(text.transform.Position().x, anchor.x, 1e-4f);
    // Two dishes are still held, so a plain test of count against capacity would call the stack
    // full; zero has to be handled as a case of its own.
    manager->stackCapacity = 0;
    w.Step();
    EXPECT_FALSE(text.ActiveSelf()) << "no capacity, no label";
}

// With a side offset the label stands beside the carrier at that height, on the side away from
// where the stack leans.
TEST(StackLabel, BesideTheCarrierItTakesTheSideAwayFromTheStack) {
    TestWorld w(kShipped);
    w.Step(2);
    auto* stackLabel = w.scene().FindFirst<game::StackLabel>();
    stackLabel->sideOffset = {1.3f, 1.5f, 0};
    auto* manager = w.scene().FindFirst<game::PlayerManager>();
    manager->stackCapacity = 1;
    eng::GameObject& player = *w.ById("player");
    player.transform.SetPosition(w.ById("room1-counter/take0")->transform.Position());
    ASSERT_TRUE(w.StepUntil([&] { return manager->StackFull(); }, 3));
    const eng::GameObject& text = *w.ById("stack-max");
    struct Case {
        float facing;  // the player's yaw: the stack is carried in front
        float side;    // the label's x from the player
    } cases[] = {{0, 1.3f}, {90, -1.3f}, {-90, 1.3f}, {180, 1.3f}};
    for (const Case& c : cases) {
        player.transform.SetRotation(eng::Quat::Euler(0, c.facing, 0));
        w.Step();
        ASSERT_TRUE(text.ActiveSelf());
        const eng::Vec3 d = text.transform.Position() - player.transform.Position();
        EXPECT_NEAR(d.x, c.side, 1e-3f) << "facing " << c.facing;
        EXPECT_NEAR(d.y, 1.5f, 1e-3f) << "facing " << c.facing;
    }
}

TEST(MoneyLabel, PunchesWhenTheAmountChangesAndSettlesBack) {
    TestWorld w(kShipped);
    w.Step(3);
    eng::GameObject& label = *w.ById("money-label");
    EXPECT_FLOAT_EQ(label.transform.LocalScale().x, 1.0f) << "the first amount shown does not punch";
    auto* ledger = w.scene().FindFirst<game::GameManager>();
    ledger->collectedMoney = 8;
    ledger->ShowAndSave();
    // Eight frames lands within the punch, while the label is still enlarged; the 0.3 s after that
    // must be enough to bring it back to exactly 1.
    w.Step(8);
    EXPECT_GT(label.transform.LocalScale().x, 1.15f);
    w.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(label.transform.LocalScale().x, 1.0f);
}

TEST(MoneyFly, ACollectedNotesIconFliesFromThePlayerToTheLabelAlongAnArc) {
    TestWorld w(kShipped);
    w.Step(2);
    auto* player = w.scene().FindFirst<game::PlayerManager>();
    // What collecting a note makes: the icon at the player's screen spot, moved onto the label.
    eng::GameObject* icon = eng::Instantiate(w.scene(), player->moneySprite, {}, eng::Quat::Identity(), nullptr);
    ASSERT_TRUE(icon);
    icon->SetParent(w.ById("hud"), true);
    const eng::Vec3 end = w.ById("money-ui-pos")->transform.Position();
    // The icon is placed at its destination, and the check one frame later finds it near the
    // player: its own behaviour has to take it back to the start of the flight.
    icon->transform.SetPosition(end);
    // Worked out before the step and for a 720 x 1280 screen. The 12 pixels allowed below cover
    // the first frame's travel.
    const eng::Vec3 start = eng::Camera::Main(w.scene())->WorldToScreenPoint(player->transform().Position(), 720, 1280);
    w.Step();
    EXPECT_NEAR(icon->transform.Position().x, start.x, 12.0f) << "one frame into its flight";
    EXPECT_NEAR(icon->transform.Position().y, start.y, 12.0f);
    // Half way in time it is off the straight line between the two.
    w.Step(5);
    eng::Vec3 p = icon->transform.Position();
    eng::Vec3 line = end - start;
    // The cross product over the line's length is the distance from the line. For a line (0, 100)
    // and a point (40, 50) from its start it is (0 x 50 - 100 x 40) / 100 = -40; the sign tells
    // the side, so the check takes the absolute value.
    float cross = (line.x * (p.y - start.y) - line.y * (p.x - start.x)) / line.Length();
    EXPECT_GT(std::abs(cross), 40.0f);
    // Fourteen frames in all since the icon was placed, by which time the flight must be over and
    // the icon back on the label.
    w.Step(8);
    EXPECT_NEAR(icon->transform.Position().x, end.x, 1e-3f);
    EXPECT_NEAR(icon->transform.Position().y, end.y, 1e-3f);
}

}  // namespace
