/*
 * Checks loading of scene files into a Scene: fields, references, templates and layers, writing a
 * description back, refusal of broken files, and the state dump. The Part component counts its
 * Awake calls in one global counter that is reset before each test, so the tests can tell that
 * checking templates wakes nothing and that a refused file leaves neither objects nor calls
 * behind. JSON already parsed goes to LoadSceneJson; faults of the text itself, of files and of
 * asset paths go through LoadSceneFile, where the message names the real path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "tests/support/TempPath.h"

using namespace eng;

namespace {

int g_awakes = 0;

class Part : public Component {
public:
    int count = 0;
    // The template Crate leaves speed unset, so this default is what reading or copying the
    // template must give.
    float speed = 1.5f;
    std::string label;
    Vec3 offset;
    Ref<GameObject> target;
    Ref<Part> peer;
    Prefab spawn;
    std::vector<std::string> names;
    Vec2 extent;
    std::string picture;
    int pressed = 0;
    // Registers the members under the names the JSON uses. References are resolved to objects or
    // components, a picture is checked against the assets folder, and state is refused when a file
    // sets it.
    static void Reflect(Reflector<Part>& r) {
        r.Field("count", &Part::count)
            .Field("speed", &Part::speed)
            .Field("label", &Part::label)
            .Field("offset", &Part::offset)
            .Ref("target", &Part::target)
            .Ref("peer", &Part::peer)
            .Field("spawn", &Part::spawn)
            .Field("names", &Part::names)
            .Field("extent", &Part::extent)
            .Picture("picture", &Part::picture)
            .State("pressed", &Part::pressed)
            .Method("Press", &Part::Press);
    }
    void Awake() override { ++g_awakes; }
    void Press() { ++pressed; }
};

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Instance().Register<Part>("Part");
        g_awakes = 0;
    }
    Scene scene;
};

// Room's target is Door and Door's peer is Room's Part, so one of the two references names an
// object not yet read, whichever comes first. Door is inactive, and Crate has a Part on each of
// its two objects; the Awake counts in the tests follow from this.
const char* kScene = R"({
  "layers": ["Default", "Food"],
  "templates": {
    "Crate": {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "Part", "count": 7, "target": {"ref": "lid"}, "peer": {"ref": "lid"}}],
              "children": [{"id": "lid", "name": "Lid", "components": [{"type": "Part", "label": "lid"}]}]}
  },
  "objects": [
    {"id": "room", "name": "Room", "tag": "RoomTag", "layer": "Food", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Part", "count": 3, "speed": 2, "label": "room", "offset": [1, 0, 0],
                     "target": {"ref": "door"}, "spawn": {"template": "Crate"}, "names": ["a", "b"]}],
     "children": [{"id": "door", "name": "Door", "active": false, "components": [{"type": "Part", "peer": {"ref": "room"}}]}]}
  ]
})";

TEST_F(SceneLoaderTest, LoadsFieldsReferencesAndActivity) {
    LoadSceneJson(scene, Json::parse(kScene), "fixture.json");
    GameObject* room = scene.FindBySceneId("room");
    ASSERT_NE(room, nullptr);
    auto* part = room->GetComponent<Part>();
    EXPECT_EQ(part->count, 3);
    EXPECT_FLOAT_EQ(part->speed, 2);
    EXPECT_EQ(part->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(room->tag, "RoomTag");
    // The layer is the index in the file's own list: "Food" is second in ["Default", "Food"],
    // hence 1.
    EXPECT_EQ(room->layer, 1);
    GameObject* door = scene.FindBySceneId("door");
    EXPECT_EQ(part->target.Get(), door);
    EXPECT_EQ(door->GetComponent<Part>()->peer.Get(), part);
    EXPECT_FALSE(door->ActiveSelf());
    EXPECT_EQ(g_awakes, 1) << "only the active object's component awoke; templates are checked without creation calls";
    // Awake was put off while the object was inactive and runs when it is activated.
    door->SetActive(true);
    EXPECT_EQ(g_awakes, 2);
}

// Two copies of Crate are made, and each must refer to its own lid. The references in the template
// name parts of the template, so copying them as they stand would tie both copies to the same
// object.
TEST_F(SceneLoaderTest, InstantiationRemapsTheTemplatesOwnReferences) {
    LoadSceneJson(scene, Json::parse(kScene), "fixture.json");
    GameObject* room = scene.FindBySceneId("room");
    Prefab crate = room->GetComponent<Part>()->spawn;
    GameObject* a = Instantiate(scene, crate, {5, 0, 0}, Quat::Identity(), room);
    GameObject* b = Instantiate(scene, crate, {9, 0, 0}, Quat::Identity(), room);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Parent(), room);
    // Room stands at (1, 2, 3) and is turned by 90 degrees, so a position taken as local would not
    // end at x = 5.
    EXPECT_NEAR(a->transform.Position().x, 5, 1e-4) << "parenting keeps the world placement";
    auto* pa = a->GetComponent<Part>();
    auto* pb = b->GetComponent<Part>();
    EXPECT_EQ(pa->target.Get(), a->Child(0));
    EXPECT_EQ(pb->target.Get(), b->Child(0));
    EXPECT_EQ(pa->peer.Get(), a->Child(0)->GetComponent<Part>());
    EXPECT_NEAR(TemplatePosition(scene, crate).y, 0.5f, 1e-6);
    // One for Room, and two copies with two Parts each; Door is still inactive.
    EXPECT_EQ(g_awakes, 1 + 4);
}

TEST_F(SceneLoaderTest, TemplateValuesAreReadWithoutMakingACopy) {
    LoadSceneJson(scene, Json::parse(kScene), "fixture.json");
    // Loading has already created objects and woken Room's Part, so the comparison is with these
    // numbers and not with zero.
    const size_t objects = scene.ObjectCount();
    const int awakes = g_awakes;
    Prefab crate{"Crate"};
    EXPECT_EQ(TemplateValue(scene, crate, &Part::count), 7) << "the value the template sets";
    EXPECT_FLOAT_EQ(TemplateValue(scene, crate, &Part::speed), 1.5f) << "unset: the class's default";
    // The default of Part::count is 0, so the result for a missing template equals that of one
    // which leaves the count unset.
    EXPECT_EQ(TemplateValue(scene, Prefab{"Nope"}, &Part::count), 0) << "no such template: the default";
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(g_awakes, awakes);
    // A copy made afterwards gets the same values.
    GameObject* copy = Instantiate(scene, crate, {}, Quat::Identity());
    EXPECT_EQ(copy->GetComponent<Part>()->count, 7);
    EXPECT_FLOAT_EQ(copy->GetComponent<Part>()->speed, 1.5f);
}

// Written back through the codecs, a file loads as the same scene and writes back unchanged.
TEST_F(SceneLoaderTest, ADescriptionWrittenBackLoadsTheSame) {
    // Values such as 0.1, 0.3 and 0.7 have no exact float form; the float 0.1 widened to a double
    // would print as 0.10000000149011612. The last check looks for the short form instead.
    const char* file = R"({"layers": ["Default", "Food"],
      "templates": {"T": {"name": "T", "components": [{"type": "Part", "speed": 0.1, "offset": [0.3, 1e-7, 2]}]}},
      "objects": [{"id": "a", "name": "A", "layer": "Food", "rotation": [0, 33.3, 0], "scale": [0.7, 1, 1],
                   "components": [{"type": "Part", "peer": {"ref": "b", "component": "Part"}, "spawn": {"template": "T"},
                                   "names": ["x"], "extent": [0.86, 3], "count": -4}],
                   "children": [{"id": "b", "name": "B", "active": false, "components": [{"type": "Part", "target": {"ref": "a"}}]}]}]})";
    SceneInfo& info = scene.Data<SceneInfo>();
    auto described = DescribeScene(scene, info, Json::parse(file), "a.json");
    std::string text = WriteSceneText(*described);
    Scene first, again;
    LoadSceneJson(first, Json::parse(file), "a.json");
    LoadSceneJson(again, Json::parse(text), "a.json");
    EXPECT_EQ(DumpSceneState(again).dump(), DumpSceneState(first).dump());
    // A second pass from the written text must give the same text, so saving again does not drift.
    // The scratch scene keeps this describing apart from the scenes loaded above.
    Scene scratch;
    EXPECT_EQ(WriteSceneText(*DescribeScene(scratch, scratch.Data<SceneInfo>(), Json::parse(text), "a.json")), text);
    EXPECT_NE(text.find("\"speed\": 0.1,"), std::string::npos) << "floats keep the digits they were written with: " << text;
}

// Each row holds a broken file and part of the message expected, mostly the place as a JSON
// pointer followed by the reason. Refusal must be whole: even the rows with a good object before
// the bad one leave an empty scene and no Awake call.
TEST_F(SceneLoaderTest, BadFilesAreRefusedWholeWithOneMessage) {
    struct Case {
        const char* name;
        std::string json;
        std::string mustContain;
    } cases[] = {
        {"unknown class", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: no component class is named \"Nope\""},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Part", "cuont": 1}]}]})",
         "/objects/0/components/0/cuont: unknown field of Part"},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Part", "count": "three"}]}]})",
         "/objects/0/components/0/count: expected a whole number, got \"three\""},
        {"fraction for int", R"({"objects": [{"name": "A", "components": [{"type": "Part", "count": 1.5}]}]})",
         "expected a whole number"},
        {"duplicate id", R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})",
         "/objects/1/id: the id \"x\" is used twice"},
        {"dangling ref", R"({"objects": [{"name": "A", "components": [{"type": "Part", "target": {"ref": "ghost"}}]}]})",
         "/objects/0/components/0/target: refers to \"ghost\""},
        {"ref without the component", R"({"objects": [{"id": "a", "name": "A"}, {"name": "B", "components": [{"type": "Part", "peer": {"ref": "a"}}]}]})",
         "object \"a\" has no Part"},
        {"unknown template", R"({"objects": [{"name": "A", "components": [{"type": "Part", "spawn": {"template": "T"}}]}]})",
         "no template is named \"T\""},
        {"bad template", R"({"templates": {"T": {"name": "T", "components": [{"type": "Part", "speed": []}]}}, "objects": []})",
         "/templates/T/components/0/speed: expected a number"},
        {"unknown layer", R"({"objects": [{"name": "A", "layer": "Water"}]})", "/objects/0/layer: no layer is named"},
        {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", "/objects/0/positon: unknown key"},
        {"short vector", R"({"objects": [{"name": "A", "position": [0, 0]}]})", "/objects/0/position: expected three numbers"},
        {"no objects", R"({"templates": {}})", "/objects: expected the list"},
        {"state set by the file", R"({"objects": [{"name": "A", "components": [{"type": "Part", "pressed": 2}]}]})",
         "/objects/0/components/0/pressed: \"pressed\" is state the component keeps as it runs; a scene file cannot set it"},
        {"state set by a template", R"({"templates": {"T": {"components": [{"type": "Part", "pressed": 0}]}}, "objects": []})",
         "/templates/T/components/0/pressed: \"pressed\" is state"},
    };
    for (auto& c : cases) {
        Scene s;
        try {
            LoadSceneJson(s, Json::parse(c.json), "bad.json");
            ADD_FAILURE() << c.name << ": was accepted";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("bad.json: "), std::string::npos) << c.name << ": " << msg;
            EXPECT_NE(msg.find(c.mustContain), std::string::npos) << c.name << ": " << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << "one line";
        }
        EXPECT_EQ(s.ObjectCount(), 0u) << c.name << ": nothing half-loaded";
        // The counter is not reset between cases, so zero here also speaks for the cases before
        // this one.
        EXPECT_EQ(g_awakes, 0) << c.name << ": no creation call ran";
    }
}

// The trailing comma stands on the third line of the text, and the message must name that line. A
// missing file must raise the same exception type.
TEST_F(SceneLoaderTest, MalformedJsonNamesLineAndColumn) {
    std::string path = testing_support::TempPath("malformed.json");
    std::ofstream(path) << "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n";
    try {
        LoadSceneFile(scene, path);
        FAIL() << "accepted";
    } catch (const LoadError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find(path + ": line 3"), std::string::npos) << msg;
        EXPECT_NE(msg.find("malformed JSON"), std::string::npos) << msg;
    }
    EXPECT_THROW(LoadSceneFile(scene, path + ".missing"), LoadError);
}

// Nested("[", "", "]", 3) gives "[[[]]]". With an object as the inner part, the tree is one object
// deeper than the number of times.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += open;
    s += inner;
    for (int i = 0; i < times; ++i) s += close;
    return s;
}

// Faults of the text itself, and values that would be silently changed, crash or escape later:
// each one line naming the file and where, nothing half-loaded.
TEST_F(SceneLoaderTest, BadTextsAreRefusedNamingFileAndPlace) {
    const std::string assets = testing_support::TempPath("loader_assets");
    mkdir(assets.c_str(), 0755);
    std::ofstream(assets + "/real.png") << "png";
    // Names inside the folder that lead out of it.
    ASSERT_EQ(symlink("/etc/passwd", (assets + "/out.png").c_str()), 0);
    // With this link "root/etc/passwd" has no ".." in it and still leads outside, so the name
    // alone cannot decide; the links must be followed.
    ASSERT_EQ(symlink("/", (assets + "/root").c_str()), 0);
    std::string manyObjects, manyChildren;
    // Each round adds an empty object, and the final "{}" makes one more than the bound, refused
    // at index 1000000. The copy for manyChildren is taken earlier and holds exactly 1000000:
    // together with the one scene object and T itself, the child at index 999998 is number
    // 1000001.
    for (int i = 0; i < kMaxSceneObjects; ++i) manyObjects += "{},";
    manyChildren = manyObjects;
    manyChildren.pop_back();
    manyObjects += "{}";
    // The file's outer brace is level 1 and the list at column 13 is level 2, so level 65 opens at
    // column 76. With 26 wrappers the objects are 27 deep and pass the bound of 24, while the text
    // nests only 55 levels, below its own bound of 64. 1e39 is a finite double but too large for a
    // float, whereas 1e999 is too large for either.
    struct Case {
        const char* name;
        std::string json;
        std::string mustContain;
    } cases[] = {
        {"lists nested 100000 deep", "{\"objects\": " + Nested("[", "", "]", 100000) + "}",
         "line 1, column 76: lists and objects nest deeper than 64 levels"},
        {"children nested 10000 deep",
         "{\"objects\": [" + Nested(R"({"name": "A", "children": [)", R"({"name": "B"})", "]}", 10000) + "]}",
         "nest deeper than 64 levels"},
        {"children nested past the object depth",
         "{\"objects\": [" + Nested(R"({"name": "A", "children": [)", R"({"name": "B"})", "]}", 26) + "]}",
         "objects nest deeper than 24 levels through children"},
        {"template children nested too deep",
         "{\"templates\": {\"T\": " + Nested(R"({"name": "A", "children": [)", R"({"name": "B"})", "]}", 26) +
             "}, \"objects\": []}",
         "/templates/T/children/0"},
        {"number beyond double range", "{\"objects\": [{\"name\": \"A\",\n  \"position\": [1e999, 0, 0]}]}",
         "bad.json: line 2, column 16: the number 1e999 is beyond the range of numbers"},
        {"a key twice", R"({"objects": [{"name": "A", "tag": "x", "name": "B"}]})",
         "line 1, column 40: the key \"name\" is given twice in one object"},
        {"a key twice, once escaped", R"({"objects": [{"name": "A", "n\u0061me": "B"}]})", "the key \"name\" is given twice"},
        {"unknown setting", R"({"settings": {"materails": {}}, "objects": []})", "/settings/materails: unknown setting"},
        {"bad physics cell size", R"({"settings": {"physicsCellSize": -1}, "objects": []})",
         "/settings/physicsCellSize: expected a number from 0.01 to 1000"},
        {"2D vector beyond float range", R"({"objects": [{"name": "A", "components": [{"type": "Part", "extent": [1e39, 0]}]}]})",
         "/objects/0/components/0/extent/0: expected a finite number"},
        {"3D vector beyond float range", R"({"objects": [{"name": "A", "position": [0, -1e39, 0]}]})",
         "/objects/0/position/1: expected a finite number"},
        {"negative scale", R"({"objects": [{"name": "A", "scale": [1, -1, 1]}]})",
         "/objects/0/scale: expected three numbers of 0 or more"},
        {"picture outside the assets", R"({"objects": [{"name": "A", "components": [{"type": "Part", "picture": "../../../../etc/passwd"}]}]})",
         "/objects/0/components/0/picture: the asset path \"../../../../etc/passwd\" must stay inside"},
        {"missing picture", R"({"objects": [{"name": "A", "components": [{"type": "Part", "picture": "gone.png"}]}]})",
         "/objects/0/components/0/picture: no asset file \"gone.png\""},
        {"generated picture without a name", R"({"objects": [{"name": "A", "components": [{"type": "Part", "picture": "@"}]}]})",
         "needs a name after"},
        {"a picture linked out of the assets", R"({"objects": [{"name": "A", "components": [{"type": "Part", "picture": "out.png"}]}]})",
         "/objects/0/components/0/picture: the asset \"out.png\" leads out of the assets folder"},
        {"a folder linked out of the assets", R"({"objects": [{"name": "A", "components": [{"type": "Part", "picture": "root/etc/passwd"}]}]})",
         "the asset \"root/etc/passwd\" leads out of the assets folder"},
        {"more objects than a scene may hold", "{\"objects\": [" + manyObjects + "]}",
         "/objects/1000000: the scene holds more than 1000000 objects (its objects and its templates' together)"},
        {"objects and templates beyond the bound together",
         "{\"templates\": {\"T\": {\"children\": [" + manyChildren + "]}}, \"objects\": [{}]}",
         "/templates/T/children/999998: the scene holds more than 1000000 objects"},
        {"control bytes in a name", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"No\\u0007pe\\u001b[2J\"}]}]}",
         "no component class is named \"No\\x07pe\\x1b[2J\""},
    };
    const std::string path = testing_support::TempPath("bad.json");
    LoadOptions options;
    options.assetsDir = assets;
    for (auto& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.json;
        Scene s;
        try {
            LoadSceneFile(s, path, options);
            ADD_FAILURE() << c.name << ": was accepted";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            EXPECT_EQ(msg.rfind(path + ": ", 0), 0u) << c.name << ": " << msg;
            EXPECT_NE(msg.find(c.mustContain), std::string::npos) << c.name << ": " << msg;
            // Read as unsigned, because bytes above 0x7F, as in UTF-8 text, would be negative in a
            // signed char and fail the comparison. A newline is below 0x20, so this also proves a
            // single line.
            for (unsigned char ch : msg) EXPECT_GE(ch, 0x20) << c.name << ": one line, no raw control byte";
        }
        EXPECT_EQ(s.ObjectCount(), 0u) << c.name << ": nothing half-loaded";
        EXPECT_EQ(g_awakes, 0) << c.name << ": no creation call ran";
    }

    // What the checks must still let through.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "{\"objects\": [" + Nested(R"({"name": "A", "children": [)", R"({"name": "B"})", "]}", 23) +
               R"(, {"name": "C", "scale": [0, 0, 0], "components": [{"type": "Part", "picture": "real.png", "extent": [1e-39, 3e38]}]},
                   {"name": "D", "components": [{"type": "Part", "picture": "@burger", "label": "1e999 {[", "names": ["x", "x"]}]}]})";
    // This file stays just within the bounds: 23 wrappers around B are exactly 24 objects deep,
    // scale may be 0, and 3e38 and 1e-39 both convert to finite floats. Text within a string is
    // not taken for a number or a bracket, and equal entries of a list are not repeated keys.
    Scene ok;
    LoadSceneFile(ok, path, options);
    EXPECT_EQ(ok.ObjectCount(), 24u + 2u);

    // A folder is not a scene file.
    try {
        LoadSceneFile(scene, assets, options);
        ADD_FAILURE() << "a folder was accepted";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find(assets + ": is a folder, not a file"), std::string::npos) << e.what();
    }
}

// A scene file must be a regular file of a bounded size: a device would be read without end,
// a pipe would wait for a writer.
TEST_F(SceneLoaderTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    const std::string fifo = testing_support::TempPath("scene.fifo");
    // Creating the pipe fails if the name exists, so one from an earlier run is removed.
    std::remove(fifo.c_str());
    // Nothing opens the pipe for writing, so a loader that opened it for reading in the usual way
    // would hang here instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = testing_support::TempPath("big_scene.json");
    std::ofstream(big, std::ios::binary | std::ios::trunc) << "{";
    // One byte over the bound is the smallest size that must be refused; extending the file this
    // way writes no data.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(kMaxSceneFileBytes) + 1), 0);  // sparse
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {"/dev/zero", "/dev/zero: is not a regular file (a device, a pipe or a socket)"},
        {fifo, fifo + ": is not a regular file"},
        {big, big + ": is larger than 64 MB"},
        {testing_support::TempPath("no_such_scene.json"), "cannot be read"},
    };
    for (const auto& c : cases) {
        Scene s;
        try {
            LoadSceneFile(s, c.path);
            ADD_FAILURE() << c.path << ": was accepted";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// A stop asked for (a signal's flag) ends a long load soon, leaving the scene empty.
TEST_F(SceneLoaderTest, AStopRequestEndsALoad) {
    Json doc;
    doc["objects"] = Json::array();
    // The extra pair of braces makes "components" a list with one object and not the object
    // itself.
    for (int i = 0; i < 5000; ++i) doc["objects"].push_back({{"name", "O"}, {"components", {{{"type", "Part"}}}}});
    // Set before loading, so the outcome does not depend on how fast the machine gets through the
    // 5000 objects.
    std::atomic<bool> stop{true};
    SetLoadStopFlag(&stop);
    EXPECT_THROW(LoadSceneJson(scene, doc, "long.json"), LoadStopped);
    // The loader was given the address of a local, so it must be cleared before the test ends.
    // EXPECT_THROW goes on after a failure, so this line is reached in either case.
    SetLoadStopFlag(nullptr);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(g_awakes, 0);
    LoadSceneJson(scene, doc, "long.json");
    EXPECT_EQ(scene.ObjectCount(), 5000u);
}

TEST_F(SceneLoaderTest, AssetPathsStayInsideTheAssetsFolder) {
    // The rule is stricter than staying inside: "./a.png" and "a//b.png" would not leave the
    // folder but are refused too, and "a/../../b.png" climbs out only after a step down. The good
    // names need no file behind them.
    for (const char* bad : {"/etc/passwd", "../secret.png", "a/../../b.png", "a//b.png", "C:\\x.png", "./a.png"})
        EXPECT_FALSE(IsSafeAssetPath(bad)) << bad;
    for (const char* good : {"pictures/burger.png", "a.wav", "fonts/DejaVuSans.ttf"}) EXPECT_TRUE(IsSafeAssetPath(good)) << good;
}

// Each object costs the dump the same however deep it sits (paths and placements are carried
// down, not walked up again), and the placement is the transform's own, to the bit.
TEST_F(SceneLoaderTest, StateDumpOfADeepHierarchyMatchesTheTransforms) {
    GameObject* parent = nullptr;
    std::vector<GameObject*> chain;
    for (int i = 0; i < 3000; ++i) {
        GameObject* o = scene.CreateObject(i % 2 ? "B" : "A", parent);
        // Fractions without an exact float form, and varied turns and scales, make the rounding
        // depend on the order of the calculations. A dump that multiplied in another order could
        // differ in the last bits, and the comparison below allows no tolerance.
        o->transform.SetLocalPosition({0.1f * static_cast<float>(i % 7), 1.0f / 3.0f, -0.25f});
        o->transform.SetLocalRotation(Quat::Euler({3.0f, 7.0f * static_cast<float>(i % 5), 1.0f}));
        o->transform.SetLocalScale({1.001f, 0.999f, 1.0f});
        // Object 10 is itself inactive and makes those below it inactive in the hierarchy; indices
        // 9, 10 and 11 are sampled to catch both sides of the change.
        if (i == 10) o->SetActive(false);
        chain.push_back(o);
        parent = o;
    }
    Json d = DumpSceneState(scene);
    ASSERT_EQ(d["objects"].size(), chain.size());
    for (size_t i : {size_t(0), size_t(1), size_t(9), size_t(10), size_t(11), size_t(150), size_t(299)}) {
        const Json& o = d["objects"][i];
        EXPECT_EQ(o["path"], chain[i]->Path()) << i;
        EXPECT_EQ(o["activeInHierarchy"], chain[i]->ActiveInHierarchy()) << i;
        Vec3 p = chain[i]->transform.Position();
        EXPECT_EQ(o["position"], Json::array({p.x, p.y, p.z})) << i;
    }
    // 3000 names of one letter and 2999 slashes make 5999 characters.
    EXPECT_EQ(d["objects"][2999]["path"].get<std::string>().size(), 2u * 3000 - 1);
}

TEST_F(SceneLoaderTest, StateDumpIsDeterministicAndNamesReferencesByPath) {
    // Each call builds, loads and steps a scene of its own, so a dump that held addresses or
    // leftovers of an earlier run would show up as a difference.
    auto dumpOnce = [] {
        Scene s;
        LoadSceneJson(s, Json::parse(kScene), "fixture.json");
        for (int i = 0; i < 10; ++i) s.Step(1 / 60.f);
        return DumpSceneState(s).dump();
    };
    std::string a = dumpOnce(), b = dumpOnce();
    EXPECT_EQ(a, b);
    Json d = Json::parse(a);
    EXPECT_EQ(d["frame"], 10);
    // Room and Door; the template Crate has no copy here and does not count. Door is listed
    // although it is inactive.
    ASSERT_EQ(d["objects"].size(), 2u);
    EXPECT_EQ(d["objects"][1]["path"], "Room/Door");
    EXPECT_EQ(d["objects"][0]["components"]["Part"]["target"], "Room/Door");
    EXPECT_EQ(d["objects"][0]["id"], "room");
    EXPECT_EQ(d["objects"][1]["active"], false);
}

}  // namespace
