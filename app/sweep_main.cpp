// balance-sweep: runs the autoplay bot over many seeds (and optionally over named variants of a
// scene), one `restaurant` process per run, as many at once as the machine has cores, and writes
// one report of when each unlock and hire happens.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/BalanceSweep.h"
#include "app/Files.h"

// Handed to posix_spawn so that each run inherits this process's environment.
extern char** environ;

namespace {

const char* kUsage =
    "usage: balance-sweep --out DIR [--seeds A-B | --seeds N] [--seconds S] [--jobs J]\n"
    "                     [--variant NAME=SCENE ...] [--binary PATH]\n"
    "       balance-sweep --out DIR --summarise\n"
    "  --out DIR        where the report goes (made if missing; its parent must exist): sweep.md,\n"
    "                   sweep.json, bands.svg, and runs/VARIANT/SEED/ with each run's own report\n"
    "  --seeds A-B      seeds A to B (default 1-20); --seeds N means 1-N\n"
    "  --seconds S      game time of each run (default 2700)\n"
    "  --jobs J         runs at once (default: the machine's cores)\n"
    "  --variant N=P    a named scene to sweep (repeatable); default: the shipped scene as \"default\"\n"
    "  --binary PATH    the restaurant executable (default: the one next to this command)\n"
    "  --summarise      run nothing: write the report from the runs already in DIR/runs/ (made by\n"
    "                   earlier sweeps, or gathered from other machines)\n";

// A fault in the command line: main catches it, prints its message above the usage text and
// returns 2.
struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts digits only, at most nine of them, so the largest value, 999999999, fits an int and atoi
// cannot overflow. "-5" is refused for its dash and an empty text for having no digits; "0" passes
// this first test and is refused by the one for at least 1.
int PositiveInt(const std::string& option, const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        throw Usage(option + ": expected a whole number, got \"" + text + "\"");
    int v = std::atoi(text.c_str());
    if (v <= 0) throw Usage(option + ": must be at least 1");
    return v;
}

struct Variant {
    std::string name, scene;  // an empty scene is the shipped one
};

// One run of one seed. It points into main's list of variants, so that list must not grow or move
// once jobs are queued.
struct Job {
    const Variant* variant;
    int seed;
    std::string dir;
    pid_t pid = 0;
};

// The folder of this executable, through Linux's /proc, or "." when the link cannot be read. For a
// program directly under the root the result is empty, which still works because the caller
// appends "/restaurant".
std::string SelfDir() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// Makes one level only, so parents must be made first. A folder that is already there counts as
// success, which lets a sweep run again over the same DIR.
bool MakeDir(const std::string& p) { return mkdir(p.c_str(), 0755) == 0 || app::IsDir(p); }

// Starts one headless autoplay run and returns its process id without waiting, or -1 when it
// cannot be started. The save is kept in memory, so runs going on at once share no progress. The
// job's folder must exist already, since the log is opened in it.
pid_t Spawn(const std::string& binary, const Job& job, double seconds) {
    std::vector<std::string> args = {binary, "--headless", "--autoplay", "--save", ":memory:", "--seed",
                                     std::to_string(job.seed), "--seconds", std::to_string(seconds),
                                     "--report", job.dir};
    if (!job.variant->scene.empty()) {
        args.push_back("--scene");
        args.push_back(job.variant->scene);
    }
    std::vector<char*> argv;
    // These pointers reach into the strings of `args`, which must stay unchanged until the spawn
    // call returns; the list has to end in a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string log = job.dir + "/log.txt";
    // Standard output goes to the log first, then standard error is made a copy of it. In the
    // other order errors would go to this command's own output. An earlier log is overwritten.
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : -1;
}

// A file that cannot be opened gives an empty string, not an error; judging the text is left to
// the parser.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The report of the runs already under OUT/runs, each run's own length taken from its report.
int Summarise(const std::string& out) {
    if (!app::IsDir(out + "/runs")) {
        std::fprintf(stderr, "balance-sweep: %s/runs is not a folder of runs to summarise\n", out.c_str());
        return 2;
    }
    std::vector<std::string> problems;
    std::vector<app::SweepRun> runs = app::ReadSweepRuns(out + "/runs", problems);
    // Problems do not stop the report: the runs that could be read are still summarised, and the
    // exit code becomes 1 at the end.
    for (const std::string& p : problems) std::fprintf(stderr, "balance-sweep: %s\n", p.c_str());
    if (runs.empty()) {
        std::fprintf(stderr, "balance-sweep: no run to summarise in %s/runs\n", out.c_str());
        return 1;
    }
    double seconds = 0;
    // Gathered runs may differ in length, and the report takes the longest: runs of 1800 and 2700
    // seconds give 2700.
    for (const app::SweepRun& r : runs) seconds = std::max(seconds, r.seconds);
    std::string error;
    if (!app::WriteSweepReport(out, app::SummariseSweep(runs), seconds, error)) {
        std::fprintf(stderr, "balance-sweep: %s\n", error.c_str());
        return 1;
    }
    std::printf("balance-sweep: %zu runs summarised, report in %s/sweep.md and %s/bands.svg\n", runs.size(), out.c_str(),
                out.c_str());
    return problems.empty() ? 0 : 1;
}

}  // namespace

