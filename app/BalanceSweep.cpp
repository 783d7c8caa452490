/*
 * Turns the timelines of many bot runs into percentile rows per variant and event, and reports
 * them as a table, JSON and a chart. ReadSweepRuns collects the runs from the folders,
 * SummariseSweep lines up each event's times over a variant's runs, and WriteSweepReport prints
 * the rows it is given. From the summary on, a missed event is carried as the number kNever, and
 * only the writing turns it into "never", null or an arrow. Nothing is kept between calls.
 */
#include "app/BalanceSweep.h"
#include "app/XmlText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace app {

namespace {

std::string Seconds(double t) {
    if (t >= kNever) return "never";
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(1);
    s << t;
    return s.str();
}

// The flush comes before the test because the stream buffers: a write error may show only then. A
// file that could not be opened fails the same test.
bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    // This is a fractional index into the sorted values. For 10, 20, 30, 40 and q 0.5 it is 1.5,
    // so lo is 1, hi is 2 and the result is 20 + 10 * 0.5 = 25. With no values, size() - 1 would
    // wrap round.
    const double at = q * static_cast<double>(values.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at)), hi = static_cast<size_t>(std::ceil(at));
    // Interpolating towards kNever would give a huge number below it, which later tests would take
    // for a real time. With five seeds and one miss, q 0.9 lands at 3.6, so hi is the miss and the
    // quantile is never.
    if (values[hi] >= kNever) return kNever;
    return values[lo] + (values[hi] - values[lo]) * (at - static_cast<double>(lo));
}

std::vector<SweepRun::Event> ReadTimelineEvents(const std::string& jsonText) {
    // With exceptions off, bad JSON comes back as a discarded value and ends in the same error as
    // JSON of the wrong shape.
    nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("events") || !j["events"].is_array())
        throw std::runtime_error("not a balancing report (no events)");
    std::vector<SweepRun::Event> events;
    for (const nlohmann::json& e : j["events"]) {
        if (!e.is_object() || !e.contains("t") || !e["t"].is_number() || !e.contains("kind") ||
            !e["kind"].is_string() || !e.contains("label") || !e["label"].is_string())
            throw std::runtime_error("an event without t, kind and label");
        // Kind and label joined by a space form the name by which SummariseSweep matches events
        // across runs.
        events.push_back({e["kind"].get<std::string>() + " " + e["label"].get<std::string>(), e["t"].get<double>()});
    }
    return events;
}

