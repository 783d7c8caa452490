/*
 * Checks how a list of buy points is numbered, named, hidden and tied to saved progress, both when
 * a scene starts and when its description is prepared ahead of time. The tests edit the fixture as
 * JSON, then either pass it through Prepare and compare the result, load it and expect a refusal,
 * or write it to a scene file and play it. A buy point's place in the list decides its serial, and
 * the serial decides which saved progress it gets. An edited list therefore has to be prepared
 * again before it can be loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dining/CustomerSpawner.h"
#include "economy/BuyPoint.h"
#include "economy/NavMeshBakeEditor.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/WorldText.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameComponents.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "tests/support/SaveFile.h"
#include "tests/support/SceneJson.h"
#include "tests/support/TestWorld.h"

namespace {

using game::BuyPoint;
using game::NavMeshBakeEditor;
using testing_support::ComponentOf;
using testing_support::Fixture;
using testing_support::Json;
using testing_support::ObjectById;
using testing_support::ReadJson;
using testing_support::SaveFile;
using testing_support::SceneFile;
using testing_support::TestWorld;
namespace keys = game::keys;
namespace names = game::names;

const std::string kScene = Fixture("fixtures/economy.json");
// The fixture's set-up list, in serial order.
const std::vector<std::string> kListed = {"bp-t1", "bp-t2", "bp-area", "bp-none", "bp-both", "bp-spot"};

// Gives nullptr both for an object that is gone, as a paid buy point is after its frame, and for
// one that has no BuyPoint.
BuyPoint* Bp(TestWorld& w, const std::string& id) {
    eng::GameObject* o = w.ById(id);
    return o ? o->GetComponent<BuyPoint>() : nullptr;
}
std::string Label(TestWorld& w, const std::string& id) {
    // Passing true lets the search reach hidden children too. The object itself has to exist,
    // since the lookup is not checked.
    return w.ById(id)->GetComponentInChildren<eng::WorldText>(true)->Text();
}

/// The fixture as a scene editor would leave it before the set-up ran: every buy point shown
/// and unnumbered, every guarded object shown, guarded tables' zones on.
Json Unprepared() {
    // Works on a fresh copy of the fixture and undoes each thing the set-up is expected to do, so
    // that a later Prepare has real work on every listed entry.
    Json doc = ReadJson(kScene);
    for (size_t i = 0; i < kListed.size(); ++i) {
        Json* bp = ObjectById(doc, kListed[i]);
        (*bp)["active"] = true;
        (*bp)["name"] = "Unnamed" + std::to_string(i);
        (*ComponentOf(*bp, "BuyPoint"))["srNo"] = 0;
        Json* guarded = ObjectById(doc, (*ComponentOf(*bp, "BuyPoint"))["objectToUnlock"]["ref"].get<std::string>());
        (*guarded)["active"] = true;
        // The zone is switched on for tables alone. Other guarded objects keep their collider as
        // stored, which lets a later check show that the set-up writes nothing into it.
        if (ComponentOf(*guarded, "Table")) (*ComponentOf(*guarded, "BoxCollider"))["enabled"] = true;
    }
    return doc;
}

// Returns a reference into `doc`, so changing the list changes the document. Do not keep it across
// a Prepare, which replaces the whole document.
Json& SetupList(Json& doc) { return (*ComponentOf(*ObjectById(doc, "setup"), "NavMeshBakeEditor"))["buyPoints"]; }

void Load(const Json& doc) {
    // Component types have to be registered before a scene that names them is read. Errors are
    // left to escape as LoadError, which the callers expect or rule out.
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    eng::Scene scene;
    eng::LoadSceneJson(scene, doc, "edited.json");
}

// The set-up as --prepare-scene runs it: on the file's description, written back to `doc`
// (without `setUp`, only written back).
int Prepare(Json& doc, std::string& error, bool setUp = true) {
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    try {
        // The description is built against this scene and its data, so the scene is declared first
        // and outlives it.
        eng::Scene scratch;
        auto description = eng::DescribeScene(scratch, scratch.Data<eng::SceneInfo>(), doc, "edited.json");
        int count = setUp ? NavMeshBakeEditor::PrepareScene(*description, error) : 0;
        // On failure `doc` stays as it was. On success it takes the writer's form, which may
        // differ from the text that was read even if no value changed, so compare it only with
        // another document that was written back too.
        if (count >= 0) doc = Json::parse(eng::WriteSceneText(*description));
        return count;
    } catch (const eng::LoadError& e) {
        // Failures arrive in two ways, as a negative count with `error` filled in or as a thrown
        // LoadError. Both leave here as -1 with a message.
        error = e.what();
        return -1;
    }
}

TEST(BuyPointSetup, NumbersNamesHidesAndShowsInListOrder) {
    // Stored with the guarded objects still shown: the set-up hides them before the first frame.
    Json doc = ReadJson(kScene);
    (*ObjectById(doc, "t1"))["active"] = true;
    (*ComponentOf(*ObjectById(doc, "t1"), "BoxCollider"))["enabled"] = true;
    (*ObjectById(doc, "area"))["active"] = true;
    // The edited document goes straight to a file without Prepare, so whatever is hidden after the
    // first step was hidden by the set-up at start.
    SceneFile file("setup-hides", doc);
    TestWorld w(file.Path());
    w.Step();
    for (size_t i = 0; i < kListed.size(); ++i) {
        SCOPED_TRACE(kListed[i]);
        eng::GameObject* o = w.ById(kListed[i]);
        // Names count from 0 and serials from 1: \"bp-area\" at index 2 gets the prefix with 2 and
        // the serial 3.
        EXPECT_EQ(o->name, names::BuyPointNamePrefix + std::to_string(i));
        EXPECT_EQ(o->GetComponent<BuyPoint>()->srNo, static_cast<int>(i) + 1);
        EXPECT_TRUE(o->ActiveInHierarchy());
        EXPECT_FALSE(o->GetComponent<BuyPoint>()->objectToUnlock->ActiveSelf()) << "what it guards is hidden";
    }
    EXPECT_FALSE(w.ById("t1")->GetComponent<eng::BoxCollider>()->enabled) << "a guarded table's zone is off";
    EXPECT_TRUE(w.ById("area")->GetComponent<eng::BoxCollider>()->enabled) << "other guarded colliders stay as they are";
    // The source counted no tables although t1 was stored shown, so the hiding came before the
    // count.
    EXPECT_EQ(w.scene().FindFirst<game::CustomerSpawner>()->tablesCount, 0);
}

TEST(BuyPointSetup, StoredProgressIsRestoredAsEachBuyPointIsShown) {
    SaveFile save("setup-restore");
    save.Seed([](eng::KeyValueStore& s) {
        // Spot 1 is bp-t1, stored as fully paid, and spot 3 is bp-area, stored with 12 left to
        // pay. The two take different paths: one reveals its table and goes away, the other stays
        // with a new price.
        s.SetString(keys::PerSpot(1, keys::UnlockedSuffix), keys::UnlockedMark);
        s.SetInt(keys::PerSpot(1, keys::RemainingSuffix), 0);
        s.SetInt(keys::PerSpot(3, keys::RemainingSuffix), 12);
    });
    TestWorld w(kScene, save.Path());
    // The frame is run in two halves instead of with Step, because the restored table and its buy
    // point exist together only between them.
    w.engine->BeginFrame({}, 1.0f / 60);
    EXPECT_TRUE(w.ById("t1")->ActiveSelf());
    EXPECT_TRUE(w.ById("t1")->GetComponent<eng::BoxCollider>()->enabled);
    ASSERT_NE(w.ById("bp-t1"), nullptr) << "removal waits for the end of the frame";
    w.engine->EndFrame();
    EXPECT_EQ(w.ById("bp-t1"), nullptr);
    EXPECT_EQ(w.scene().FindFirst<game::CustomerSpawner>()->tablesCount, 1) << "restored before the source counted";
    EXPECT_TRUE(w.ById("bp-area")->ActiveSelf());
    EXPECT_EQ(Bp(w, "bp-area")->purchaseAmount, 12);
    EXPECT_EQ(Label(w, "bp-area"), "12");
    EXPECT_FALSE(w.ById("area")->ActiveSelf());
}

TEST(BuyPointSetup, SwappingTwoEntriesSwapsTheirProgress) {
    SaveFile save("setup-swap");
    save.Seed([](eng::KeyValueStore& s) {
        s.SetInt(keys::PerSpot(1, keys::RemainingSuffix), 11);
        s.SetInt(keys::PerSpot(2, keys::RemainingSuffix), 22);
    });
    Json doc = ReadJson(kScene);
    Json& list = SetupList(doc);
    // The list entries change places but the buy points keep their old serials, so until Prepare
    // runs the loader would refuse the scene for serials that do not match their places.
    std::swap(list[0], list[1]);
    std::string error;
    ASSERT_EQ(Prepare(doc, error), 6) << error;
    SceneFile file("setup-swap", doc);
    TestWorld w(file.Path(), save.Path());
    w.Step();
    // Saved progress follows the serial and not the object: bp-t2 now stands first, gets serial 1
    // and takes over the 11 left at spot 1.
    EXPECT_EQ(Bp(w, "bp-t2")->srNo, 1);
    EXPECT_EQ(Bp(w, "bp-t2")->purchaseAmount, 11);
    EXPECT_EQ(Label(w, "bp-t2"), "11");
    EXPECT_EQ(Bp(w, "bp-t1")->srNo, 2);
    EXPECT_EQ(Bp(w, "bp-t1")->purchaseAmount, 22);
    EXPECT_EQ(w.ById("bp-t1")->name, names::BuyPointNamePrefix + std::string("1"));
}

TEST(BuyPointSetup, TheShippedSceneIsStoredPrepared) {
    const Json shipped = ReadJson(testing_support::Source("scenes/default.json"));
    // One copy goes through the set-up and the other is only written back. Differences made by the
    // writer appear in both and cancel out, so what remains would come from the set-up.
    Json prepared = shipped, written = shipped;
    std::string error;
    EXPECT_EQ(Prepare(prepared, error), 6) << error;
    ASSERT_EQ(Prepare(written, error, false), 0) << error;
    EXPECT_EQ(prepared, written) << "the set-up changes nothing in the shipped scene";
}

TEST(BuyPointSetup, PreparingAnEditedSceneGivesTheStoredForm) {
    Json doc = Unprepared();
    std::string error;
    ASSERT_EQ(Prepare(doc, error), 6) << error;
    for (size_t i = 0; i < kListed.size(); ++i) {
        SCOPED_TRACE(kListed[i]);
        Json& bp = *ObjectById(doc, kListed[i]);
        // The stored form is hidden even though listed buy points are shown once the game runs.
        // The loader refuses one that is stored shown.
        EXPECT_EQ(bp["active"], false);
        EXPECT_EQ(bp["name"], names::BuyPointNamePrefix + std::to_string(i));
        EXPECT_EQ((*ComponentOf(bp, "BuyPoint"))["srNo"], i + 1);
    }
    for (const char* table : {"t1", "t2", "t3"}) {
        EXPECT_EQ((*ObjectById(doc, table))["active"], false);
        EXPECT_EQ((*ComponentOf(*ObjectById(doc, table), "BoxCollider"))["enabled"], false);
    }
    EXPECT_EQ((*ObjectById(doc, "area"))["active"], false);
    // A guarded object that is not a table gets no \"enabled\" entry at all, not even one holding
    // its present value.
    EXPECT_FALSE(ComponentOf(*ObjectById(doc, "area"), "BoxCollider")->contains("enabled"));

    // The stored fixture differs only in the names it was written with.
    Json stored = ReadJson(kScene);
    // The fixture is prepared as well, which replaces its own names and puts both documents in the
    // writer's form before they are compared.
    ASSERT_EQ(Prepare(stored, error), 6);
    EXPECT_EQ(doc, stored);
    EXPECT_NO_THROW(Load(doc));
}

// A buy point and the table it guards placed as instances, unprepared: as instances of their
// own ("root"), or as parts of one instance ("part", ids "corner/pad" and "corner/table").
Json WithInstances(bool asParts) {
    Json doc = ReadJson(kScene);
    Json& room = (*ObjectById(doc, "room"))["children"];
    Json pad, table;
    // Both objects are copied out first, since the room is rebuilt without them further down.
    // Children without an id read as an empty string and are passed over.
    for (size_t i = 0; i < room.size(); ++i) {
        if (room[i].value("id", "") == "bp-t1") pad = room[i];
        if (room[i].value("id", "") == "t1") table = room[i];
    }
    for (Json* o : {&pad, &table}) {
        // The id and position belong to the placed instance, so they are taken off the objects
        // that become templates.
        o->erase("id");
        o->erase("position");
        (*o)["active"] = true;
    }
    (*ComponentOf(pad, "BuyPoint"))["srNo"] = 0;
    (*ComponentOf(table, "BoxCollider"))["enabled"] = true;
    // The child gets an id that is local to the template, and the table's reference to it has to
    // change in the same step or it would point at nothing.
    table["children"][0]["id"] = "top";
    (*ComponentOf(table, "Table"))["tableTopTramsform"]["ref"] = "top";
    Json placed = Json::array();
    for (auto& child : room)
        if (child.value("id", "") != "bp-t1" && child.value("id", "") != "t1") placed.push_back(child);
    if (asParts) {
        pad["id"] = "pad";
        table["id"] = "table";
        (*ComponentOf(pad, "BuyPoint"))["objectToUnlock"]["ref"] = "table";
        // Both objects share one template here, so the pad can name its table by the plain local
        // id. From outside, the same pad is reached through the instance, as \"corner/pad\".
        doc["templates"]["Corner"] = {{"name", "Corner"}, {"children", Json::array({table, pad})}};
        placed.push_back({{"instance", "Corner"}, {"id", "corner"}, {"position", {-12, 0, 0}}});
        SetupList(doc)[0]["ref"] = "corner/pad";
    } else {
        (*ComponentOf(pad, "BuyPoint")).erase("objectToUnlock");
        // The pad's template holds no guarded object, because the table lies outside it. The
        // placed instance supplies the reference as an override. Both instances keep the old ids,
        // so the set-up list needs no change.
        doc["templates"]["TablePad"] = pad;
        doc["templates"]["Table"] = table;
        placed.push_back({{"instance", "Table"}, {"id", "t1"}, {"position", {-12, 0, 8}}});
        placed.push_back({{"instance", "TablePad"}, {"id", "bp-t1"}, {"position", {-12, 0, 0}},
                          {"overrides", {{"BuyPoint.objectToUnlock", {{"ref", "t1"}}}}}});
    }
    room = placed;
    return doc;
}

TEST(BuyPointSetup, PreparingKeepsTheSetUpOfBuyPointsInsideInstances) {
    struct Case {
        const char* name;
        bool asParts;
        const char *pad, *table;
    } cases[] = {{"instances of their own", false, "bp-t1", "t1"}, {"parts of an instance", true, "corner/pad", "corner/table"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json doc = WithInstances(c.asParts);
        std::string error;
        ASSERT_EQ(Prepare(doc, error), 6) << error;
        EXPECT_NE(doc.dump().find("\"instance\""), std::string::npos) << "written back as instances";
        // A second run on the result has to find the same six buy points and leave the document
        // equal, which also covers values written as overrides on an instance.
        Json again = doc;
        ASSERT_EQ(Prepare(again, error), 6) << error;
        EXPECT_EQ(again, doc) << "preparing the prepared form changes nothing";

        // The prepared document is played too, since a correct count does not prove that the
        // loader accepts the values stored for objects inside instances.
        SceneFile file(std::string("setup-instances-") + (c.asParts ? "parts" : "roots"), doc);
        TestWorld w(file.Path());
        w.Step();
        eng::GameObject* pad = w.ById(c.pad);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->name, names::BuyPointNamePrefix + std::string("0"));
        EXPECT_EQ(Bp(w, c.pad)->srNo, 1);
        EXPECT_TRUE(pad->ActiveInHierarchy()) << "shown by the set-up, as every listed buy point";
        EXPECT_FALSE(w.ById(c.table)->ActiveSelf()) << "what it guards is hidden";
        EXPECT_FALSE(w.ById(c.table)->GetComponent<eng::BoxCollider>()->enabled) << "a guarded table's zone is off";
    }
}

TEST(BuyPointSetup, PreparingRefusesWhatItCannotNumber) {
    struct Case {
        const char* name;
        void (*edit)(Json&);
        const char* message;
    } cases[] = {
        {"not a scene", [](Json& d) { d = Json::array(); }, "expected a scene"},
        {"no set-up",
         [](Json& d) { ObjectById(d, "setup")->erase("components"); },
         "no NavMeshBakeEditor"},
        {"entry that is not a buy point",
         [](Json& d) { SetupList(d)[1]["ref"] = "t1"; },
         "/buyPoints/1: object \"t1\" has no BuyPoint"},
        {"guarded object without an id",
         [](Json& d) { (*ComponentOf(*ObjectById(d, "bp-area"), "BuyPoint"))["objectToUnlock"] = nullptr; },
         "guards no object"},
    };
    // Each case starts from a fresh fixture, so one edit cannot hide behind another. The messages
    // are matched in part, which leaves their wording around the tested words free.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json doc = ReadJson(kScene);
        c.edit(doc);
        std::string error;
        EXPECT_EQ(Prepare(doc, error), -1);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(BuyPointSetup, TheLoaderRefusesBuyPointsTheGameCannotPlay) {
    struct Case {
        const char* name;
        void (*edit)(Json&);
        std::vector<std::string> message;
    } cases[] = {
        {"price below 1", [](Json& d) { (*ComponentOf(*ObjectById(d, "bp-area"), "BuyPoint"))["purchaseAmount"] = 0; },
         {"/purchaseAmount", "at least 1"}},
        {"table buy point without a customer source in its room",
         [](Json& d) { (*ObjectById(d, "room"))["children"].erase(0); },
         {"/components/0", "CustomerSpawner under its parent or grandparent"}},
        {"table buy point whose source is further up than its grandparent",
         [](Json& d) {
             // bp-t2 sits in Group with the room as its grandparent. Wrapping Group in Wing makes
             // Wing the grandparent and puts the room's source one level too far up. The copy
             // replaces the element in place, so the loop over the children stays valid.
             for (auto& child : (*ObjectById(d, "room"))["children"])
                 if (child["name"] == "Group") child = {{"name", "Wing"}, {"children", Json::array({child})}};
         },
         {"CustomerSpawner under its parent or grandparent"}},
        {"serial that is not the place in the list",
         [](Json& d) { (*ComponentOf(*ObjectById(d, "bp-area"), "BuyPoint"))["srNo"] = 7; },
         {"/buyPoints/2", "srNo 7 but its place gives 3", "--prepare-scene"}},
        {"listed buy point stored shown", [](Json& d) { (*ObjectById(d, "bp-none"))["active"] = true; },
         {"/buyPoints/3", "stored hidden"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json doc = ReadJson(kScene);
        c.edit(doc);
        try {
            Load(doc);
            // Reached only if loading did not throw. Without it, an accepted scene would pass the
            // case in silence.
            ADD_FAILURE() << "the scene was accepted";
        } catch (const eng::LoadError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("edited.json"), std::string::npos) << what;
            // Each listed part must occur in the message. Places in it count from 0 while serials
            // count from 1, so \"/buyPoints/2\" goes with a place that gives 3.
            for (auto& part : c.message) EXPECT_NE(what.find(part), std::string::npos) << what;
        }
    }
    // The unedited fixture must load, which ties the refusals above to their edits and not to a
    // fault common to them.
    EXPECT_NO_THROW(Load(ReadJson(kScene))) << "a table buy point finds its source through the grandparent";
}

}  // namespace