// Parses the options, makes the folders, runs the queue of jobs, then reads the timelines back
// into one report. Returns 2 when the command line, the binary or the output folder cannot be
// used, and 1 when a run fails or the report cannot be written.
int main(int argc, char** argv) {
    std::string out, binary;
    // hardware_concurrency may return 0 when the count is unknown; at least one job is needed for
    // the queue to move.
    int first = 1, last = 20, jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double seconds = 2700;
    std::vector<Variant> variants;
    bool summariseOnly = false;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            if (a == "--help") {
                std::fputs(kUsage, stdout);
                return 0;
            }
            if (a == "--summarise") {
                summariseOnly = true;
                continue;
            }
            // Options without a value must be handled above this line, because everything from
            // here on consumes the next argument.
            if (i + 1 >= argc) throw Usage(a + ": needs a value (or is unknown)");
            std::string v = argv[++i];
            if (a == "--out") out = v;
            else if (a == "--binary") binary = v;
            else if (a == "--jobs") jobs = PositiveInt(a, v);
            else if (a == "--seconds") seconds = PositiveInt(a, v);
            else if (a == "--seeds") {
                // "5-8" sets both ends, while "30" sets only the last seed. "5-" and "5-8-9" are
                // refused by PositiveInt, which sees an empty text and "8-9".
                size_t dash = v.find('-');
                if (dash == std::string::npos) last = PositiveInt(a, v);
                else {
                    first = PositiveInt(a, v.substr(0, dash));
                    last = PositiveInt(a, v.substr(dash + 1));
                }
                if (last < first) throw Usage("--seeds: the range runs backwards");
            } else if (a == "--variant") {
                // Only the first '=' splits, so a scene path may itself contain one: "a=b=c" is
                // variant "a" with scene "b=c".
                size_t eq = v.find('=');
                if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
                    throw Usage("--variant: expected NAME=SCENE, got \"" + v + "\"");
                std::string name = v.substr(0, eq);
                // The name becomes a single folder under runs/, so it must not add levels or climb
                // out with "..".
                if (name.find_first_of("/.") != std::string::npos) throw Usage("--variant: a name has no / or .");
                // Two variants of one name would write into the same seed folders.
                for (const Variant& old : variants)
                    if (old.name == name) throw Usage("--variant: " + name + " given twice");
                variants.push_back({name, v.substr(eq + 1)});
            } else throw Usage("unknown option " + a);
        }
        if (out.empty()) throw Usage("--out DIR is required");
        if (summariseOnly && (!variants.empty() || !binary.empty()))
            throw Usage("--summarise runs nothing: --variant and --binary do not go with it");
    } catch (const Usage& e) {
        std::fprintf(stderr, "balance-sweep: %s\n%s", e.what(), kUsage);
        return 2;
    }
    if (summariseOnly) return Summarise(out);
    // With an empty scene Spawn leaves out --scene, and the restaurant picks its own default.
    if (variants.empty()) variants.push_back({"default", ""});
    if (binary.empty()) binary = SelfDir() + "/restaurant";
    // Checked once here, so a wrong path gives one message instead of one for each queued run.
    if (access(binary.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "balance-sweep: %s is not an executable (--binary PATH)\n", binary.c_str());
        return 2;
    }
    if (!MakeDir(out) || !MakeDir(out + "/runs")) {
        std::fprintf(stderr, "balance-sweep: cannot make the folder %s (its parent must exist)\n", out.c_str());
        return 2;
    }

    // Ordered by variant, then seed: two variants with seeds 1-20 make 40 jobs. All folders are
    // made before the first run starts.
    std::vector<Job> queue;
    for (const Variant& v : variants) {
        if (!MakeDir(out + "/runs/" + v.name)) {
            std::fprintf(stderr, "balance-sweep: cannot make %s/runs/%s\n", out.c_str(), v.name.c_str());
            return 1;
        }
        for (int s = first; s <= last; ++s) {
            std::string dir = out + "/runs/" + v.name + "/" + std::to_string(s);
            if (!MakeDir(dir)) {
                std::fprintf(stderr, "balance-sweep: cannot make %s\n", dir.c_str());
                return 1;
            }
            queue.push_back({&v, s, dir});
        }
    }

    // At most `jobs` children at a time; a finished one makes room for the next.
    std::map<pid_t, size_t> running;
    // Index of the first job not yet started; `running` maps a child's process id to its job's
    // index.
    size_t next = 0;
    int failed = 0;
    while (next < queue.size() || !running.empty()) {
        while (next < queue.size() && static_cast<int>(running.size()) < jobs) {
            pid_t pid = Spawn(binary, queue[next], seconds);
            if (pid <= 0) {
                std::fprintf(stderr, "balance-sweep: cannot start %s\n", binary.c_str());
                // A job that cannot start is counted and passed over, so the loop still comes to
                // an end.
                ++failed;
            } else running[pid] = next;
            ++next;
        }
        // Reached with nothing running only when the queue is used up and its last starts failed,
        // so there is no child to wait for.
        if (running.empty()) break;
        int status = 0;
        pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        auto it = running.find(done);
        if (it == running.end()) continue;
        const Job& job = queue[it->second];
        // A child ended by a signal counts as failed, just like one with a nonzero exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "balance-sweep: the run of %s seed %d failed; see %s/log.txt\n",
                         job.variant->name.c_str(), job.seed, job.dir.c_str());
            ++failed;
        }
        running.erase(it);
    }

    // Read in queue order after the runs have ended, so the order of the results does not depend
    // on which run finished first.
    std::vector<app::SweepRun> runs;
    for (const Job& job : queue) {
        app::SweepRun run{job.variant->name, job.seed, {}};
        try {
            run.events = app::ReadTimelineEvents(ReadAll(job.dir + "/timeline.json"));
        } catch (const std::exception& e) {
            if (failed == 0)
                std::fprintf(stderr, "balance-sweep: %s/timeline.json: %s\n", job.dir.c_str(), e.what());
            ++failed;
            // An unreadable timeline drops only its own run; the report is made from the others.
            continue;
        }
        runs.push_back(std::move(run));
    }
    std::string error;
    // The length given here is the one asked for with --seconds, whereas Summarise takes it from
    // the runs.
    if (!app::WriteSweepReport(out, app::SummariseSweep(runs), seconds, error)) {
        std::fprintf(stderr, "balance-sweep: %s\n", error.c_str());
        return 1;
    }
    std::printf("balance-sweep: %zu runs, report in %s/sweep.md and %s/bands.svg\n", runs.size(), out.c_str(),
                out.c_str());
    // The report is already written at this point, so failed runs change only the exit code and
    // this message.
    if (failed) {
        std::fprintf(stderr, "balance-sweep: %d of %zu runs failed\n", failed, queue.size());
        return 1;
    }
    return 0;
}