std::vector<SweepRun> ReadSweepRuns(const std::string& runsDir, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::vector<SweepRun> runs;
    std::error_code ec;
    std::vector<std::string> variants;
    for (const auto& entry : fs::directory_iterator(runsDir, ec))
        if (entry.is_directory()) variants.push_back(entry.path().filename().string());
    // An unreadable folder gives an empty loop, and only ec tells it from a folder without
    // variants.
    if (ec) {
        problems.push_back("cannot read the folder " + runsDir);
        return runs;
    }
    std::sort(variants.begin(), variants.end());
    for (const std::string& v : variants) {
        std::vector<int> seeds;
        for (const auto& entry : fs::directory_iterator(runsDir + "/" + v, ec)) {
            const std::string name = entry.path().filename().string();
            // Seed folders are numbered; anything else beside them is not a run.
            if (entry.is_directory() && !name.empty() && name.size() <= 9 &&
                name.find_first_not_of("0123456789") == std::string::npos)
                seeds.push_back(std::stoi(name));
        }
        // Sorted as numbers, so seed 2 comes before 10. The limit of nine digits above keeps stoi
        // within the range of int.
        std::sort(seeds.begin(), seeds.end());
        for (int seed : seeds) {
            const std::string path = runsDir + "/" + v + "/" + std::to_string(seed) + "/timeline.json";
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            SweepRun run{v, seed, {}};
            try {
                // A file that did not open goes through the same catch as a malformed report, so
                // the other seeds are still read.
                if (!in) throw std::runtime_error("missing");
                run.events = ReadTimelineEvents(text.str());
                // Parsed again only for the run's length; the call above has already thrown unless
                // the text is a JSON object. Without a number there, seconds stays 0.
                nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
                if (j.contains("seconds") && j["seconds"].is_number()) run.seconds = j["seconds"].get<double>();
            } catch (const std::exception& e) {
                problems.push_back(path + ": " + e.what());
                continue;
            }
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

std::vector<SweepRow> SummariseSweep(const std::vector<SweepRun>& runs) {
    std::vector<std::string> variants;
    for (const SweepRun& r : runs)
        if (std::find(variants.begin(), variants.end(), r.variant) == variants.end()) variants.push_back(r.variant);
    std::vector<SweepRow> rows;
    for (const std::string& v : variants) {
        std::vector<const SweepRun*> of;
        for (const SweepRun& r : runs)
            if (r.variant == v) of.push_back(&r);
        // Times per event name; a run that misses an event adds a never.
        std::map<std::string, std::vector<double>> times;
        // Indexing creates the key with an empty list, so every name is known before the times are
        // looked up run by run.
        for (const SweepRun* r : of)
            for (const SweepRun::Event& e : r->events) times[e.name];
        for (auto& [name, list] : times) {
            for (const SweepRun* r : of) {
                // Each run adds exactly one time, its first match or never, so the list is as long
                // as the number of runs and not empty when Quantile gets it.
                double t = kNever;
                for (const SweepRun::Event& e : r->events)
                    if (e.name == name) {
                        t = e.t;
                        break;
                    }
                list.push_back(t);
            }
        }
        std::vector<SweepRow> mine;
        for (const auto& [name, list] : times) {
            SweepRow row{v, name, 0, static_cast<int>(list.size())};
            for (double t : list) row.reached += t < kNever;
            row.p10 = Quantile(list, 0.1);
            row.p50 = Quantile(list, 0.5);
            row.p90 = Quantile(list, 0.9);
            mine.push_back(row);
        }
        // Rows whose medians are both never compare equal there, so p10 puts those that some seeds
        // reached early first. Full ties keep the map's name order.
        std::stable_sort(mine.begin(), mine.end(), [](const SweepRow& a, const SweepRow& b) {
            if (a.p50 != b.p50) return a.p50 < b.p50;
            return a.p10 < b.p10;
        });
        rows.insert(rows.end(), mine.begin(), mine.end());
    }
    return rows;
}

bool WriteSweepReport(const std::string& dir, const std::vector<SweepRow>& rows, double seconds, std::string& error) {
    std::ostringstream md;
    md << "| variant | event | reached | p10 s | p50 s | p90 s |\n|---|---|---:|---:|---:|---:|\n";
    nlohmann::json j = nlohmann::json::array();
    for (const SweepRow& r : rows) {
        md << "| " << r.variant << " | " << r.name << " | " << r.reached << "/" << r.runs << " | " << Seconds(r.p10)
           << " | " << Seconds(r.p50) << " | " << Seconds(r.p90) << " |\n";
        // Never becomes null, so that a reader of the JSON cannot take it for a time; 12.34
        // becomes 12.3.
        auto num = [](double t) { return t >= kNever ? nlohmann::json(nullptr) : nlohmann::json(std::round(t * 10) / 10); };
        j.push_back({{"variant", r.variant}, {"event", r.name}, {"reached", r.reached}, {"runs", r.runs},
                     {"p10", num(r.p10)}, {"p50", num(r.p50)}, {"p90", num(r.p90)}});
    }
    if (!WriteFile(dir + "/sweep.md", md.str(), error)) return false;
    if (!WriteFile(dir + "/sweep.json", j.dump(1) + "\n", error)) return false;

    // The band chart: a row per event, the band from p10 to p90, a tick at the median; a band
    // that runs past the end of the play (a seed that never got there) ends in an arrow.
    const double rowH = 18, left = 300, right = 30, top = 40, bottom = 40, W = 1000;
    const double H = top + bottom + rowH * static_cast<double>(std::max<size_t>(rows.size(), 1));
    // At least one second, because X divides by it.
    double span = std::max(seconds, 1.0);
    // Times map onto 300 to 970: with a span of 600, t = 300 gives 300 + 670 * 0.5 = 635. Later
    // times, never included, stop at the right edge.
    auto X = [&](double t) { return left + (W - left - right) * std::min(t, span) / span; };
    std::vector<std::string> variants;
    for (const SweepRow& r : rows)
        if (std::find(variants.begin(), variants.end(), r.variant) == variants.end()) variants.push_back(r.variant);
    const char* colours[] = {"#d52", "#25d", "#2a7", "#a3c", "#c90"};
    std::ostringstream svg;
    svg.setf(std::ios::fixed);
    svg.precision(1);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
        << ' ' << H << "\" font-family=\"sans-serif\" font-size=\"11\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"10\" y=\"20\" font-size=\"14\">When each unlock and hire happens: 10th to 90th percentile over "
        << (rows.empty() ? 0 : rows.front().runs) << " seeds, median ticked</text>\n";
    for (int k = 0; k <= 6; ++k) {
        const double t = span * k / 6.0;
        svg << "<line x1=\"" << X(t) << "\" y1=\"" << top - 4 << "\" x2=\"" << X(t) << "\" y2=\"" << H - bottom
            << "\" stroke=\"#ddd\"/>\n<text x=\"" << X(t) << "\" y=\"" << H - bottom + 16 << "\" text-anchor=\"middle\">"
            << static_cast<int>(t) << " s</text>\n";
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const SweepRow& r = rows[i];
        const size_t v = static_cast<size_t>(std::find(variants.begin(), variants.end(), r.variant) - variants.begin());
        // The colour follows the variant's place in the list; a sixth variant gets the first
        // colour again.
        const char* colour = colours[v % 5];
        const double y = top + rowH * static_cast<double>(i) + rowH / 2;
        std::string label = variants.size() > 1 ? r.variant + ": " + r.name : r.name;
        svg << "<text x=\"" << left - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << EscapeXml(label) << "</text>\n";
        // A row can have been reached and still get no band: with one seed in three, p10 already
        // interpolates towards a never.
        if (r.p10 >= kNever) continue;
        // The minimum width keeps a band visible when all seeds agree on the time.
        svg << "<rect x=\"" << X(r.p10) << "\" y=\"" << y - 5 << "\" width=\"" << std::max(2.0, X(r.p90) - X(r.p10))
            << "\" height=\"10\" fill=\"" << colour << "\" fill-opacity=\"0.45\"/>\n";
        if (r.p50 < kNever)
            svg << "<line x1=\"" << X(r.p50) << "\" y1=\"" << y - 7 << "\" x2=\"" << X(r.p50) << "\" y2=\"" << y + 7
                << "\" stroke=\"" << colour << "\" stroke-width=\"2\"/>\n";
        if (r.p90 >= kNever)
            svg << "<text x=\"" << X(span) + 4 << "\" y=\"" << y + 4 << "\" fill=\"" << colour << "\">&#8594;</text>\n";
    }
    svg << "</svg>\n";
    return WriteFile(dir + "/bands.svg", svg.str(), error);
}

}  // namespace app
