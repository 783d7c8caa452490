#pragma once
#include <string>
#include <vector>

namespace app {

/// One bot run of a sweep: which variant of the scene, which seed, and when each unlock and hire
/// happened ("unlock BuyPoint0 (Table4)", "hire Room1WaiterSpot waiter 1").
struct SweepRun {
    std::string variant;
    int seed = 0;
    struct Event {
        std::string name;
        double t = 0;
    };
    std::vector<Event> events;
    double seconds = 0;  // game time the run lasted, when known
};

/// One row of the sweep's report: an event of one variant, its time at the 10th, 50th and 90th
/// percentile over the seeds. A seed that never reached it counts as never, so a percentile it
/// decides is `kNever`.
struct SweepRow {
    std::string variant;
    std::string name;
    int reached = 0;
    int runs = 0;
    double p10 = 0, p50 = 0, p90 = 0;
};
constexpr double kNever = 1e300;

/// The q-th quantile (0..1) of `values`, interpolated between order statistics; `kNever` values
/// sort last. `values` must not be empty.
double Quantile(std::vector<double> values, double q);

/// Reads the events of a balancing report's timeline.json; throws std::runtime_error when the
/// text is not such a report.
std::vector<SweepRun::Event> ReadTimelineEvents(const std::string& jsonText);

/// The runs a sweep left under `runsDir` (VARIANT/SEED/timeline.json), variants in name order
/// and seeds in number order. A seed folder whose report cannot be read adds one line to
/// `problems` and no run.
std::vector<SweepRun> ReadSweepRuns(const std::string& runsDir, std::vector<std::string>& problems);

/// The rows of the report: per variant, every event any of its runs reached, in order of the
/// median time (never-reached last).
std::vector<SweepRow> SummariseSweep(const std::vector<SweepRun>& runs);

/// Writes sweep.md (a table), sweep.json and bands.svg (a band from the 10th to the 90th
/// percentile per row, a tick at the median) into `dir`, which must exist. False with `error`
/// when a file cannot be written.
bool WriteSweepReport(const std::string& dir, const std::vector<SweepRow>& rows, double seconds, std::string& error);

}  // namespace app
