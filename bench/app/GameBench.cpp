// The whole game, headless, on the shipped scene and on generated scenes of many rooms.
// Prints one summary table: median thread CPU per frame, multiple of real time, peak memory,
// heap allocations per frame; then, for the frame cases, the mean wall time of each frame stage
// in the same measured frames. Each case runs in a child process of its own, so its peak memory
// is its own.
//
//   build/bench/app/bench_game            all cases
//   build/bench/app/bench_game quick      fewer frames
//   build/bench/app/bench_game full "100 rooms"   only the cases whose names hold that text
//
// With BENCH_GAME_STATE_DIR set, each frame case also writes the state dump of its scene at the
// end there (one file a case), to check that a change to the engine's speed kept its behaviour
// (the dump raises the peak memory shown).
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <valgrind/callgrind.h>

#include "dining/Customer.h"
#include "dining/CustomerSpawner.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Scene.h"
#include "engine/core/StageTimes.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavWorld.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "engine/store/KeyValueStore.h"
#include "game/GameComponents.h"
#include "names/SaveKeys.h"
#include "presentation/GameSounds.h"
#include "staff/Waiter.h"

// Counting allocator: every heap allocation of the process goes through here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<uint64_t> g_allocations{0};

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Json = nlohmann::json;

// Loads and bakes are timed on the wall clock: a bake works on several threads.
double Wall() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Result {
    double medianUs = 0;     // per frame, or per operation for the one-off cases
    double allocsPerOp = 0;
    long peakKb = 0;
    int agents = 0;          // customers + waiters at the end
    char unit[16] = "frame";
    double stageUs[eng::kTimedStageCount] = {};  // mean wall time per frame; frame cases only
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names of the files this run writes in /tmp; the children of one run share their parent's.
const std::string& FilePrefix() {
    static const std::string prefix = "bench_game_" + std::to_string(getpid()) + "_";
    return prefix;
}

std::string Source(const std::string& rel) { return std::string(RESTAURANT_SOURCE_DIR) + "/" + rel; }

// Suffixes every id under `o` that `inside` names, and the references to it.
void RenameInside(Json& o, const std::vector<std::string>& inside, const std::string& suffix) {
    if (o.is_object()) {
        for (const char* key : {"id", "ref"})
            if (o.contains(key) && o[key].is_string() &&
                std::find(inside.begin(), inside.end(), o[key].get<std::string>()) != inside.end())
                o[key] = o[key].get<std::string>() + suffix;
        for (auto& [key, v] : o.items()) RenameInside(v, inside, suffix);
    } else if (o.is_array()) {
        for (auto& v : o) RenameInside(v, inside, suffix);
    }
}

// The second room with ten tables (copies of its first) in place of its four, for the crowd
// cases: 10 customers a room.
void TenTables(Json& room) {
    Json kept = Json::array();
    Json first, guarded, pad;  // the fourth table waits for its pad: it stays, moved, with the pad
    for (auto& o : room["children"]) {
        const std::string name = o.value("name", std::string());  // an instance may take its name from its template
        if (name == "Table9") guarded = o;
        else if (name == "BuyPoint4") pad = o;
        else if (name.rfind("Table", 0) == 0) first = first.is_null() ? o : first;
        else kept.push_back(o);
    }
    // Three rows of four, less the two beside the door's way in.
    const double xs[4] = {-5.0, -1.7, 1.7, 5.0}, zs[3] = {2.5, -1.5, -5.5};
    int n = 0;
    for (double z : zs)
        for (double x : xs) {
            if (z < -5 && x > 0) continue;
            const Json at = Json::array({x, 0, z});
            if (n++ == 0) {
                guarded["position"] = pad["position"] = at;
                kept.push_back(guarded);
                kept.push_back(pad);
                continue;
            }
            Json t = first;
            RenameInside(t, {"Table6"}, "-t" + std::to_string(n));
            t["name"] = "Table" + std::to_string(100 + n);
            t["position"] = at;
            t["active"] = true;
            kept.push_back(t);
        }
    room["children"] = kept;
}

// The shipped restaurant with `extra` copies of its second room laid out eastward, 14 m apart.
// Ids inside a copy get the copy's suffix, and references to them follow. With `tenTables` the
// second room and its copies have ten tables each and the first room gets no customers, so
// the scene has ten customers a room beyond the first.
std::string GeneratedScene(int extra, bool tenTables = false) {
    Json doc = Json::parse(Slurp(Source("scenes/default.json")));
    Json& rooms = doc["objects"][0]["children"];
    Json room2;
    for (auto& r : rooms) {
        if (tenTables && r.value("name", std::string()) == "Room2") TenTables(r);
        if (tenTables && r.value("name", std::string()) == "Room1")
            for (auto& o : r["children"])
                if (o.value("name", std::string()) == "CustomerSource") o["active"] = false;
        if (r.value("name", std::string()) == "Room2") room2 = r;
    }
    std::function<void(Json&, std::vector<std::string>&)> ids = [&](Json& o, std::vector<std::string>& out) {
        if (o.is_object()) {
            if (o.contains("id") && o["id"].is_string()) out.push_back(o["id"]);
            for (auto& [k, v] : o.items()) ids(v, out);
        } else if (o.is_array()) {
            for (auto& v : o) ids(v, out);
        }
    };
    std::vector<std::string> inside;
    ids(room2, inside);
    for (int k = 0; k < extra; ++k) {
        Json copy = room2;
        RenameInside(copy, inside, "-copy" + std::to_string(k));
        copy["name"] = "Room" + std::to_string(k + 3);
        copy["active"] = true;  // the second room waits for its buy point; copies are open
        copy["position"] = Json::array({14.0 * (k + 2), 0, 0});
        rooms.push_back(copy);
    }
    const std::string name = FilePrefix() + std::to_string(extra) + (tenTables ? "_ten" : "");
    // Its own baked mesh file, written only by the cases that time reading it: the others bake.
    doc["settings"]["navigation"]["bakedMesh"] = name + ".navmesh";
    const std::string path = "/tmp/" + name + ".json";
    std::ofstream(path) << doc.dump();
    return path;
}

// A copy of the scene at `path` that bakes at load: no baked mesh named.
std::string WithoutBakedMesh(const std::string& path) {
    Json doc = Json::parse(Slurp(path));
    doc["settings"]["navigation"].erase("bakedMesh");
    const std::string copy = "/tmp/" + FilePrefix() + "unbaked.json";
    std::ofstream(copy) << doc.dump();
    return copy;
}

std::string g_caseName;  // the case running in this process

// The case's state dump, when BENCH_GAME_STATE_DIR names a folder.
void WriteState(const eng::Scene& scene) {
    const char* dir = std::getenv("BENCH_GAME_STATE_DIR");
    if (!dir || !*dir) return;
    std::string file;
    for (char ch : g_caseName) file += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    std::ofstream(std::string(dir) + "/" + file + ".json") << eng::DumpSceneState(scene).dump(1) << "\n";
}

struct World {
    std::unique_ptr<eng::Engine> engine;
    explicit World(const std::string& scene, bool everythingPaid, int waitersPerSpot) {
        eng::RegisterEngineComponents();
        game::RegisterGameComponents();
        eng::EngineConfig config;
        config.scenePath = scene;
        engine = std::make_unique<eng::Engine>(config);
        if (everythingPaid) {
            for (int serial = 1; serial <= 400; ++serial) {
                engine->Store().SetString(game::keys::PerSpot(serial, game::keys::UnlockedSuffix), game::keys::UnlockedMark);
                if (waitersPerSpot > 0)
                    engine->Store().SetInt(game::keys::PerSpot(serial, game::keys::WaitersHiredSuffix), waitersPerSpot);
            }
        }
        game::AddGameSounds(engine->Clips());
        const double t0 = Wall();
        engine->LoadScene();
        loadSeconds = Wall() - t0;
    }
    double loadSeconds = 0;  // the scene file and the navmesh bake
    void Step(int frames) {
        std::vector<eng::InputEvent> none;
        for (int i = 0; i < frames; ++i) engine->Frame(none);
    }
    int Agents() {
        eng::Scene& s = engine->GetScene();
        return static_cast<int>(s.FindAll<game::Customer>().size() + s.FindAll<game::Waiter>().size());
    }
};

Result Frames(World& w, int warmFrames, int frames) {
    w.Step(warmFrames);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    std::vector<eng::InputEvent> none;
    // The stage timers read the clock twice a stage, a small part of a frame of many
    // microseconds; BENCH_GAME_NO_STAGES=1 leaves them off (for instruction counts).
    eng::StageTimes stages;
    const char* noStages = std::getenv("BENCH_GAME_NO_STAGES");
    if (!noStages || std::string(noStages) != "1") w.engine->SetStageTimes(&stages);
    const uint64_t a0 = g_allocations.load();
    // Under callgrind (--instr-atstart=no) only the measured frames are counted.
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < frames; ++i) {
        const double t0 = ThreadCpu();
        w.engine->Frame(none);
        times.push_back(ThreadCpu() - t0);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    const uint64_t a1 = g_allocations.load();
    w.engine->SetStageTimes(nullptr);
    std::sort(times.begin(), times.end());
    Result r;
    r.medianUs = times[times.size() / 2] * 1e6;
    r.allocsPerOp = static_cast<double>(a1 - a0) / frames;
    for (size_t i = 0; i < eng::kTimedStageCount; ++i) r.stageUs[i] = stages.seconds[i] / frames * 1e6;
    r.agents = w.Agents();
    WriteState(w.engine->GetScene());
    return r;
}

struct Case {
    std::string name;
    std::function<Result()> run;
};

}  // namespace

