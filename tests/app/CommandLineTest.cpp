/*
 * Drives the built executable from outside, as a user would, and judges it by exit code, stdout,
 * stderr and the files it leaves. Most tests build one shell-quoted argument string, pass it
 * through Restaurant and compare the returned Outcome; a few use popen, system or fork to control
 * the environment or send a signal. State passes between runs through save databases, replays and
 * JSON state dumps, so the order of runs within a test matters. The cases expect exit 2 for
 * refused arguments and scenes, exit 1 for a save that cannot be used, and a single line on stderr
 * for most refusals.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>

#include "tests/support/RunExecutable.h"
#include "tests/support/TempPath.h"
#ifdef RESTAURANT_HAS_WINDOW
#include "engine/platform/sdl/SdlWindow.h"
#endif

namespace {

using testing_support::Outcome;
using testing_support::Slurp;

// The prefix keeps these files apart from those of other test sources, such as the ones that use
// "files_".
std::string Temp(const std::string& name) { return testing_support::TempPath("cli_" + name); }

// Runs the real executable; arguments are given as one shell-quoted string.
Outcome Restaurant(const std::string& args) { return testing_support::RunExecutable(RESTAURANT_BINARY, args, "cli_"); }

// Counts newline characters, not pieces of text: "a\nb" gives 1 and "a" gives 0. A check for
// exactly 1 therefore also demands that the message ends its line.
int Lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(CommandLineTest, HelpAndVersion) {
    Outcome help = Restaurant("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--state-out"), std::string::npos);
    Outcome version = Restaurant("--version");
    EXPECT_EQ(version.code, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the result is 0 or npos.
    EXPECT_EQ(version.out.rfind("restaurant ", 0), 0u);
}

// The help says what an option really does: these run headless even without --headless, and a
// recording is made of any run.
TEST(CommandLineTest, HelpSaysWhatRunsHeadlessAndWhatIsRecorded) {
    const std::string help = Restaurant("--help").out;
    const char* lines[] = {
        "  --bench              implies --headless",
        "  --report DIR         implies --headless",
        "  --record FILE        write the input of the run (live, replayed or the bot's)",
    };
    // The match is on exact text, column padding included, so realigning the help's columns means
    // changing these strings too.
    for (const char* line : lines) EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
}

#ifdef RESTAURANT_HAS_WINDOW
// A newcomer's first commands: the help names the window's real size, and with no display the
// game says so in one line.
TEST(CommandLineTest, HelpNamesTheWindowsDefaultSize) {
    // Default-constructed on purpose: the expected size comes from the struct's own defaults, so
    // the help has to follow when those change.
    const eng::WindowOptions window;
    const std::string size = std::to_string(window.width) + "x" + std::to_string(window.height);
    Outcome help = Restaurant("--help");
    EXPECT_NE(help.out.find("--screen WxH         window size in points (default " + size), std::string::npos)
        << help.out;
}

TEST(CommandLineTest, WithoutADisplayAWindowRunSaysSoOnce) {
    // Unsetting the display variables for this one command makes the result the same on a desktop
    // and on a build machine. stderr is merged into stdout because popen reads only the latter.
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR '") +
                            RESTAURANT_BINARY + "' --seconds 1 --save :memory: 2>&1";
    std::string said;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // A longer line arrives in several pieces and is joined again in said. Reading goes on to end
    // of file before pclose, so the program never writes into a closed pipe.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    const int status = pclose(p);
    // The exit code has meaning only after a normal exit; a death by signal is turned into -1,
    // which cannot equal 2.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_EQ(Lines(said), 1) << said;
    // Equal first and last positions mean the phrase is not repeated within the line.
    EXPECT_EQ(said.find("no display"), said.rfind("no display")) << said;
    EXPECT_NE(said.find("use --headless"), std::string::npos) << said;
}
#endif

TEST(CommandLineTest, BenchReportsTheCostOfAFrame) {
    Outcome r = Restaurant("--bench --seconds 1 --save :memory:");
    EXPECT_EQ(r.code, 0) << r.err;
    // One second of game time must give 60 frames, so this also pins the default step of 60 frames
    // a second.
    EXPECT_NE(r.out.find("frames 60, thread CPU per frame (logic, end of frame, store tick): mean "), std::string::npos)
        << r.out;
    // Every stage has its line; headless makes no draw list.
    for (const char* line : {"\n  physics ", "\n  navigation ", "\n  store ", "\n  render list      -\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(CommandLineTest, BadArgumentsGetOneLineNamingThemAndExit2) {
    struct Case {
        // args goes through the shell: quotes deliver an empty value or a leading space as a real
        // argument, and the $'...' case delivers a control byte, which the message must show as
        // the visible text \x01. names is a part of the expected message, from the bare option up
        // to nearly the whole sentence. The seed 18446744073709551616 is 2^64, one more than an
        // unsigned 64-bit number holds, so it must be refused and not wrapped to 0.
        std::string args, names;
    } cases[] = {
        {"--bogus", "--bogus"},          {"--fps abc", "--fps"},           {"--fps 0", "--fps"},
        {"--seconds", "--seconds"},      {"--screen 720", "--screen"},     {"--screen 72.5x100", "--screen"},
        {"--seed -3", "--seed"},         {"--out x.json", "--out"},        {"--prepare-scene a.json", "--prepare-scene"},
        // Strict numbers: what strtod alone would take.
        {"--seconds 0x10", "--seconds"}, {"--seconds ' 5'", "--seconds"}, {"--seconds 5s", "--seconds"},
        {"--seconds inf", "--seconds"},  {"--fps 1e2", "--fps"},           {"--seed ' -1'", "--seed"},
        {"--seed ' 5'", "--seed"},       {"--seed 18446744073709551616", "--seed"}, {"--seed 0x10", "--seed"},
        {"--screen 1e3x1e3", "--screen"}, {"--screen ' 720x1280'", "--screen"}, {"--screen 720x-1280", "--screen"},
        // Paths: empty, or in a folder that is not there.
        {"--save ''", "--save"},         {"--scene ''", "--scene"},        {"--state-out ''", "--state-out"},
        {"--headless --save /nonexistent/folder/progress.db", "--save: the folder /nonexistent/folder does not exist"},
        {"--headless --save :memory: --state-out /nonexistent/folder/s.json", "--state-out: the folder"},
        {"--headless --save :memory: --record /nonexistent/folder/r.replay", "--record: the folder"},
        {"--headless --save :memory: --input /", "/: is a folder, not a file"},
        {"$'--bo\\x01gus'", "--bo\\x01gus: unknown option"},
        // Ranges as people write them.
        {"--seconds 20000000", "--seconds: \"20000000\" is not a number from 0 to 10000000"},
        {"--fps 0.5", "--fps: \"0.5\" is not a number from 1 to 1000"},
        {"--screen 8x100", "--screen: \"8\" is not a whole number from 16 to 16384"},
        {"--now -5", "--now"},           {"--now 1.5", "--now"},           {"--now soon", "--now"},
        {"--now 999999999999", "--now: \"999999999999\" is not a whole number from 0 to 253402300799"},
    };
    for (auto& c : cases) {
        Outcome r = Restaurant(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        // args is printed with the failure because the cases share one loop and would otherwise
        // look alike.
        EXPECT_EQ(Lines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << c.args << ": " << r.err;
    }
}

// Scene files that load wrongly, crash, hang or reach outside the assets: each is refused before
// play with exit 2 and one line naming the file and where.
TEST(CommandLineTest, BadScenesAreRefusedBeforePlayWithExit2) {
    // Wraps one component as the sole component of the sole object, which is why the expected
    // locations of these cases begin with /objects/0/components/0.
    auto object = [](const std::string& components) {
        return R"({"objects": [{"name": "A", "components": [)" + components + "]}]}";
    };
    // The reported column follows from the depth. The text before the brackets takes 12 characters
    // and opens one level, so bracket n stands at column 12 + n and opens level n + 1. Column 76
    // is bracket 64, the one that opens level 65: 64 levels pass and the next is refused.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "[";
    for (int i = 0; i < 100000; ++i) deep += "]";
    std::string deepChildren = R"({"name": "Leaf"})";
    // Grows from the innermost object outwards. A wrapper adds 27 characters and two levels, an
    // object and its list. After the 13 characters and two levels of the outer text, 31 wrappers
    // reach level 64 at column 13 + 31 * 27 = 850, so level 65 opens at column 851, the column the
    // case expects. Changing the wrapper's text moves that number.
    for (int i = 0; i < 10000; ++i) deepChildren = R"({"name": "A", "children": [)" + deepChildren + "]}";
    // 40 floors of 200 m by 200 m, 3 m apart: each alone is a bake the bound allows.
    std::string stacked = R"({"objects": [)";
    // The expected 1.6e+08 cells are 40 floors of 4e+06 each, or 100 cells to a square metre over
    // 200 m by 200 m. The single wide floor follows the same rate: 1e+10 square metres give 1e+12
    // cells. The floors overlap in plan, so the total shows that they are added up and not merged.
    for (int i = 0; i < 40; ++i)
        stacked += std::string(i ? "," : "") + R"({"name": "Floor", "position": [0, )" + std::to_string(3 * i) +
                   R"(, 0], "scale": [200, 1, 200], "components": [{"type": "NavWalkable", "size": [1, 0.1, 1]}]})";
    stacked += "]}";
    struct Case {
        const char* name;
        std::string json;
        std::string says;
    } cases[] = {
        {"a floor too wide to bake", R"({"objects": [{"name": "Floor", "scale": [100000, 1, 100000],
            "components": [{"type": "NavWalkable", "size": [1, 0.1, 1]}]}]})",
         ": /objects/0/components/0: the walkable floors need 1e+12 navigation cells"},
        {"floors each within the bound, stacked beyond it", stacked,
         ": /objects/0/components/0: the walkable floors need 1.6e+08 navigation cells (each floor counted"},
        {"lists nested 100000 deep", "{\"objects\": " + deep + "}", ": line 1, column 76: lists and objects nest deeper"},
        {"objects nested 10000 deep", "{\"objects\": [" + deepChildren + "]}", ": line 1, column 851: lists and objects nest deeper"},
        {"HUD picture outside the assets", object(R"({"type": "UiImage", "sprite": "../../../../etc/passwd"})"),
         ": /objects/0/components/0/sprite: the asset path \"../../../../etc/passwd\" must stay inside"},
        {"missing sprite picture", object(R"({"type": "SpriteRenderer", "sprite": "pictures/none.png"})"),
         ": /objects/0/components/0/sprite: no asset file \"pictures/none.png\""},
        {"number beyond range", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
         ": line 1, column 41: the number 1e999 is beyond the range of numbers"},
        {"unknown setting", R"({"settings": {"navigaton": {}}, "objects": []})", ": /settings/navigaton: unknown setting"},
        {"2D vector beyond float range", object(R"({"type": "SpriteRenderer", "size": [1e39, 0]})"),
         ": /objects/0/components/0/size/0: expected a finite number"},
        {"negative scale", R"({"objects": [{"name": "A", "scale": [-1, 1, 1]}]})", ": /objects/0/scale: expected three numbers of 0 or more"},
        {"negative box collider", object(R"({"type": "BoxCollider", "size": [1, -2, 1]})"),
         ": /objects/0/components/0/size/1: expected a number at least 0 units, got -2"},
        {"negative sphere collider", object(R"({"type": "SphereCollider", "radius": -0.5})"),
         ": /objects/0/components/0/radius: expected a number at least 0 units, got -0.5"},
        // State the game keeps as it runs is not scene data.
        {"the player's velocity set in the file", object(R"({"type": "PlayerController", "moveVelocity": [1, 0, 0]})"),
         ": /objects/0/components/0/moveVelocity: \"moveVelocity\" is state the component keeps as it runs"},
        {"a buy point's spend delay set in the file", object(R"({"type": "BuyPoint", "spendDelay": 0.1})"),
         ": /objects/0/components/0/spendDelay: \"spendDelay\" is state"},
        {"duplicate key", R"({"objects": [{"name": "A", "position": [0, 0, 0], "position": [1, 1, 1]}]})",
         ": line 1, column 51: the key \"position\" is given twice"},
        // A dish of the no-order name would be served to a table whose customer still walks to it.
        {"a menu entry of the no-order name", R"({"templates": {"C": {"name": "C"}}, "objects": [{"name": "A",
            "components": [{"type": "CustomerSpawner", "customerPrefab": {"template": "C"}, "foodNames": ["Burger", "-"],
            "orderedFoodSprites": ["@burger", "@fries"]}]}]})",
         ": /objects/0/components/0/foodNames/1: \"-\" means \"no order\" and cannot name a dish"},
        {"a dish of the no-order name", R"({"templates": {"D": {"name": "D", "components": [{"type": "Food", "foodName": "-"}]},
            "E": {"name": "E", "components": [{"type": "Food", "foodName": "Fries"}]}}, "objects": [{"name": "A",
            "components": [{"type": "FoodSpawner", "food": [{"template": "D"}, {"template": "E"}],
            "foodSpawnPoint": [{"ref": "p"}, {"ref": "p"}]}], "children": [{"name": "P", "id": "p"}]}]})",
         ": /objects/0/components/0/food/0: the dish's foodName \"-\" means \"no order\""},
    };
    // One path serves all the cases, so each write must truncate what the case before it left.
    std::string path = Temp("bad_scene_case.json");
    for (auto& c : cases) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the program opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.json;
        // A bounded run: before these checks some of them ran for minutes.
        Outcome r = Restaurant("--headless --seconds 1 --save :memory: --scene '" + path + "'");
        EXPECT_EQ(r.code, 2) << c.name << ": " << r.err;
        // The message is cut to 300 characters because some of these scenes are huge and an error
        // that quoted them would flood the test log.
        EXPECT_EQ(Lines(r.err), 1) << c.name << ": " << r.err.substr(0, 300);
        // Joining the path and the location checks that the message gives the file first and the
        // place in it directly after.
        EXPECT_NE(r.err.find(path + c.says), std::string::npos) << c.name << ": " << r.err.substr(0, 300);
        // --prepare-scene refuses what the loader refuses, the same way.
        std::string out = Temp("bad_scene_case.prepared.json");
        // Removes any output left by an earlier case or test run; otherwise the check that nothing
        // was written could fail on an old file.
        std::remove(out.c_str());
        Outcome p = Restaurant("--prepare-scene '" + path + "' --out '" + out + "'");
        EXPECT_EQ(p.code, 2) << c.name << ": " << p.err;
        EXPECT_EQ(Lines(p.err), 1) << c.name << ": " << p.err.substr(0, 300);
        EXPECT_NE(p.err.find(path + c.says), std::string::npos) << c.name << ": " << p.err.substr(0, 300);
        EXPECT_FALSE(std::ifstream(out).good()) << c.name << ": nothing written";
    }
}

// These scenes hold a value of the wrong JSON type where an object, a list or a reference belongs.
// Only --prepare-scene is run on them here, and it must name the exact place in the loader's style
// of message.
TEST(CommandLineTest, PreparingABadSceneIsRefusedLikeLoadingIt) {
    struct Case {
        const char* name;
        std::string json;
        std::string says;
    } cases[] = {
        {"a number where a component is", R"({"objects": [{"name": "A", "components": [5]}]})",
         ": /objects/0/components/0: expected a component"},
        {"a number where a reference is",
         R"({"objects": [{"name": "A", "components": [{"type": "BuyPoint", "objectToUnlock": 5}]}]})",
         ": /objects/0/components/0/objectToUnlock: expected {\"ref\": ID} or null"},
        {"a number where the objects are", R"({"objects": 5})", ": /objects: expected the list"},
        {"a number where a template is", R"({"templates": {"T": 5}, "objects": []})", ": /templates/T: expected an object"},
    };
    std::string path = Temp("bad_prepare.json"), out = Temp("bad_prepare.out.json");
    for (auto& c : cases) {
        // Closed at the end of the statement, so the program reads the complete case.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.json;
        Outcome p = Restaurant("--prepare-scene '" + path + "' --out '" + out + "'");
        EXPECT_EQ(p.code, 2) << c.name << ": " << p.err;
        EXPECT_EQ(Lines(p.err), 1) << c.name << ": " << p.err;
        EXPECT_NE(p.err.find(path + c.says), std::string::npos) << c.name << ": " << p.err;
    }
}

TEST(CommandLineTest, BrokenSceneIsRefusedWithExit2) {
    std::string bad = Temp("bad_scene.json");
    // The JSON itself is well formed; the fault is a text where the component's field is a
    // boolean, so the refusal has to come from reading the field and not from the parser.
    std::ofstream(bad) << R"({"objects": [{"name": "A", "components": [{"type": "Table", "isFull": "yes"}]}]})";
    Outcome r = Restaurant("--headless --seconds 1 --save :memory: --scene '" + bad + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(bad + ": /objects/0/components/0/isFull: expected true or false"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    // A path that does not exist takes the same exit code as a scene with bad content.
    Outcome missing = Restaurant("--headless --seconds 1 --save :memory: --scene '" + bad + ".nope'");
    EXPECT_EQ(missing.code, 2);
}

TEST(CommandLineTest, UnreadableSaveIsKeptAndReported) {
    std::string save = Temp("corrupt.db");
    std::string junk = "this is not a database, but it is somebody's file\n";
    std::ofstream(save, std::ios::binary) << junk;
    // A file that is not a database is a failure of the save, hence exit 1, while a bad option or
    // scene gives 2.
    Outcome r = Restaurant("--headless --seconds 1 --save '" + save + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(save), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(save), junk) << "the file is never replaced";
}

// Runs one or more statements separated by semicolons, creating the database if the path is free.
// A failed ASSERT here returns from this helper only; the calling test goes on. The error text
// belongs to the connection, so it is read before the close.
void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Saves the game could not keep: refused before play with one line and exit 1, the file as it was.
TEST(CommandLineTest, SavesThatWouldLoseProgressAreRefusedBeforePlay) {
    std::string save = Temp("locked.db"), state = Temp("locked.json");
    // Starts from no save at all, and from no state file, whose absence is the later proof that
    // nothing was played.
    std::remove(save.c_str());
    std::remove(state.c_str());
    // A short normal run makes a valid save, so the refusal below can be due only to the lock.
    ASSERT_EQ(Restaurant("--headless --seconds 0.1 --save '" + save + "'").code, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(save.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once without changing any data. Others can
    // still read the save, so a program that tested only reading would start and then lose its
    // progress.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Taken while the lock is held, so the comparison covers just what the refused run did.
    std::string before = Slurp(save);
    Outcome locked = Restaurant("--headless --seconds 2 --save '" + save + "' --state-out '" + state + "'");
    EXPECT_EQ(locked.code, 1);
    EXPECT_EQ(Lines(locked.err), 1) << locked.err;
    EXPECT_NE(locked.err.find(save + " cannot be written: database is locked"), std::string::npos) << locked.err;
    EXPECT_FALSE(std::ifstream(state).good()) << "nothing was played";
    EXPECT_TRUE(Slurp(save) == before) << "the save was changed";
    // Ends the lock without having written anything; the connection has to stay open until the
    // checks above are done.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // A text where the game keeps a number would read as 0 and be saved over.
    std::string odd = Temp("text_money.db");
    std::remove(odd.c_str());
    // The CHECK lets a row hold either a number or a text, not both and not neither. 'lots' under
    // 'money' thus satisfies the database, and only the game's own reading of the key can find it
    // wrong.
    Sql(odd, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
             "CHECK ((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID;"
             "INSERT INTO kv(key, sval) VALUES ('money', 'lots'), ('tutorialDone', '')");
    before = Slurp(odd);
    Outcome text = Restaurant("--headless --seconds 2 --save '" + odd + "'");
    EXPECT_EQ(text.code, 1);
    EXPECT_EQ(Lines(text.err), 1) << text.err;
    EXPECT_NE(text.err.find(odd + " holds a malformed entry for key 'money'"), std::string::npos) << text.err;
    EXPECT_TRUE(Slurp(odd) == before) << "the save was changed";
    // The bad money row goes first, so that the next refusal can come only from the
    // '3_waitersHired' row.
    Sql(odd, "DELETE FROM kv WHERE key = 'money'; INSERT INTO kv(key, sval) VALUES ('3_waitersHired', 'x')");
    // The statement above changed the file, so the earlier copy no longer serves for comparison.
    before = Slurp(odd);
    text = Restaurant("--headless --seconds 2 --save '" + odd + "'");
    EXPECT_EQ(text.code, 1);
    EXPECT_NE(text.err.find("malformed entry for key '3_waitersHired'"), std::string::npos) << text.err;
    EXPECT_TRUE(Slurp(odd) == before) << "the save was changed";
}

// Only the default data folder is made; a folder named on the command line must exist.
TEST(CommandLineTest, OnlyTheDefaultSaveFolderIsCreated) {
    // A fresh, empty data home: a folder left by an earlier run would hide whether the program
    // makes it.
    std::string home = Temp("xdg");
    ASSERT_EQ(std::system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str()), 0);
    // No --save is given, which is what selects the default location under XDG_DATA_HOME.
    std::string cmd = "XDG_DATA_HOME='" + home + "' '" + RESTAURANT_BINARY + "' --headless --seconds 0.1 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    struct stat st;
    EXPECT_EQ(stat((home + "/restaurant/progress.db").c_str(), &st), 0) << "the default save is made with its folder";

    Outcome missing = Restaurant("--headless --seconds 0.1 --save '" + home + "/elsewhere/progress.db'");
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(Lines(missing.err), 1) << missing.err;
    EXPECT_NE(missing.err.find("--save: the folder " + home + "/elsewhere does not exist"), std::string::npos) << missing.err;
    // stat must fail here: the refusal may not leave even an empty folder behind.
    EXPECT_NE(stat((home + "/elsewhere").c_str(), &st), 0) << "no folder was made";
}

TEST(CommandLineTest, SameSeedAndInputGiveTheSameStateByteForByte) {
    std::string replay = std::string(TEST_FIXTURES_DIR) + "/fixtures/service_loop.replay";
    std::string a = Temp("state_a.json"), b = Temp("state_b.json");
    // Everything that could vary is fixed: seed, length, input and an in-memory save that carries
    // nothing over from the first run to the second.
    std::string common = "--headless --seconds 20 --seed 7 --save :memory: --input '" + replay + "' --state-out ";
    ASSERT_EQ(Restaurant(common + "'" + a + "'").code, 0);
    ASSERT_EQ(Restaurant(common + "'" + b + "'").code, 0);
    std::string sa = Slurp(a);
    // Two empty dumps would be equal too, so the size is checked before the comparison.
    EXPECT_GT(sa.size(), 1000u);
    EXPECT_EQ(sa, Slurp(b));
    EXPECT_NE(sa.find("\"store\""), std::string::npos);
}

// A long run's progress line counts game time, also when a recording steps frames shorter than
// the fixed one, and names the run's real length.
TEST(CommandLineTest, TheProgressLineCountsGameTimeUpToTheRunsLength) {
    std::string frames = Temp("short_frames.replay");
    {
        // The inner scope closes the stream, so all the frames are on disk before the first run
        // reads them.
        std::ofstream out(frames);
        // Five fixed decimals write the times exactly. With the default six significant digits,
        // frame 16001 at 100.00625 s would come out as 100.006.
        out << std::fixed << std::setprecision(5);
        for (int i = 1; i <= 20800; ++i) out << i * 0.00625 << " frame 0.00625\n";  // 130 s at 160 a second
    }
    // A line is due at each full 60 s of game time: 60 and 120 fall inside 130 s, 180 does not.
    // Counting fixed frames instead would go wrong here, as these recordings step 160 frames a
    // second.
    const std::string said = "restaurant: 60 of 130 s of game time\nrestaurant: 120 of 130 s of game time\n";
    const std::string cases[] = {
        "--seconds 130",
        "--seconds 130 --input '" + frames + "'",
        "--input '" + frames + "'",  // the recording's own length
    };
    for (const std::string& args : cases) {
        Outcome r = Restaurant("--headless --save :memory: " + args);
        EXPECT_EQ(r.code, 0) << args << ": " << r.err;
        // The whole of stderr is compared, so an extra line or a warning fails the test as well.
        EXPECT_EQ(r.err, said) << args;
    }
}

// The recording of a run is the run: replayed, it gives the same state byte for byte.
TEST(CommandLineTest, ARecordingReplaysToTheSameStateByteForByte) {
    std::string replay = Temp("autoplay.replay"), live = Temp("autoplay_live.json"), again = Temp("autoplay_again.json");
    // Seed and length are the same for the live run and the replays; the text starts with a space
    // because it is appended to other options.
    std::string common = " --headless --seconds 60 --seed 3 --save :memory: --state-out ";
    // The bot plays and its input is recorded in the same run that dumps the state the replay must
    // reach.
    ASSERT_EQ(Restaurant("--autoplay --record '" + replay + "'" + common + "'" + live + "'").code, 0);
    Outcome r = Restaurant("--input '" + replay + "'" + common + "'" + again + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string a = Slurp(live);
    // Guards against a hollow pass: a bot that did nothing would also replay to the same state.
    EXPECT_NE(a.find("\"isCustomerSit\": true"), std::string::npos) << "the bot played";
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
    // dumps.
    EXPECT_TRUE(a == Slurp(again)) << "the replay of the recording ended elsewhere";

    // Recording the replay gives the same recording.
    std::string second = Temp("autoplay_second.replay");
    // The state dump in again is overwritten here, which is harmless since it has already been
    // compared.
    ASSERT_EQ(Restaurant("--input '" + replay + "' --record '" + second + "'" + common + "'" + again + "'").code, 0);
    EXPECT_EQ(Slurp(second), Slurp(replay));
}

TEST(CommandLineTest, ProgressSurvivesARestartThroughTheSaveFile) {
    std::string save = Temp("progress.db");
    std::remove(save.c_str());
    std::string keys = Temp("m.replay");
    // Presses m at half a second, well inside the first run of one second. Other tests here show
    // the same key leaving the money at 50000.
    std::ofstream(keys) << "0.5 key m\n";
    ASSERT_EQ(Restaurant("--headless --seconds 1 --save '" + save + "' --input '" + keys + "'").code, 0);
    std::string state = Temp("after.json");
    // This run has no input, so the money in its dump can have come only from the save file.
    ASSERT_EQ(Restaurant("--headless --seconds 0.5 --save '" + save + "' --state-out '" + state + "'").code, 0);
    EXPECT_NE(Slurp(state).find("\"money\": 50000"), std::string::npos);
}

// The calendar time comes from --now: an hour after the last run, the staff's hour is offered.
TEST(CommandLineTest, NowSetsTheCalendarTimeThatTimeAwayIsCountedFrom) {
    std::string scene = std::string(RESTAURANT_SOURCE_DIR) + "/tests/economy/fixtures/away.json";
    std::string save = Temp("away.db");
    std::remove(save.c_str());
    std::string run = "--headless --scene '" + scene + "' --save '" + save + "' ";
    // Each call is a full run on the same save, so the calls build on one another and their order
    // matters. It returns the offer of the first object that has AwayEarnings, or -1 if none has,
    // which differs from a real offer of 0. EXPECT is used because ASSERT cannot stand in a lambda
    // that returns a value.
    auto offerAfter = [&](const std::string& now) {
        std::string state = Temp("away.json");
        EXPECT_EQ(Restaurant(run + "--seconds 1 --now " + now + " --state-out '" + state + "'").code, 0);
        auto j = nlohmann::json::parse(Slurp(state));
        for (auto& o : j["objects"])
            if (o["components"].contains("AwayEarnings")) return o["components"]["AwayEarnings"]["offer"].get<int>();
        return -1;
    };
    sqlite3* db = nullptr;
    // This run also creates the save and leaves in it the time from which the next absence is
    // counted.
    EXPECT_EQ(offerAfter("1800000000"), 0) << "no time saved before the first run";
    // Two waiters hired at the spot that earns 10 a minute while away.
    ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
    // Writes the hired count straight into the save between two runs, in place of playing until
    // the waiters are bought.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO kv(key, ival) VALUES('1_waitersHired', 2)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The first run began at 1800000000 and lasted 1 s, so 1800003601 is 3600 s after its end: 60
    // minutes at 2 * 10 a minute make 1200.
    EXPECT_EQ(offerAfter("1800003601"), 1200) << "an hour away at 20 a minute";
    // The clock is now earlier than at the last run. The offer must neither grow nor shrink, since
    // the 1200 was never collected.
    EXPECT_EQ(offerAfter("1800000000"), 1200) << "a clock set back adds nothing to what waits";
}

TEST(CommandLineTest, SigtermStopsAtTheEndOfAFrameAndSaves) {
    std::string save = Temp("sigterm.db"), state = Temp("sigterm.json"), keys = Temp("sigterm.replay");
    std::remove(save.c_str());
    std::ofstream(keys) << "0.1 key m\n";
    // A run far longer than the test; the signal ends it once the key's money is in the save (a
    // fixed wait would race the scene's load on a busy machine).
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        // The child leaves with _exit on failure: a plain return or exit would run the rest of the
        // tests or the parent's clean-up a second time.
        if (!std::freopen("/dev/null", "w", stderr)) _exit(127);
        // execl passes the arguments as they are, so the paths need no quotes here. The list must
        // end in a null of pointer type, as a bare 0 would be passed as an int.
        execl(RESTAURANT_BINARY, RESTAURANT_BINARY, "--headless", "--seconds", "100000", "--save", save.c_str(), "--input",
              keys.c_str(), "--state-out", state.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int money = 0;
    // Polls up to 600 times at 100 ms, about a minute, and stops as soon as the money is there.
    for (int i = 0; i < 600 && money != 50000; ++i) {
        usleep(100 * 1000);
        sqlite3* db = nullptr;
        // Read-only, so that polling before the game has made the save cannot create an empty file
        // in its place. A failed open, a missing table or a busy database simply means another
        // try.
        if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT ival FROM kv WHERE key = 'money'", -1, &q, nullptr) == SQLITE_OK &&
                sqlite3_step(q) == SQLITE_ROW)
                money = sqlite3_column_int(q, 0);
            sqlite3_finalize(q);
        }
        // SQLite can hand out a connection even when opening fails, so it is closed on both paths;
        // closing null does nothing.
        sqlite3_close(db);
    }
    // Sent before money is checked, so that a timeout still ends and reaps the child instead of
    // leaving it to run on.
    kill(game, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    ASSERT_EQ(money, 50000) << "the key's money never reached the save";
    // A normal exit shows that the program handled the signal; the default action of SIGTERM would
    // kill it and make this false.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(Slurp(state).find("\"money\": 50000"), std::string::npos) << "the dump is written on the way out";
    std::string after = Temp("sigterm_after.json");
    // A short run without input reads the total back from the save, independently of the dump
    // written on the way out.
    ASSERT_EQ(Restaurant("--headless --seconds 0.1 --save '" + save + "' --state-out '" + after + "'").code, 0);
    EXPECT_NE(Slurp(after).find("\"money\": 50000"), std::string::npos) << "the total was saved";
}

// A folder of the test's own: the shipped scene's baked mesh is written beside it by name.
std::string TempDir(const std::string& name) {
    // A folder that is already there is used as it is, with whatever files it holds.
    std::string dir = Temp(name);
    mkdir(dir.c_str(), 0700);
    return dir;
}

TEST(CommandLineTest, PreparingTheShippedSceneChangesNothing) {
    std::string scene = std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json";
    const std::string dir = TempDir("prepared");
    // Keeps the shipped file's name in another folder, so the mesh lands beside it as
    // default.navmesh and can be compared with the shipped one.
    std::string out = dir + "/default.json";
    Outcome r = Restaurant("--prepare-scene '" + scene + "' --out '" + out + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // The shipped scene is written by hand in the prepared form: the set-up finds nothing to do.
    const std::string run = "--headless --seconds 0 --save :memory: --scene ";
    // With --seconds 0 the dumps show the scene as set up, before play could blur a difference
    // between the two files.
    ASSERT_EQ(Restaurant(run + "'" + scene + "' --state-out '" + dir + "/shipped.state'").code, 0);
    ASSERT_EQ(Restaurant(run + "'" + out + "' --state-out '" + dir + "/prepared.state'").code, 0);
    EXPECT_TRUE(Slurp(dir + "/shipped.state") == Slurp(dir + "/prepared.state"))
        << "scenes/default.json is not stored prepared: see what restaurant --prepare-scene writes";
    const std::string mesh = std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.navmesh";
    const std::string written = dir + "/default.navmesh";
    // The message must name the mesh beside the output, not the one in the source folder.
    EXPECT_NE(r.out.find("baked the navigation mesh into " + written), std::string::npos) << r.out;
    EXPECT_TRUE(Slurp(mesh) == Slurp(written)) << "scenes/default.navmesh is not the scene's bake: copy " << written;
}

// The shipped scene reads its baked mesh, and plays exactly as a copy that has to bake.
TEST(CommandLineTest, ShippedSceneReadsItsBakedMeshAndPlaysAsIfBaked) {
    // A separate folder from the one the preparing test uses: a default.navmesh lying there would
    // let the copy read a mesh when it is meant to bake.
    const std::string dir = TempDir("baked");
    const std::string copy = dir + "/default.json";
    std::ofstream(copy, std::ios::binary) << Slurp(std::string(RESTAURANT_SOURCE_DIR) + "/scenes/default.json");
    const std::string run = "--headless --autoplay --seconds 60 --save :memory: ";
    // Without --scene the program plays the shipped scene, which has its mesh file beside it.
    Outcome read = Restaurant(run + "--log '" + dir + "/read.log' --state-out '" + dir + "/read.json'");
    // The copy has the same content but no mesh beside it, so the bake at load is the one
    // difference between the runs.
    Outcome baked = Restaurant(run + "--scene '" + copy + "' --log '" + dir + "/baked.log' --state-out '" + dir + "/baked.json'");
    ASSERT_EQ(read.code, 0) << read.err;
    ASSERT_EQ(baked.code, 0) << baked.err;
    EXPECT_NE(Slurp(dir + "/read.log").find("navigation: the mesh is the one baked in "), std::string::npos)
        << "scenes/default.navmesh does not hold for the shipped scene: bake it with restaurant --prepare-scene";
    // Confirms that the second run really baked; had both read a mesh, equal results would prove
    // nothing.
    EXPECT_NE(Slurp(dir + "/baked.log").find(dir + "/default.navmesh: cannot be read; baked instead"), std::string::npos);
    const std::string a = Slurp(dir + "/read.json"), b = Slurp(dir + "/baked.json");
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the run on the read mesh differs from the run on a bake";
}

}  // namespace
