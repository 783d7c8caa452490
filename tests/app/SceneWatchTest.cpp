// --watch, headless and deterministic: the test edits the scene file between frames, and the
// watch looks at it on game time, so every run reloads at the same frame.
#include "app/SceneWatch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/WaiterSpawner.h"
#include "engine/render/WorldText.h"
#include "engine/ui/UiText.h"
#include "player/CameraFollow.h"
#include "player/PlayerController.h"
#include "staff/Waiter.h"
#include "tests/support/SceneJson.h"
#include "tests/support/TempPath.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

// The result points into `parent`, so assigning through it edits that document in place. Copy the
// object, as the edit test does for its second table, when the original must stay as it is.
Json* Child(Json& parent, const std::string& id) { return ObjectById(parent, id); }

// A scene file on disk, the world running it and the watch over it. The order of the members
// matters: the world loads the file's path, and the watch is made from the running engine. `doc`
// is read back from the written file, so a copy of it with one edit differs from the file by that
// edit alone.
struct Watched {
    SceneFile file;
    TestWorld world;
    app::SceneWatch watch;
    Json doc;

    explicit Watched(const std::string& name)
        : file(name, ReadJson(Fixture("fixtures/watch.json"))), world(file.Path()), watch(*world.engine),
          doc(ReadJson(file.Path())) {}

    // Frames as a watched run steps them: the watch looks between frames.
    void Step(double seconds) {
        // Polling comes before stepping, so when a poll reloads, the frame that follows already
        // runs the new scene.
        for (int i = 0; i < world.Frames(seconds); ++i) {
            watch.Poll(*world.engine);
            world.Step();
        }
    }
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // before the next poll can read it.
    void Write(const std::string& text) { std::ofstream(file.Path(), std::ios::trunc) << text; }
    // The indent of 1 spreads the document over many lines and gives the same bytes as the
    // SceneFile wrote, which the test of an unchanged file depends on.
    void Write(const Json& edited) { Write(edited.dump(1)); }

    // Looked up afresh on each call, because a reload replaces the scene and a component pointer
    // kept from before would belong to the old one.
    eng::Vec3 PlayerAt() { return world.scene().FindFirst<game::PlayerController>()->transform().Position(); }
    eng::Vec3 CameraAt() { return world.scene().FindFirst<game::CameraFollow>()->transform().Position(); }
    eng::GameObject* Problem() { return world.Object(app::kSceneProblemObject); }

    // Money, a paid pad and two hired waiters, with the player stood somewhere else.
    void MakeProgress() {
        // The order matters: the money has to be there before the player stands on the pad, which
        // is paid from it during the 1.5 s spent there.
        Step(0.1);
        world.Key('m');
        Step(0.1);
        world.Key('s');
        Step(0.1);
        world.ById("player")->transform.SetPosition({0, 0, 0});  // onto the 40 pad
        Step(1.5);
        // Away from both the pad and the scene's start at (0, 0, -10), so a place that was kept
        // can be told from one that was reset.
        world.ById("player")->transform.SetPosition({4, 0, -6});
        Step(1.0);
    }
};

// The bound holds for each axis by itself, not for the straight distance. A bound of 0 asks for
// equal coordinates.
void ExpectNear(eng::Vec3 a, eng::Vec3 b, float within) {
    EXPECT_NEAR(a.x, b.x, within);
    EXPECT_NEAR(a.y, b.y, within);
    EXPECT_NEAR(a.z, b.z, within);
}

