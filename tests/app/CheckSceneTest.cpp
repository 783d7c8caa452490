/*
 * Runs the game binary in its scene-checking mode on a good and a broken scene, looking at exit
 * code, stdout and stderr separately, then compares the committed scene-format document with the
 * text the linked code generates. The last test starts no process, so it covers the generator and
 * not the command-line option.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/CheckScene.h"
#include "tests/support/TempPath.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int code;
    std::string out, err;
};

// The outputs are read only after the shell command has ended. Both file names are fixed, so a
// second call replaces the first one's text; the returned strings are copies and stay valid.
Outcome Restaurant(const std::string& args) {
    std::string out = testing_support::TempPath("check_out.txt"), err = testing_support::TempPath("check_err.txt");
    int status = std::system(("'" + std::string(RESTAURANT_BINARY) + "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
}

TEST(CheckScene, TheShippedSceneIsSummedUpForADesigner) {
    Outcome r = Restaurant("--check-scene '" + std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json'");
    ASSERT_EQ(r.code, 0) << r.err;
    // Each fragment is searched for on its own, so their order is not checked. The line break
    // after Room1 matters: it proves that no "hidden" note follows, unlike Room2. Prices are left
    // out, so rebalancing does not break the test.
    for (const char* said : {"default.json: ok", "rooms: 2", "  Room1\n", "  Room2 (hidden until bought)",
                             "    menu: Burger @burger, Fries @fries", "    counter room1-counter: Burger, Fries",
                             "buy points, in order:", "1. BuyPoint0: ", ", table, opens ", ", area, opens Restaurant/Room2",
                             "hiring spots:", "first unlock: "})
        EXPECT_NE(r.out.find(said), std::string::npos) << said << " in:\n" << r.out;
}

TEST(CheckScene, ABrokenSceneGivesTheLoadersMessageAndExit2) {
    std::string path = testing_support::TempPath("broken.json");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game reads it.
    std::ofstream(path) << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    Outcome r = Restaurant("--check-scene '" + path + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("/objects/0/components/0/type: no component class is named \"Nope\""), std::string::npos) << r.err;
}

TEST(SceneReference, TheCommittedReferenceIsTheOneTheClassesWrite) {
    const std::string committed = Slurp(std::string(RESTAURANT_SOURCE_DIR) + "/docs/scene-format.md");
    // Comparing inside EXPECT_TRUE keeps a failure to the hint below instead of printing two whole
    // documents.
    EXPECT_TRUE(committed == app::SceneReferenceText())
        << "docs/scene-format.md is stale; run: restaurant --scene-reference docs/scene-format.md";
    // Equality alone would also hold for two empty texts; these samples make sure that the
    // document has real content.
    for (const char* said : {"### BuyPoint", "| `purchaseAmount` | design | whole number | `100` | at least 1 coins |",
                             "## Templates and instances", "made by a counter of that room"})
        EXPECT_NE(committed.find(said), std::string::npos) << said;
}

}  // namespace
