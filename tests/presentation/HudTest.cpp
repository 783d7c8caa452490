/*
 * Drives the on-screen parts of the game through a simulated world: the money label, the
 * first-touch hint, timed notices, the refused hire, the save warning and the reload question.
 * Each test loads a scene into a TestWorld, feeds it touches, keys or direct calls, then steps
 * frames before reading the resulting objects, the key-value store or the engine's reload count.
 * Steps matter because input is given between frames and its effects are looked for after the next
 * one. Tests that need earlier progress or a file on disk prepare a SaveFile first and open the
 * world on its path.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <string>

#include "economy/GameManager.h"
#include "economy/WaiterSpawner.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "presentation/CanvasUiManager.h"
#include "presentation/NoticePopUp.h"
#include "tests/support/SaveFile.h"
#include "tests/support/SceneJson.h"
#include "tests/support/ShippedScene.h"
#include "tests/support/TestWorld.h"

namespace {

using game::CanvasUiManager;
using game::NoticePopUp;
using testing_support::Fixture;
using testing_support::TestWorld;
namespace keys = game::keys;
namespace names = game::names;

const std::string kScene = Fixture("fixtures/presentation.json");
// Length of one frame in seconds, used as the tolerance when timing how long a notice stays up.
constexpr double kFrame = 1.0 / 60.0;

// The digits carry no grouping, so 1234567 stays one run. INT_MIN is included because its positive
// counterpart does not fit in an int: code that negated the amount and put the minus sign in front
// would overflow.
TEST(Hud, MoneyIsShownAsPrefixAndPlainDigits) {
    TestWorld w(kScene);
    w.Step();
    struct Case {
        int amount;
        const char* digits;
    } cases[] = {{0, "0"}, {1234567, "1234567"}, {-30, "-30"}, {INT_MIN, "-2147483648"}};
    for (auto& c : cases) {
        w.scene().FindFirst<CanvasUiManager>()->SetMoneyText(c.amount);
        EXPECT_EQ(w.Get<eng::UiText>("HUD/MoneyLabel")->Text(), std::string(names::MoneyPrefix) + c.digits);
    }
}

TEST(Hud, TheFirstTouchDismissesTheHintForGoodUntilProgressIsWiped) {
    TestWorld w(kScene);
    w.Step(5);
    ASSERT_NE(w.ById("hint"), nullptr);
    eng::KeyValueStore& store = w.engine->Store();
    EXPECT_FALSE(store.HasKey(keys::TutorialDoneKey));

    w.Down(300, 900);
    w.Step();
    EXPECT_TRUE(store.HasKey(keys::TutorialDoneKey));
    EXPECT_EQ(store.GetString(keys::TutorialDoneKey, "missing"), "");
    EXPECT_EQ(w.ById("hint"), nullptr);
    w.Up();
    w.Step();

    // Later touches find no hint and write nothing.
    store.DeleteKey(keys::TutorialDoneKey);
    // The key was deleted just before, so a write caused by this touch would bring it back; its
    // absence three frames later shows that nothing was stored.
    w.Down(10, 10);
    w.Step(3);
    EXPECT_FALSE(store.HasKey(keys::TutorialDoneKey));
    w.Up();
    w.Step();

    // With the key stored, a reload removes the hint before anyone touches the screen.
    store.SetString(keys::TutorialDoneKey, "");
    w.Key('r');
    w.Step(2);
    EXPECT_EQ(w.ById("hint"), nullptr);

    // Wiped, then reloaded through the HUD's own control.
    w.Key('p');
    w.Step();
    w.scene().FindFirst<CanvasUiManager>()->Reload();
    w.Step(2);
    // The two reloads are the 'r' key and the Reload call. The wipe by 'p' adds none, which is why
    // the hint needs the explicit reload to return.
    EXPECT_EQ(w.engine->ReloadCount(), 2);
    EXPECT_NE(w.ById("hint"), nullptr) << "after a wipe the hint is shown again";
}

TEST(NoticePopUp, AMessageShowsFor1Point3SecondsFromTheLastOne) {
    TestWorld w(kScene);
    w.Step();
    ASSERT_NE(NoticePopUp::Instance.Get(), nullptr);
    eng::GameObject* panel = w.ById("notice-panel");
    auto* text = w.ById("notice-text")->GetComponent<eng::UiText>();

    // The second message follows 0.6 s after this one. If it did not restart the timing, the panel
    // would hide 1.3 s after the first, only 0.7 s into the second, and the loop below would fail.
    NoticePopUp::Instance->ShowMessage("Table unlocked");
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(text->Text(), "Table unlocked");
    w.StepSeconds(0.1);
    EXPECT_GT(panel->transform.LocalScale().x, 1.0f) << "it grows first";
    w.StepSeconds(0.5);
    NoticePopUp::Instance->ShowMessage("Waiter hired");
    EXPECT_EQ(text->Text(), "Waiter hired");
    EXPECT_EQ(panel->transform.LocalScale().x, 1.0f) << "a new message snaps back to unit scale";

    double shown = w.scene().time.time;
    // Checks every frame until two frames short of the limit, about 1.267 s. The four further
    // steps reach about 1.333 s, so the hiding may fall a frame early or late without failing the
    // test.
    while (w.scene().time.time < shown + 1.3 - 2 * kFrame) {
        w.Step();
        ASSERT_TRUE(panel->ActiveSelf()) << "hidden early, " << w.scene().time.time - shown << " s after the message";
    }
    w.Step(4);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_NEAR(panel->transform.LocalScale().x, 0.5f, 1e-4) << "it ends shrunk to half size";

    // The prepared animation is kept for the next message.
    NoticePopUp::Instance->ShowMessage("Again");
    EXPECT_TRUE(panel->ActiveSelf());
    // The previous run left the scale at 0.5, so a new message must reset it as well as show the
    // panel.
    EXPECT_EQ(panel->transform.LocalScale().x, 1.0f);
    w.StepSeconds(1.0);
    EXPECT_TRUE(panel->ActiveSelf());
    w.StepSeconds(0.4);
    EXPECT_FALSE(panel->ActiveSelf());
}

// The surplus component is gone after two frames while its object remains, and Instance still
// refers to the one on "notices". The message must therefore open that one's panel and leave the
// other's hidden.
TEST(NoticePopUp, ASecondPopUpGivesUpAndMessagesGoToTheFirst) {
    TestWorld w(kScene);
    w.Step(2);
    EXPECT_EQ(NoticePopUp::Instance.Get(), w.ById("notices")->GetComponent<NoticePopUp>());
    ASSERT_NE(w.ById("more-notices"), nullptr) << "its object stays";
    EXPECT_EQ(w.ById("more-notices")->GetComponent<NoticePopUp>(), nullptr);
    NoticePopUp::Instance->ShowMessage("Hello");
    EXPECT_TRUE(w.ById("notice-panel")->ActiveSelf());
    EXPECT_FALSE(w.ById("other-panel")->ActiveSelf());
}

// In the shipped game a hire button without the money greys out and a tap on it says why,
// hiring nobody; the price shows its currency.
TEST(Hud, AHireButtonWithoutTheMoneyIsGreyAndATapSaysNotEnoughMoney) {
    testing_support::SaveFile save("hire-refused");
    // Seeded before the world opens the file, so the hiring spot is available from the start. The
    // ledger then gets 30, which is 20 short of the price of 50.
    save.Seed([](eng::KeyValueStore& s) { testing_support::MarkEverythingPaid(s); });
    TestWorld w(testing_support::Source("scenes/default.json"), save.Path());
    w.Step();
    auto* ledger = w.scene().FindFirst<game::GameManager>();
    ledger->collectedMoney = 30;
    ledger->ShowAndSave();
    w.ById("player")->transform.SetPosition(w.ById("room1waiter-spot")->transform.Position());
    eng::GameObject* button = w.ById("room1hire-menu/button");
    // Waits on ActiveInHierarchy because the button can be active itself while the menu above it
    // is still hidden.
    ASSERT_TRUE(w.StepUntil([&] { return button->ActiveInHierarchy(); }, 2));
    auto* ui = button->GetComponent<eng::UiButton>();
    EXPECT_FALSE(ui->interactable);
    EXPECT_GT(ui->disabledColor.a, 0) << "drawn in its own grey";
    EXPECT_EQ(w.ById("room1hire-menu/price")->GetComponent<eng::UiText>()->text, "$ 50");
    auto notice = [&] { return w.ById("notice-text")->GetComponent<eng::UiText>()->text; };
    // Rules out the text being there already, so the match after the tap can only come from the
    // tap.
    EXPECT_NE(notice(), "Not enough money");

    const eng::Vec3 at = button->transform.Position();
    w.Down(at.x, at.y);
    w.Step();
    w.Up();
    w.Step();
    EXPECT_EQ(notice(), "Not enough money");
    EXPECT_TRUE(w.ById("notice-panel")->ActiveSelf());
    EXPECT_EQ(ledger->collectedMoney, 30);
    EXPECT_EQ(w.ById("room1waiter-spot")->GetComponent<game::WaiterSpawner>()->HiredCount(), 0);
}

// While saves fail the HUD says why in one line; play goes on, and the line goes once a save
// gets through again.
TEST(Hud, SaysWhileProgressIsNotBeingSaved) {
    using testing_support::Json;
    Json doc = testing_support::ReadJson(kScene);
    Json* hud = testing_support::ObjectById(doc, "hud");
    ASSERT_NE(hud, nullptr);
    (*hud)["components"].push_back({{"type", "SaveStatus"}, {"label", {{"ref", "save-status"}, {"component", "UiText"}}}});
    (*hud)["children"].push_back(
        {{"name", "SaveStatus"}, {"id", "save-status"}, {"components", {{{"type", "UiText"}, {"text", "left by the scene"}}}}});
    // The label and its component are added to a copy in memory and written out as a separate
    // scene, leaving the shared fixture as it is for the other tests.
    testing_support::SceneFile scene("save-status", doc);
    testing_support::SaveFile save("save-status");
    TestWorld w(scene.Path(), save.Path());
    w.Step(2);
    eng::GameObject* line = w.ById("save-status");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->ActiveSelf());

    // Another program takes the file: the next save fails.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(save.Path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would wait for the first
    // write and leave the store free to save.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    w.engine->Store().SetInt(keys::MoneyKey, 5);
    EXPECT_FALSE(w.engine->Store().Flush());  // what the write-behind does after its window
    w.Step(60);
    EXPECT_TRUE(line->ActiveSelf());
    EXPECT_EQ(line->GetComponent<eng::UiText>()->Text(), "Progress is not being saved: another program holds the save file");

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // With the lock released by the rollback, flushing succeeds without the value being set again,
    // and one frame is enough to hide the line.
    EXPECT_TRUE(w.engine->Store().Flush());
    w.Step();
    EXPECT_FALSE(line->ActiveSelf());
}

}  // namespace

namespace {

// Presses and releases at the element's screen position, with a frame after each so that they are
// seen as two events. The id must name an object that has a RectElement.
void Tap(TestWorld& w, const std::string& id) {
    eng::Vec2 at = w.ById(id)->GetComponent<eng::RectElement>()->ScreenPosition();
    w.Down(at.x, at.y);
    w.Step();
    w.Up();
    w.Step();
}

// The shipped reload button asks first: no keeps the day, yes restarts it. A scene without the
// question (the fixture) reloads at the first tap, as the control always did.
TEST(Hud, TheShippedReloadAsksFirstAndASceneWithoutTheQuestionReloadsAtOnce) {
    {
        TestWorld w(testing_support::Source("scenes/default.json"));
        w.Step();
        eng::GameObject* question = w.ById("reload-confirm");
        ASSERT_NE(question, nullptr);
        EXPECT_FALSE(question->ActiveSelf());
        Tap(w, "reload-button");
        EXPECT_TRUE(question->ActiveSelf());
        EXPECT_EQ(w.engine->ReloadCount(), 0);
        Tap(w, "reload-no");
        EXPECT_FALSE(question->ActiveSelf());
        EXPECT_EQ(w.engine->ReloadCount(), 0);
        // The question has to open again after a refusal, and only the yes that follows raises the
        // count from 0 to 1.
        Tap(w, "reload-button");
        Tap(w, "reload-yes");
        EXPECT_EQ(w.engine->ReloadCount(), 1);
    }
    TestWorld w(kScene);
    w.Step();
    // Calls the same entry directly, since here no question stands between the request and the
    // reload.
    w.scene().FindFirst<CanvasUiManager>()->AskReload();
    w.Step(2);
    EXPECT_EQ(w.engine->ReloadCount(), 1);
}

}  // namespace