TEST(SceneWatch, AnEditedSceneLoadsInPlaceKeepingProgressThePlayersPlaceAndTheCamera) {
    Watched w("watch_edit");
    w.MakeProgress();
    ASSERT_TRUE(w.world.ById("decor")->ActiveSelf()) << "the 40 pad was paid";
    const int money = w.world.scene().FindFirst<game::GameManager>()->collectedMoney;
    ASSERT_GT(money, 40000);
    ASSERT_EQ(w.world.All<game::Waiter>().size(), 2u);
    // Taken before the edit, so the comparison after the reload shows that reloading changed
    // nothing in the store.
    const Json storeBefore = w.world.engine->DumpState()["store"];

    Json edited = w.doc;
    (*ComponentOf(*Child(edited, "sign"), "WorldText"))["text"] = "Closed";
    (*ComponentOf(*Child(edited, "bp-decor2"), "BuyPoint"))["purchaseAmount"] = 75;
    // A copy, so `t1` stays as it is. The ids of the copy and of its top are changed and its
    // reference is turned to the new top; otherwise the second table would share the first one's
    // ids and point at its top.
    Json table2 = *Child(edited, "t1");
    table2["name"] = "Table2";
    table2["id"] = "t2";
    table2["position"] = {-10, 0, 14};
    table2["children"][0]["id"] = "t2-top";
    (*ComponentOf(table2, "Table"))["tableTopTramsform"] = {{"ref", "t2-top"}};
    (*Child(edited, "room"))["children"].push_back(table2);
    w.Write(edited);

    // Looked at within a poll; what the first frame after it moved is all that changed.
    const eng::Scene* running = &w.world.scene();
    eng::Vec3 player, camera;
    // One frame more than the poll interval, so a look that falls on its last frame is still
    // caught. The positions are read before each poll, so when the loop breaks they hold where the
    // old scene left the player and the camera.
    for (int i = 0; i <= w.world.Frames(app::SceneWatch::kPollSeconds); ++i) {
        player = w.PlayerAt();
        camera = w.CameraAt();
        if (w.watch.Poll(*w.world.engine)) break;
        w.world.Step();
    }
    // A reload puts another scene in place, so the address tells whether one happened. Without
    // this check, a watch that did nothing would pass the position checks below.
    ASSERT_NE(&w.world.scene(), running) << "reloaded within one poll";
    EXPECT_EQ(w.world.engine->ReloadCount(), 1);
    // No frame has run since the reload, so nothing may have moved and the tolerance is 0. The
    // same checks further down allow some drift, as 1.5 s have been played by then.
    ExpectNear(w.PlayerAt(), player, 0);
    ExpectNear(w.CameraAt(), camera, 0);
    EXPECT_EQ(w.world.engine->DumpState()["store"], storeBefore);
    w.Step(1.5);  // restored waiters come back one every half second

    const Json dump = w.world.engine->DumpState();
    // Returns a pointer into `dump`, or null when no object has the id, which is why each lookup
    // is asserted before its result is used.
    auto find = [&](const std::string& id) -> const Json* {
        for (const Json& o : dump["objects"])
            if (o["id"] == id) return &o;
        return nullptr;
    };
    ASSERT_TRUE(find("sign"));
    EXPECT_EQ((*find("sign"))["components"]["WorldText"]["text"], "Closed");
    ASSERT_TRUE(find("bp-decor2"));
    EXPECT_EQ((*find("bp-decor2"))["components"]["BuyPoint"]["purchaseAmount"], 75);
    EXPECT_TRUE((*find("bp-decor2"))["active"]) << "the next pad in line is out";
    ASSERT_TRUE(find("t2"));
    EXPECT_EQ((*find("t2"))["path"], "Room/Table2");
    EXPECT_EQ(dump["store"]["money"], money);
    EXPECT_TRUE(w.world.ById("decor")->ActiveSelf()) << "the paid pad stays paid";
    EXPECT_EQ(w.world.All<game::Waiter>().size(), 2u) << "the hired waiters are back";
    ExpectNear(w.PlayerAt(), player, 0.05f);
    ExpectNear(w.CameraAt(), camera, 0.5f);
    EXPECT_FALSE(w.Problem());
}

TEST(SceneWatch, ThePlayerGoesToTheScenesStartWhenItsPlaceIsNoLongerFloor) {
    Watched w("watch_floor");
    w.Step(0.2);
    // On the old floor but past x = 20, where the edited one ends. Its z of 15 is still within the
    // new floor, so x alone puts the place off it.
    w.world.ById("player")->transform.SetPosition({25, 0, 15});
    w.Step(0.2);
    Json edited = w.doc;
    edited["objects"][0]["scale"] = {40, 1, 40};  // the floor now ends at x = 20
    w.Write(edited);
    w.Step(0.5);
    ASSERT_EQ(w.world.engine->ReloadCount(), 1);
    ExpectNear(w.PlayerAt(), {0, 0, -10}, 0.05f);
}

// The sign comes from a template of an included file: an edit of that file reloads too.
TEST(SceneWatch, AnEditedIncludedFileLoadsInPlace) {
    // The process id keeps test runs that go on at the same time from writing each other's file.
    const std::string signs = "restaurant-watch-signs-" + std::to_string(getpid()) + ".json";
    const std::string signsPath = ::testing::TempDir() + "/" + signs;
    auto writeSigns = [&](const std::string& text) {
        std::ofstream(signsPath, std::ios::trunc)
            << R"({"templates": {"Sign": {"name": "Sign", "components": [{"type": "WorldText", "text": ")" << text << R"("}]}}, "objects": []})";
    };
    writeSigns("Open");
    Json doc = ReadJson(Fixture("fixtures/watch.json"));
    doc["include"] = Json::array({signs});
    for (auto& o : doc["objects"])
        if (o.value("id", "") == "sign") o = {{"instance", "Sign"}, {"id", "sign"}, {"position", {0, 2, 15}}};
    SceneFile file("watch_include", doc);
    TestWorld world(file.Path());
    app::SceneWatch watch(*world.engine);
    auto step = [&](double seconds) {
        for (int i = 0; i < world.Frames(seconds); ++i) {
            watch.Poll(*world.engine);
            world.Step();
        }
    };
    step(0.5);
    ASSERT_EQ(world.ById("sign")->GetComponent<eng::WorldText>()->Text(), "Open");
    // The scene file itself is left alone, so the reload that follows can only come from the
    // included file.
    writeSigns("Closed");
    step(0.6);
    EXPECT_EQ(world.engine->ReloadCount(), 1);
    EXPECT_EQ(world.ById("sign")->GetComponent<eng::WorldText>()->Text(), "Closed");
    // Long enough for another look, which must find the change already taken in and not load it
    // again.
    step(0.6);
    EXPECT_EQ(world.engine->ReloadCount(), 1) << "once for the one change";
    std::remove(signsPath.c_str());
}

