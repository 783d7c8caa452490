/*
 * Checks how a scene file's templates become objects, how a described scene is written back as
 * text, and how included files share templates and materials. The tests build JSON around a few
 * fixed templates, load it, and follow the references of the resulting Piece components to see
 * whether they point inside their own instance or out to the scene. Writing back goes through
 * DescribeScene and WriteSceneText. The refusal tests run tables of broken files and look for the
 * place and reason in the LoadError message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"

using namespace eng;

namespace {

// Carries plain fields, a reference to an object, one to a component and a state field, so the
// same JSON form with "ref" can be tried on both kinds of reference. The names given in Reflect
// are the keys the files use.
class Piece : public Component {
public:
    int count = 0;
    std::string label;
    Ref<GameObject> target;
    Ref<Piece> peer;
    Prefab spawn;
    int seen = 0;
    static void Reflect(Reflector<Piece>& r) {
        r.Field("count", &Piece::count)
            .Field("label", &Piece::label)
            .Ref("target", &Piece::target)
            .Ref("peer", &Piece::peer)
            .Field("spawn", &Piece::spawn)
            .State("seen", &Piece::seen);
    }
};

class SceneDescriptionTest : public ::testing::Test {
protected:
    // The class must be registered before a file naming "Piece" is read. SetUp runs before each
    // test, so the registration is repeated within one process.
    void SetUp() override { Registry::Instance().Register<Piece>("Piece"); }
    Scene scene;
};

// A table with a chair that points back at it, a room holding a table, and a kiosk (a table
// with an awning of its own): the templates a level is written from.
const char* kTemplates = R"(
  "Table": {"name": "Table", "id": "top", "components": [{"type": "Piece", "count": 1, "target": {"ref": "chair"}, "peer": {"ref": "chair"}}],
            "children": [{"id": "chair", "name": "Chair", "position": [1, 0, 0],
                          "components": [{"type": "Piece", "label": "chair", "target": {"ref": "top"}, "peer": {"ref": "door"}}]}]},
  "Room": {"name": "Room", "components": [{"type": "Piece", "target": {"ref": "t"}}],
           "children": [{"instance": "Table", "id": "t", "name": "Table1", "position": [0, 0, 5], "overrides": {"Piece.count": 2}}]},
  "Kiosk": {"instance": "Table", "name": "Kiosk", "children": [{"name": "Awning", "components": [{"type": "Piece", "target": {"ref": "chair"}}]}]}
)";

// Puts the templates and a door in front of the given objects. The door is /objects/0, so the
// caller's first object is /objects/1. The text must hold at least one object, because a comma
// precedes it.
std::string Scene1(const std::string& objects) {
    return std::string(R"({"templates": {)") + kTemplates + R"(}, "objects": [{"id": "door", "name": "Door", "components": [{"type": "Piece"}]}, )" + objects + "]}";
}

Piece* PieceAt(Scene& scene, const std::string& path) {
    GameObject* o = scene.FindByPath(path);
    return o ? o->GetComponent<Piece>() : nullptr;
}

// One file holds four instances: two of Table, one of Room, which nests a Table, and one of Kiosk,
// which is itself an instance of Table. A reference is matched with the parts of its own instance,
// and a name not found there with the scene outside, so "chair" means a different object in each,
// while "door" is the same one everywhere.
TEST_F(SceneDescriptionTest, InstancesCopyTheirTemplateWithOverridesAndPartsOfTheirOwn) {
    // An override key is a path of child names, then either "Class.field" or a key of the object:
    // "Chair/Piece.label" sets a component's field, "Chair/position" places the child, and
    // "Piece.target" without a path concerns the instance's top object.
    std::string file = Scene1(R"(
      {"instance": "Table", "id": "t1", "name": "TableA", "position": [2, 0, 0],
       "overrides": {"Chair/Piece.label": "left", "Chair/position": [0, 0, 1], "Piece.target": {"ref": "door"}},
       "children": [{"name": "Vase", "components": [{"type": "Piece", "target": {"ref": "chair"}}]}]},
      {"instance": "Table", "id": "t2", "name": "TableB"},
      {"instance": "Room", "id": "room"},
      {"instance": "Kiosk", "id": "k"})");
    LoadSceneJson(scene, Json::parse(file), "level.json");

    Piece* a = PieceAt(scene, "TableA");
    Piece* aChair = PieceAt(scene, "TableA/Chair");
    ASSERT_TRUE(a && aChair);
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(a->target.Get(), scene.FindBySceneId("door")) << "an override replaces the template's reference";
    EXPECT_EQ(a->peer.Get(), aChair) << "references inside an instance name its own parts";
    EXPECT_EQ(aChair->label, "left");
    EXPECT_EQ(aChair->gameObject().transform.LocalPosition(), (Vec3{0, 0, 1}));
    EXPECT_EQ(aChair->target.Get(), &a->gameObject());
    EXPECT_EQ(aChair->peer.Get(), scene.FindBySceneId("door")->GetComponent<Piece>()) << "resolved outside, as before";
    EXPECT_EQ(PieceAt(scene, "TableA/Vase")->target.Get(), &aChair->gameObject()) << "its own children see its parts";
    EXPECT_EQ(a->gameObject().transform.LocalPosition(), (Vec3{2, 0, 0}));

    Piece* bChair = PieceAt(scene, "TableB/Chair");
    EXPECT_EQ(bChair->label, "chair") << "another instance keeps the template's values";
    EXPECT_EQ(PieceAt(scene, "TableB")->peer.Get(), bChair);
    EXPECT_EQ(scene.FindBySceneId("t2/chair"), &bChair->gameObject()) << "ids inside carry the instance's id";
    EXPECT_EQ(scene.FindBySceneId("t2"), &PieceAt(scene, "TableB")->gameObject());

    Piece* nested = PieceAt(scene, "Room/Table1");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->count, 2);
    EXPECT_EQ(PieceAt(scene, "Room")->target.Get(), &nested->gameObject());
    // Ids join at each level: the Room instance is "room", the Table within it "t", the part
    // "chair".
    EXPECT_EQ(scene.FindBySceneId("room/t/chair"), &PieceAt(scene, "Room/Table1/Chair")->gameObject());
    EXPECT_EQ(PieceAt(scene, "Kiosk/Awning")->target.Get(), &PieceAt(scene, "Kiosk/Chair")->gameObject())
        << "a template made of an instance adds children that see the inner parts";

    // A template holding instances copies at run time like any other.
    GameObject* copy = Instantiate(scene, Prefab{"Room"}, {0, 0, 0}, Quat{});
    ASSERT_NE(copy, nullptr);
    Piece* copied = copy->GetComponent<Piece>();
    ASSERT_NE(copied->target.Get(), nullptr);
    // The copy's target must be the Table made along with it, not the one under the Room loaded
    // from the file; the chair that Table refers to must in turn be its own child.
    EXPECT_NE(copied->target.Get(), &nested->gameObject());
    EXPECT_EQ(copied->target->GetComponent<Piece>()->peer->gameObject().name, "Chair");
    EXPECT_EQ(copied->target->GetComponent<Piece>()->peer->gameObject().Parent(), copied->target.Get());
}

// Uses an instance with an override, a component and a child of its own. Written out expanded, it
// would lose its tie to the template, so the text must keep the instance form and still load to
// the same state.
TEST_F(SceneDescriptionTest, InstancesAreWrittenBackAsInstances) {
    std::string file = Scene1(R"({"instance": "Table", "id": "t1", "name": "TableA", "rotation": [0, 90, 0],
       "overrides": {"Chair/Piece.label": "left"}, "components": [{"type": "Piece", "label": "own"}],
       "children": [{"name": "Vase", "id": "vase"}]})");
    auto described = DescribeScene(scene, scene.Data<SceneInfo>(), Json::parse(file), "a.json");
    std::string text = WriteSceneText(*described);
    Json written = Json::parse(text);
    const Json& instance = written["objects"][1];
    EXPECT_EQ(instance["instance"], "Table");
    EXPECT_EQ(instance["id"], "t1") << "the id as written, not the scene's";
    EXPECT_EQ(instance["overrides"]["Chair/Piece.label"], "left");
    // Table gives the instance a Piece too; only the one listed beside the instance is written,
    // and below only Vase, not the template's Chair.
    EXPECT_EQ(instance["components"].size(), 1u) << "only what the instance adds";
    EXPECT_EQ(instance["children"].size(), 1u);
    EXPECT_EQ(instance["children"][0]["id"], "vase");
    EXPECT_FALSE(instance.contains("position"));
    Scene first, again;
    LoadSceneJson(first, Json::parse(file), "a.json");
    LoadSceneJson(again, Json::parse(text), "a.json");
    EXPECT_EQ(DumpSceneState(again).dump(), DumpSceneState(first).dump());
}

// Each row gives a broken file and the text its message must contain. Places are JSON pointers, in
// which a "/" within a key is written "~1", so the override "Chair/Piece.count" appears as
// "Chair~1Piece.count".
TEST_F(SceneDescriptionTest, BadInstancesAreRefusedNamingThePlace) {
    struct Case {
        const char* name;
        // When not empty, extraTemplates ends with a comma, because the common templates follow
        // it. Objects equal to "[]" means no object beyond the door. In the last row the instance
        // "t" makes its chair "t/chair", an id the plain object after it then claims again.
        std::string extraTemplates, objects, mustContain;
    } cases[] = {
        {"unknown template", "", R"({"instance": "Sofa"})", "/objects/1/instance: no template is named \"Sofa\""},
        {"template containing itself", R"("Loop": {"children": [{"instance": "Loop"}]},)", "[]",
         "/templates/Loop/children/0/instance: templates contain each other: Loop -> Loop"},
        {"templates containing each other", R"("A": {"children": [{"instance": "B"}]}, "B": {"instance": "A"},)",
         R"({"instance": "A"})", "/templates/B/instance: templates contain each other: A -> B -> A"},
        {"unknown child", "", R"({"instance": "Table", "overrides": {"Stool/Piece.count": 1}})",
         "/objects/1/overrides/Stool~1Piece.count: \"Table\" has no child named \"Stool\" (children: Chair)"},
        {"unknown class", "", R"({"instance": "Table", "overrides": {"Chair/Peice.count": 1}})",
         "/objects/1/overrides/Chair~1Peice.count: no component class is named \"Peice\""},
        {"component missing", R"("Bare": {"name": "Bare"},)", R"({"instance": "Bare", "overrides": {"Piece.count": 1}})",
         "\"Bare\" has no Piece"},
        {"unknown field", "", R"({"instance": "Table", "overrides": {"Piece.cuont": 1}})",
         "/objects/1/overrides/Piece.cuont: unknown field of Piece"},
        {"state field", "", R"({"instance": "Table", "overrides": {"Piece.seen": 1}})", "\"seen\" is state"},
        {"wrong type", "", R"({"instance": "Table", "overrides": {"Chair/Piece.count": "two"}})",
         "/objects/1/overrides/Chair~1Piece.count: expected a whole number"},
        {"own key in overrides", "", R"({"instance": "Table", "overrides": {"position": [0, 0, 0]}})",
         "is set beside \"instance\""},
        {"unknown key of a part", "", R"({"instance": "Table", "overrides": {"Chair/colour": 1}})",
         "an override names \"Class.field\""},
        {"same name twice", R"("Pair": {"children": [{"name": "Leg"}, {"name": "Leg"}]},)",
         R"({"instance": "Pair", "overrides": {"Leg/position": [0, 0, 0]}})", "2 children of \"GameObject\" are named \"Leg\""},
        {"unknown instance key", "", R"({"instance": "Table", "colour": 1})", "/objects/1/colour: unknown key of an instance"},
        {"dangling reference in an override", "", R"({"instance": "Table", "overrides": {"Piece.target": {"ref": "ghost"}}})",
         "/objects/1/overrides/Piece.target: refers to \"ghost\""},
        {"id twice in an instance", "", R"({"instance": "Table", "children": [{"id": "chair"}]})",
         "/objects/1/children/0/id: the id \"chair\" is used twice in this instance"},
        {"scene id taken", "", R"({"instance": "Table", "id": "t"}, {"id": "t/chair"})", "/objects/2/id: the id \"t/chair\" is used twice"},
    };
    for (auto& c : cases) {
        std::string file = std::string(R"({"templates": {)") + c.extraTemplates + kTemplates +
                           R"(}, "objects": [{"id": "door", "name": "Door", "components": [{"type": "Piece"}]})" + (c.objects == "[]" ? "" : ", " + c.objects) + "]}";
        // A scene of its own for each case, so the count of 0 below shows that this refusal left
        // nothing behind.
        Scene s;
        try {
            LoadSceneJson(s, Json::parse(file), "bad.json");
            ADD_FAILURE() << c.name << ": was accepted";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustContain), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(s.ObjectCount(), 0u) << c.name;
    }
}


// A folder of scene files for one test, removed afterwards.
class SceneFolder {
public:
    // The process id keeps test processes running at once apart. A folder left by an earlier run
    // is cleared first, since old files or an old link would disturb the test.
    explicit SceneFolder(const std::string& name) : dir_("/tmp/restaurant-include-" + name + "-" + std::to_string(getpid())) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ + "/levels");
    }
    ~SceneFolder() {
        // With an error code, remove_all reports a failure without throwing a filesystem
        // exception, which must not leave a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // The name may begin with "levels/", a folder the constructor made; a stream would not create
    // it. An existing file is replaced. Returns the full path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + "/" + name) << text;
        return dir_ + "/" + name;
    }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

// Tile clashes with a material of the level that includes this, Table holds an inner reference,
// and NotTaken is an object that must not come along.
const char* kShared = R"({"settings": {"materials": {"Wood": {"color": [1, 0, 0, 1]}, "Tile": {"color": [0, 1, 0, 1]}}},
  "templates": {"Table": {"name": "Table", "id": "top", "components": [{"type": "Piece", "count": 3, "target": {"ref": "chair"}}],
                          "children": [{"id": "chair", "name": "Chair"}]}},
  "objects": [{"name": "NotTaken"}]})";

// The level takes Table from the shared file and overrides its count of 3 with 4. Wood comes from
// the include, while Tile, given in both, keeps the level's blue instead of the shared green.
TEST_F(SceneDescriptionTest, AnIncludedFileGivesItsTemplatesAndMaterialsAndIsNotWrittenBack) {
    SceneFolder folder("gives");
    folder.Write("shared.json", kShared);
    const std::string level = folder.Write("level.json", R"({"include": ["shared.json"],
      "settings": {"materials": {"Tile": {"color": [0, 0, 1, 1]}}},
      "objects": [{"instance": "Table", "id": "t1", "overrides": {"Piece.count": 4}}]})");
    LoadSceneFile(scene, level);
    ASSERT_NE(scene.FindBySceneId("t1"), nullptr);
    EXPECT_EQ(scene.FindBySceneId("t1")->GetComponent<Piece>()->count, 4);
    EXPECT_EQ(scene.FindBySceneId("t1")->GetComponent<Piece>()->target.Get(), scene.FindBySceneId("t1/chair"));
    EXPECT_EQ(scene.FindByPath("NotTaken"), nullptr) << "only templates and materials are taken";
    const Json& materials = scene.Data<SceneInfo>().Settings()["materials"];
    EXPECT_EQ(materials["Wood"]["color"], Json::parse("[1, 0, 0, 1]"));
    EXPECT_EQ(materials["Tile"]["color"], Json::parse("[0, 0, 1, 1]")) << "the file's own material wins";

    // Describing gets the level's path along with the parsed text, since the include is named
    // relative to the level's folder.
    Scene other;
    std::string text = WriteSceneText(*DescribeScene(other, other.Data<SceneInfo>(), Json::parse(std::ifstream(level)), level));
    Json written = Json::parse(text);
    EXPECT_EQ(written["include"], Json::parse(R"(["shared.json"])"));
    // Indexing a missing key of a non-const Json adds a null, and contains is false for null. The
    // check therefore also holds when nothing was written under "templates" at all.
    EXPECT_FALSE(written["templates"].contains("Table")) << "the included template stays in its file";
    EXPECT_FALSE(written["settings"]["materials"].contains("Wood"));
}

// The circle is reported where it closes: the level includes a.json, that includes b.json, and
// that includes a.json again, which gives /include/0/include/0/include/0. Two files giving Table
// are refused too, and the message names both places.
TEST_F(SceneDescriptionTest, IncludesOutsideTheFolderOrInACircleAreRefused) {
    struct Case {
        const char* name;
        std::string include, mustContain;
    } cases[] = {
        {"a parent folder", R"(["../shared.json"])", "/include/0: an include is a path inside the scene's folder"},
        {"an absolute path", R"(["/etc/hostname"])", "/include/0: an include is a path inside the scene's folder"},
        {"a link out of the folder", R"(["out.json"])", "lies outside the scene's folder"},
        {"a missing file", R"(["ghost.json"])", "/include/0: " },
        {"not a list", R"("shared.json")", "/include: expected a list of scene files"},
        {"a circle", R"(["a.json"])", "/include/0/include/0/include/0: scene files include each other: "},
        {"a template twice", R"(["shared.json", "again.json"])", "/include/1/templates/Table: the template \"Table\" is given twice, also at /include/0/templates/Table"},
        {"a broken included template", R"(["broken.json"])", "/include/0/templates/Stool/components/0/count: expected a whole number"},
    };
    SceneFolder folder("refused");
    folder.Write("shared.json", kShared);
    folder.Write("again.json", kShared);
    folder.Write("a.json", R"({"include": ["b.json"], "objects": []})");
    folder.Write("b.json", R"({"include": ["a.json"], "objects": []})");
    folder.Write("broken.json", R"({"templates": {"Stool": {"components": [{"type": "Piece", "count": "two"}]}}, "objects": []})");
    // A real scene file outside the folder, so that the link to it is refused for where it leads
    // and not for lack of a file.
    std::ofstream(folder.Dir() + "/../restaurant-include-outside.json") << kShared;
    ASSERT_EQ(symlink((folder.Dir() + "/../restaurant-include-outside.json").c_str(), (folder.Dir() + "/levels/out.json").c_str()), 0);
    for (auto& c : cases) {
        const std::string level = folder.Write(std::string("levels/") + "level.json",
                                               R"({"include": )" + c.include + R"(, "objects": [{"instance": "Table"}]})");
        // The link lies in levels/, the other files beside it.
        const std::string file = c.name == std::string("a link out of the folder") ? level
                                 : folder.Write("level.json", R"({"include": )" + c.include + R"(, "objects": []})");
        Scene s;
        try {
            LoadSceneFile(s, file);
            ADD_FAILURE() << c.name << ": was accepted";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustContain), std::string::npos) << c.name << ": " << e.what();
            // Searching with rfind at position 0 tests the beginning: the message starts with the
            // file that was loaded, even when the fault lies in an included one.
            EXPECT_EQ(std::string(e.what()).rfind(file + ": /include", 0), 0u) << c.name << ": " << e.what();
        }
    }
    // The path passes through the test folder by way of "..", so the file must be removed while
    // that folder still exists, before the destructor runs.
    std::remove((folder.Dir() + "/../restaurant-include-outside.json").c_str());
}

}  // namespace