int main(int argc, char** argv) {
    FilePrefix();  // named after this process, before the cases' children are forked
    const bool quick = argc > 1 && std::string(argv[1]) == "quick";
    const int measured = quick ? 600 : 3600;  // frames measured per case
    const std::string shipped = Source("scenes/default.json");
    std::vector<Case> cases;
    cases.push_back({"default scene, start", [&] {
                         World w(shipped, false, 0);
                         return Frames(w, 60, measured);
                     }});
    cases.push_back({"default scene, mid-game (6 paid, 3 waiters a spot)", [&] {
                         World w(shipped, true, 3);
                         return Frames(w, 60 * 60, measured);
                     }});
    cases.push_back({"default mid-game, idle after 10 min", [&] {
                         World w(shipped, true, 3);
                         return Frames(w, 600 * 60, measured);
                     }});
    for (int rooms : {2, 10, 100}) {
        cases.push_back({std::to_string(rooms) + " rooms, all paid, 1 waiter a spot", [=] {
                             World w(GeneratedScene(rooms - 2), true, 1);
                             return Frames(w, 30 * 60, quick ? 300 : 1200);
                         }});
    }
    // The crowd grows tenfold twice: 10, 100 and 1,000 customers (ten tables a room), one waiter
    // a spot (one more in the first room, which gets no customers).
    for (int rooms : {1, 10, 100}) {
        cases.push_back({std::to_string(rooms * 10) + " customers, " + std::to_string(rooms + 1) + " waiters", [=] {
                             const std::string scene = GeneratedScene(rooms - 1, true);
                             World w(scene, true, 1);
                             std::remove(scene.c_str());
                             return Frames(w, 30 * 60, quick ? 300 : 1200);
                         }});
    }
    for (int rooms : {2, 100}) {
        cases.push_back({"spawn a customer, " + std::to_string(rooms) + " rooms", [=] {
                             World w(GeneratedScene(rooms - 2), true, 1);
                             w.Step(60);
                             eng::Scene& s = w.engine->GetScene();
                             game::CustomerSpawner* src = s.FindFirst<game::CustomerSpawner>();
                             std::vector<double> times;
                             const uint64_t a0 = g_allocations.load();
                             for (int i = 0; i < 200; ++i) {
                                 const double t0 = ThreadCpu();
                                 CALLGRIND_START_INSTRUMENTATION;
                                 eng::GameObject* c = eng::Instantiate(s, src->customerPrefab, {0, 0, -11}, eng::Quat::Identity(),
                                                                       src->gameObject().Parent());
                                 CALLGRIND_STOP_INSTRUMENTATION;
                                 times.push_back(ThreadCpu() - t0);
                                 s.Destroy(c);
                                 if (i % 20 == 19) w.Step(1);
                             }
                             const uint64_t a1 = g_allocations.load();
                             std::sort(times.begin(), times.end());
                             Result r;
                             r.medianUs = times[times.size() / 2] * 1e6;
                             r.allocsPerOp = static_cast<double>(a1 - a0) / 200.0;
                             std::snprintf(r.unit, sizeof r.unit, "spawn");
                             return r;
                         }});
    }
    cases.push_back({"spend tick (one unit into a buy point)", [&] {
                         World w(shipped, false, 0);
                         w.Step(2);
                         eng::Scene& s = w.engine->GetScene();
                         game::BuyPoint* point = nullptr;
                         for (game::BuyPoint* p : s.FindAll<game::BuyPoint>())
                             if (!p->IsPaid()) point = p;
                         auto* ledger = s.FindFirst<game::GameManager>();
                         std::vector<double> times;
                         const uint64_t a0 = g_allocations.load();
                         for (int i = 0; i < 2000; ++i) {
                             point->purchaseAmount = 1000000;
                             ledger->collectedMoney = 1000000;
                             const double t0 = ThreadCpu();
                             point->Spend();
                             times.push_back(ThreadCpu() - t0);
                             if (i % 100 == 99) w.Step(1);  // the store writes behind at frame ends
                         }
                         const uint64_t a1 = g_allocations.load();
                         std::sort(times.begin(), times.end());
                         Result r;
                         r.medianUs = times[times.size() / 2] * 1e6;
                         r.allocsPerOp = static_cast<double>(a1 - a0) / 2000.0;
                         std::snprintf(r.unit, sizeof r.unit, "tick");
                         return r;
                     }});
    // Loads and bakes on the wall clock (the bake works on several threads): the scene ready
    // for its first frame, its navigation mesh baked at load or read from its baked mesh file.
    auto loads = [](const std::string& scene) {
        std::vector<double> times;
        const uint64_t a0 = g_allocations.load();
        for (int i = 0; i < 5; ++i) {
            World w(scene, true, 1);
            times.push_back(w.loadSeconds);
        }
        const uint64_t a1 = g_allocations.load();
        std::sort(times.begin(), times.end());
        Result r;
        r.medianUs = times[times.size() / 2] * 1e6;
        r.allocsPerOp = static_cast<double>(a1 - a0) / 5.0;
        std::snprintf(r.unit, sizeof r.unit, "load (wall)");
        return r;
    };
    for (int rooms : {2, 100}) {
        const std::string label = std::to_string(rooms) + " rooms";
        cases.push_back({"load + bake, " + label, [=] {
                             return loads(WithoutBakedMesh(rooms == 2 ? shipped : GeneratedScene(rooms - 2)));
                         }});
        cases.push_back({"load, baked mesh read, " + label, [=] {
                             std::string scene = shipped;
                             if (rooms != 2) {
                                 // Prepared once, as --prepare-scene does for a shipped scene.
                                 scene = GeneratedScene(rooms - 2);
                                 World w(scene, true, 1);
                                 eng::Scene& s = w.engine->GetScene();
                                 std::string error;
                                 const std::string file =
                                     eng::NavBakedMeshPath(s, s.System<eng::NavWorld>().BakeSettings());
                                 if (eng::WriteNavBakedMesh(s, file, &error) != eng::NavBakeWrite::Written) {
                                     std::fprintf(stderr, "bench_game: %s\n", error.c_str());
                                     std::exit(1);
                                 }
                             }
                             Result r = loads(scene);
                             World check(scene, true, 1);
                             if (!check.engine->GetScene().System<eng::NavWorld>().Stats().fromFile) {
                                 std::fprintf(stderr, "bench_game: %s baked instead of reading its mesh\n", scene.c_str());
                                 std::exit(1);
                             }
                             return r;
                         }});
        cases.push_back({"bake alone, " + label, [=] {
                             const std::string scene = rooms == 2 ? shipped : GeneratedScene(rooms - 2);
                             World w(scene, true, 1);
                             eng::NavWorld& nav = w.engine->GetScene().System<eng::NavWorld>();
                             eng::NavBakeSettings settings = nav.BakeSettings();
                             settings.bakedMesh.clear();
                             nav.SetBakeSettings(settings);
                             std::vector<double> times;
                             for (int i = 0; i < 5; ++i) {
                                 const double t0 = Wall();
                                 nav.Rebuild();
                                 times.push_back(Wall() - t0);
                             }
                             std::sort(times.begin(), times.end());
                             Result r;
                             r.medianUs = times[times.size() / 2] * 1e6;
                             std::snprintf(r.unit, sizeof r.unit, "bake (wall)");
                             return r;
                         }});
    }

    char host[256] = "?";
    gethostname(host, sizeof host);
    std::printf("| case | median us per op | op | x real time | peak MB | allocs per op | agents |\n");
    std::printf("|---|---:|---|---:|---:|---:|---:|\n");
    std::fflush(stdout);
    const std::string only = argc > 2 ? argv[2] : "";  // a part of the case names to run alone
    std::vector<std::pair<std::string, Result>> frameCases;
    for (const Case& c : cases) {
        if (!only.empty() && c.name.find(only) == std::string::npos) continue;
        int fds[2];
        if (pipe(fds) != 0) return 1;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            g_caseName = c.name;
            Result r = c.run();
            rusage ru{};
            getrusage(RUSAGE_SELF, &ru);
            r.peakKb = ru.ru_maxrss;
            if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
            _exit(0);
        }
        close(fds[1]);
        Result r;
        const bool got = read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!got) {
            std::printf("| %s | failed | | | | | |\n", c.name.c_str());
            continue;
        }
        const bool frame = std::string(r.unit) == "frame";
        char realTime[32] = "";
        if (frame && r.medianUs > 0) std::snprintf(realTime, sizeof realTime, "%.0fx", 1e6 / 60.0 / r.medianUs);
        char agents[16] = "";
        if (frame) std::snprintf(agents, sizeof agents, "%d", r.agents);
        std::printf("| %s | %.1f | %s | %s | %.1f | %.1f | %s |\n", c.name.c_str(), r.medianUs, r.unit, realTime,
                    r.peakKb / 1024.0, r.allocsPerOp, agents);
        std::fflush(stdout);
        if (frame) frameCases.emplace_back(c.name, r);
    }
    // The render list is the window's and the page's: headless it never runs.
    if (!frameCases.empty() && frameCases.front().second.stageUs[0] + frameCases.front().second.stageUs[3] > 0) {
        std::printf("\nBy frame stage, mean wall us per frame in the measured frames:\n\n| case |");
        for (size_t i = 0; i < eng::kTimedStageCount; ++i)
            if (static_cast<eng::TimedStage>(i) != eng::TimedStage::RenderList)
                std::printf(" %s |", eng::TimedStageName(static_cast<eng::TimedStage>(i)));
        std::printf("\n|---|");
        for (size_t i = 1; i < eng::kTimedStageCount; ++i) std::printf("---:|");
        std::printf("\n");
        for (const auto& [name, r] : frameCases) {
            std::printf("| %s |", name.c_str());
            for (size_t i = 0; i < eng::kTimedStageCount; ++i)
                if (static_cast<eng::TimedStage>(i) != eng::TimedStage::RenderList) std::printf(" %.1f |", r.stageUs[i]);
            std::printf("\n");
        }
    }
    // The cases' scene files and baked meshes (written in the children, under the parent's id).
    if (DIR* tmp = opendir("/tmp")) {
        std::vector<std::string> left;
        while (const dirent* e = readdir(tmp))
            if (std::string(e->d_name).rfind(FilePrefix(), 0) == 0) left.push_back(std::string("/tmp/") + e->d_name);
        closedir(tmp);
        for (const std::string& f : left) std::remove(f.c_str());
    }
    return 0;
}