TEST(SceneWatch, ABrokenEditKeepsTheRunningSceneAndShowsTheFaultUntilTheFileLoads) {
    // `edit` gets its own copy of the document and returns the text to write. An empty text means
    // that the file is deleted instead.
    struct Case {
        const char* name;
        std::function<std::string(Json)> edit;
        const char* said;  // part of the loader's message
    };
    // The first 200 characters are not a whole document, so the parser names a line. With no file
    // there is no line to name, and the message is searched for the scene file's name.
    const Case cases[] = {
        {"cut short", [](Json d) { return d.dump(1).substr(0, 200); }, "line "},
        {"unknown class",
         [](Json d) {
             (*Child(d, "sign"))["components"].push_back({{"type", "Signpost"}});
             return d.dump(1);
         },
         "no component class is named \"Signpost\""},
        {"wrong type",
         [](Json d) {
             (*ComponentOf(*Child(d, "bp-decor2"), "BuyPoint"))["purchaseAmount"] = "sixty";
             return d.dump(1);
         },
         "/purchaseAmount"},
        {"no file", [](Json) { return std::string(); }, "watch_broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w("watch_broken");
        w.Step(0.3);
        // Moved off the scene's start, so the last check of the case can show that the failed
        // loads did not lose the player's place.
        w.world.ById("player")->transform.SetPosition({3, 0, -4});
        w.Step(0.3);
        const std::string broken = c.edit(w.doc);
        if (broken.empty()) std::remove(w.file.Path().c_str());
        else w.Write(broken);
        w.Step(1.0);
        // A failed load does not count as a reload, so the count stays 0 here and becomes 1 with
        // the mended file.
        EXPECT_EQ(w.world.engine->ReloadCount(), 0);
        EXPECT_NE(w.watch.Problem().find(c.said), std::string::npos) << w.watch.Problem();
        ASSERT_TRUE(w.Problem());
        EXPECT_EQ(w.Problem()->GetComponent<eng::UiText>()->Text(), "Scene not reloaded: " + w.watch.Problem());
        EXPECT_EQ(w.world.Get<eng::WorldText>("Sign")->text, "Open") << "the running scene goes on";
        // The file does not change during this second, so the message must outlast looks that find
        // nothing new.
        w.Step(1.0);
        EXPECT_TRUE(w.Problem()) << "shown until the file loads";

        Json fixed = w.doc;
        (*ComponentOf(*Child(fixed, "sign"), "WorldText"))["text"] = "Fixed";
        w.Write(fixed);
        w.Step(0.5);
        EXPECT_EQ(w.world.engine->ReloadCount(), 1);
        EXPECT_EQ(w.watch.Problem(), "");
        EXPECT_FALSE(w.Problem());
        EXPECT_EQ(w.world.Get<eng::WorldText>("Sign")->text, "Fixed");
        ExpectNear(w.PlayerAt(), {3, 0, -4}, 0.05f);
    }
}

TEST(SceneWatch, AFileCaughtHalfWrittenLoadsOnceWholeWithNoFaultShown) {
    Watched w("watch_half");
    w.Step(0.3);
    Json edited = w.doc;
    (*ComponentOf(*Child(edited, "sign"), "WorldText"))["text"] = "Closed";
    const std::string whole = edited.dump(1);
    // Half of the document cannot parse. Check is called directly, with no frame between the two
    // calls, so the first failure is met before the file is whole. That look reports neither a
    // reload nor a fault; a fault shows only when the file stays broken, as in the test above.
    w.Write(whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(w.watch.Check(*w.world.engine));
    w.Write(whole);
    EXPECT_TRUE(w.watch.Check(*w.world.engine));
    EXPECT_EQ(w.watch.Problem(), "");
    EXPECT_FALSE(w.Problem());
    EXPECT_EQ(w.world.Get<eng::WorldText>("Sign")->text, "Closed");
}

TEST(SceneWatch, AFileWrittenAgainWithTheSameBytesIsNoChange) {
    Watched w("watch_same");
    w.Step(0.3);
    // The file is written anew but its content is equal, so the writing alone must not cause a
    // reload.
    w.Write(ReadJson(w.file.Path()).dump(1));  // the same bytes the SceneFile wrote
    w.Step(1.0);
    EXPECT_EQ(w.world.engine->ReloadCount(), 0);
}

// The executable's own watched run: real time, until stopped. Its standard error says when it
// watches and when it reloaded; the waits are generous, as the machine may be busy.
class RunningGame {
public:
    // Starts the game as a child process whose standard error goes into a pipe that this object
    // reads. If the pipe cannot be made, `pid_` and `err_` stay at -1 and the destructor has
    // nothing to stop or close.
    explicit RunningGame(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 2);
            close(fds[0]);
            // The first argument is the program's own path and the list must end in a null
            // pointer. The casts are there because execv takes non-const pointers, though it does
            // not change the strings.
            std::vector<char*> argv{const_cast<char*>(RESTAURANT_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(RESTAURANT_BINARY, argv.data());
            // Reached only when execv fails. `_exit` ends the child without running the exit
            // handlers it copied from the test process.
            _exit(127);
        }
        // The parent has to give up its write end; while it stayed open, a read would not report
        // the end of the pipe after the game has ended.
        close(fds[1]);
        err_ = fds[0];
    }
    ~RunningGame() {
        if (pid_ > 0) Stop();
        if (err_ >= 0) close(err_);
    }
    // Reads standard error until a line holds `said`; false when the game ended or 120 s passed.
    bool WaitFor(const std::string& said) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < end) {
            // The search starts after the previous match, so successive calls expect their texts
            // in order. It covers all text gathered so far, so words split between two reads are
            // still found.
            size_t at = text_.find(said, seen_);
            if (at != std::string::npos) {
                seen_ = at + said.size();
                return true;
            }
            pollfd p{err_, POLLIN, 0};
            // Waits a second at most, so the time limit is looked at again even while the game is
            // silent.
            if (poll(&p, 1, 1000) <= 0) continue;
            char buf[4096];
            ssize_t n = read(err_, buf, sizeof buf);
            // A read of 0 bytes means that the write end is closed, so no more text can come.
            if (n <= 0) return false;
            text_.append(buf, static_cast<size_t>(n));
        }
        return false;
    }
    // Asks the game to end and blocks until it has. The result is its exit code, or -1 when a
    // signal killed it, so a 0 shows that the game handled the request and left by itself. Call it
    // once, on a started game: `pid_` is set to -1 afterwards, which also keeps the destructor
    // from stopping it again.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Said() const { return text_; }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    std::string text_;
    size_t seen_ = 0;
};

TEST(SceneWatch, TheHeadlessWatchedRunReloadsItsEditedSceneUntilStopped) {
    SceneFile file("watch_run", ReadJson(Fixture("fixtures/watch.json")));
    const std::string dump = TempPath("watch_run_dump.json"), log = TempPath("watch_run.log");
    RunningGame game({"--headless", "--watch", "--save", ":memory:", "--scene", file.Path(), "--state-out", dump, "--log", log});
    // The edit must wait for this line; a change made before the watch began could be taken for
    // the file's first state.
    ASSERT_TRUE(game.WaitFor("watching")) << game.Said();
    Json edited = ReadJson(file.Path());
    (*ComponentOf(*Child(edited, "sign"), "WorldText"))["text"] = "Cut}";
    const std::string whole = edited.dump(1);
    // The marker shows where to cut, and the 4 added is its length, so the file ends right after
    // `Cut}`, inside a string that is never closed.
    std::ofstream(file.Path(), std::ios::trunc) << whole.substr(0, whole.find("Cut}") + 4);
    ASSERT_TRUE(game.WaitFor("does not load; the running scene goes on: " + file.Path() + ": line ")) << game.Said();
    (*ComponentOf(*Child(edited, "sign"), "WorldText"))["text"] = "Closed";
    std::ofstream(file.Path(), std::ios::trunc) << edited.dump(1);
    ASSERT_TRUE(game.WaitFor("changed: reloaded")) << game.Said();
    // Stop returns only after the process has ended, so the state and the log are read once the
    // game can no longer write to them.
    EXPECT_EQ(game.Stop(), 0) << game.Said();
    const Json state = ReadJson(dump);
    // Without this flag, a dump that lacks the sign would pass, as the check in the loop would
    // never run.
    bool found = false;
    for (const Json& o : state["objects"])
        if (o["id"] == "sign") {
            found = true;
            EXPECT_EQ(o["components"]["WorldText"]["text"], "Closed");
        }
    EXPECT_TRUE(found);
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("watch: not reloaded: " + file.Path() + ": line "), std::string::npos) << logged;
    EXPECT_NE(logged.find("watch: reloaded " + file.Path()), std::string::npos) << logged;
    std::remove(dump.c_str());
    std::remove(log.c_str());
}

}  // namespace
