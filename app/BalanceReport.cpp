/*
 * Watches a running game frame by frame and turns what it saw into a JSON timeline and an SVG
 * money plot. Observe drives the recording: it compares the scene and the saved keys with the
 * state remembered from the last call and appends the differences as events, money samples, income
 * per second and waits. When the scene object changes it calls Attach first, which rebuilds the
 * watches and carries over what was already counted. Phases and LongWaits derive their results
 * from those records without changing them, so Write can be called at any moment and reports the
 * run up to the last Observe.
 */
#include "app/BalanceReport.h"
#include "app/XmlText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "dining/Food.h"
#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/Upgrades.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Engine.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "player/PlayerController.h"
#include "staff/Waiter.h"

namespace app {

namespace {

// What a spot hires, as its template names it ("waiter", "cashier").
std::string HireWord(const game::WaiterSpawner& spot) {
    // An unnamed template falls back to "waiter", so an event label is never left with a gap where
    // the word belongs.
    std::string word = spot.waiterPrefab.name.empty() ? "waiter" : spot.waiterPrefab.name;
    // The cast to unsigned char is needed: tolower is undefined for a negative char, which a
    // non-ASCII letter can be.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// Rounds to the nearest multiple of step: 12.3456 with a step of 1e-3 becomes 12.346. It keeps
// floating-point noise out of the written numbers.
double Round(double v, double step) { return std::round(v / step) * step; }

}  // namespace

// Old and new watches are matched by name, since the objects of the former scene cannot be
// compared with the new ones. Things that share a name therefore share their history: one paid
// point marks its namesakes in the new list as paid.
void BalanceReport::Attach(eng::Engine& engine, eng::Scene& scene) {
    // A reload builds a new scene: watch its objects from here on (what was paid stays paid).
    scene_ = &scene;
    ledger_ = scene.FindFirst<game::GameManager>();
    player_ = scene.FindFirst<game::PlayerController>();
    tables_.clear();
    for (game::Table* t : scene.FindAll<game::Table>(true)) tables_.push_back({eng::Ref<game::Table>(t)});
    std::vector<PointWatch> points;
    for (game::BuyPoint* p : scene.FindAll<game::BuyPoint>(true)) {
        // The same key is kept in the watch and read again by Observe, so a point counts as
        // unlocked once the store holds the mark, whatever the object in the scene shows.
        const std::string key = game::keys::PerSpot(p->srNo, game::keys::UnlockedSuffix);
        std::string name = p->gameObject().name;
        if (eng::GameObject* what = p->objectToUnlock.Get()) name += " (" + what->name + ")";
        // A point already marked here starts as paid, so Observe skips it and raises no unlock
        // event for it.
        PointWatch w{key, name, p->srNo, engine.Store().GetString(key) == game::keys::UnlockedMark};
        for (const PointWatch& old : points_)
            if (old.name == w.name) w.paid = w.paid || old.paid;
        points.push_back(w);
    }
    // The list is built aside and moved in last because the loop above still reads the old
    // points_.
    points_ = std::move(points);
    std::vector<SpotWatch> spots;
    for (game::WaiterSpawner* s : scene.FindAll<game::WaiterSpawner>(true)) {
        // The new spot restores its hires at its Start, a frame later: they are not new hires.
        SpotWatch w{eng::Ref<game::WaiterSpawner>(s), s->gameObject().name, s->HiredCount()};
        for (const SpotWatch& old : spots_)
            if (old.name == w.name) w.hired = std::max(w.hired, old.hired);
        spots.push_back(w);
    }
    spots_ = std::move(spots);
}

// Expects to be called after each frame. The order inside matters: the watches are attached first,
// then money_ is brought up to date, and only then are events recorded, so each event carries the
// balance of its own frame.
void BalanceReport::Observe(eng::Engine& engine) {
    eng::Scene& scene = engine.GetScene();
    // A reloaded scene's ledger restores the money at its Start, in the next frame.
    const bool reloaded = &scene != scene_;
    if (reloaded) Attach(engine, scene);
    // Time since the previous call, taken before t_ moves on; it is what an idle frame adds to
    // idleSeconds_.
    const double dt = engine.GameTime() - t_;
    t_ = engine.GameTime();

    int money = money_;
    // On the frame of a reload the old balance is kept. Reading a ledger not yet restored could
    // show 500, 0, 500 over three frames, and the last step would count as 500 of income. The very
    // first call has no old balance, so it reads the ledger at once.
    if (auto* g = ledger_.Get(); g && !(reloaded && haveMoney_)) money = g->collectedMoney;
    // The opening balance becomes the baseline here, so the comparison below does not count it as
    // income.
    if (!haveMoney_) {
        haveMoney_ = true;
        money_ = money;
        samples_.push_back({0.0, money});
    }
    // One slot per whole second of game time: a gain at 12.7 s goes into slot 12. Only rises
    // count, so spending never lowers income, but a gain and a larger payment within one frame net
    // out to nothing.
    const size_t second = static_cast<size_t>(t_);
    if (income_.size() <= second) income_.resize(second + 1, 0.0);
    if (money > money_) income_[second] += money - money_;
    money_ = money;

    if (auto* p = player_.Get()) {
        // Idle: the player did not move across the floor this frame.
        const eng::Vec3 at = p->transform().Position();
        const float dx = at.x - playerAt_.x, dz = at.z - playerAt_.z;
        // The squared distance is compared, so 1e-8 means a step shorter than 0.0001 units. Height
        // is ignored, and the first frame has no earlier position to compare with.
        if (havePlayerAt_ && dx * dx + dz * dz < 1e-8f) idleSeconds_ += dt;
        playerAt_ = at;
        havePlayerAt_ = true;
    }

    for (PointWatch& w : points_) {
        if (w.paid || engine.Store().GetString(w.key) != game::keys::UnlockedMark) continue;
        w.paid = true;
        events_.push_back({t_, "unlock", w.name, money_});
        samples_.push_back({t_, money_});
    }
    for (SpotWatch& w : spots_) {
        game::WaiterSpawner* s = w.spot.Get();
        if (!s) continue;
        // One event per hire even when several appear at once: going from 1 to 3 yields events
        // numbered 2 and 3. The watched count never goes down, so hires that only refill a lowered
        // count raise no event.
        while (w.hired < s->HiredCount()) {
            ++w.hired;
            events_.push_back({t_, "hire", w.name + " " + HireWord(*s) + " " + std::to_string(w.hired), money_});
            samples_.push_back({t_, money_});
        }
    }
    WatchUpgrades(scene);
    WatchWaits(scene);
    for (TableWatch& w : tables_) {
        game::Table* t = w.table.Get();
        if (!t) continue;
        // The wait starts on the frame the customer is first seen sitting; later frames leave
        // satAt alone.
        if (t->isCustomerSit && !w.sat) w.satAt = t_;
        w.sat = t->isCustomerSit;
        // Acts only when the flag turns on, so a dish that stays on the table is counted once. The
        // serving counts with or without a seated customer, the wait only with one.
        if (t->isFoodDelivered && !w.delivered) {
            Served(scene, *t);
            if (w.sat) {
                waitSum_ += t_ - w.satAt;
                ++waits_;
            }
        }
        w.delivered = t->isFoodDelivered;
    }

    // The small tolerance stops a sum of frame times such as 0.9999999999 from missing its second.
    // At most one regular sample is taken per call.
    if (t_ + 1e-9 >= nextSample_) {
        samples_.push_back({t_, money_});
        nextSample_ += 1.0;
    }
}

// Looks the upgrades up afresh on each call and matches them by key, so its watches survive a
// reload without help from Attach.
void BalanceReport::WatchUpgrades(eng::Scene& scene) {
    const game::Upgrades* u = scene.FindFirst<game::Upgrades>();
    if (!u || !u->HasStarted()) return;  // its saved levels are read at its Start
    for (size_t i = 0; i < u->upgrades.size(); ++i) {
        const game::Upgrade& up = u->upgrades[i];
        UpgradeWatch* w = nullptr;
        for (UpgradeWatch& old : upgrades_)
            if (old.key == up.key) w = &old;
        if (!w) {
            // Levels held when the watch begins were bought before the run.
            upgrades_.push_back({up.key, up.name, u->Level(i)});
            // Leaves before w is used again: w is null here, and pushing into upgrades_ may have
            // moved the other entries.
            continue;
        }
        while (w->level < u->Level(i)) {
            ++w->level;
            events_.push_back({t_, "upgrade", w->name + " " + std::to_string(w->level), money_});
            samples_.push_back({t_, money_});
        }
    }
}

// Keeps at most one wait open. It opens when even the cheapest offer costs more than the money
// held, and ends when one is covered or none is left. The name saved is the cheapest offer at the
// start, even if a cheaper one turns up later. Once completeAt_ is set, nothing more is tracked.
void BalanceReport::WatchWaits(eng::Scene& scene) {
    if (completeAt_ >= 0) return;
    // The cheapest thing the player could buy now: a pad in reach, a hire, an upgrade's level.
    int cheapest = -1;
    std::string what;
    // A negative price means no offer and is skipped. On equal prices the first one offered keeps
    // its place.
    auto offer = [&](int price, const std::string& name) {
        if (price >= 0 && (cheapest < 0 || price < cheapest)) {
            cheapest = price;
            what = name;
        }
    };
    for (const game::BuyPoint* p : scene.FindAll<game::BuyPoint>())
        if (!p->IsPaid() && !p->gameObject().IsBeingDestroyed()) offer(p->purchaseAmount, p->gameObject().name);
    for (const game::WaiterSpawner* s : scene.FindAll<game::WaiterSpawner>())
        if (!s->AtCap()) offer(s->WaiterPrice(), s->gameObject().name + " " + HireWord(*s));
    if (const game::Upgrades* u = scene.FindFirst<game::Upgrades>(); u && u->HasStarted())
        for (size_t i = 0; i < u->upgrades.size(); ++i) offer(u->NextPrice(i), u->upgrades[i].name);
    const bool covered = cheapest >= 0 && money_ >= cheapest;
    if (!covered && !waiting_ && cheapest >= 0) {
        waiting_ = true;
        wait_ = {t_, t_, what};
    }
    if (waiting_ && (covered || cheapest < 0)) {
        waiting_ = false;
        wait_.to = t_;
        if (wait_.to - wait_.from > kLongWaitSeconds) waits60_.push_back(wait_);
    }
    // Nothing left in reach: everything is bought (a locked thing always sits behind a pad in reach).
    if (cheapest < 0 && t_ > 0) completeAt_ = t_;
}

// A wait still running is added with the current time as its end, but stays open in the object, so
// asking in the middle of a run disturbs nothing.
std::vector<BalanceReport::Wait> BalanceReport::LongWaits() const {
    std::vector<Wait> all = waits60_;
    if (waiting_ && t_ - wait_.from > kLongWaitSeconds) all.push_back({wait_.from, t_, wait_.savingFor});
    return all;
}

// Credits the serving to whoever carried the placed dish nearest to the table top. Without a table
// top or a placed dish it goes to the player.
void BalanceReport::Served(eng::Scene& scene, game::Table& t) {
    // The dish lying on the table top tells who carried it.
    eng::GameObject* top = t.tableTopTramsform.Get();
    bool byWaiter = false;
    if (top) {
        const eng::Vec3 at = top->transform.Position();
        float best = 1e30f;
        for (game::Food* f : scene.FindAll<game::Food>()) {
            if (!f->IsPlaced()) continue;
            float d = (f->transform().Position() - at).SqrLength();
            if (d < best) {
                best = d;
                byWaiter = static_cast<bool>(f->carrierWaiter);
            }
        }
    }
    ++(byWaiter ? servedByWaiters_ : servedByPlayer_);
}

// Cuts the run at each event and names each phase after the event that opened it. Events at the
// same moment leave no empty phase between them; the last one gives the name.
std::vector<BalanceReport::Phase> BalanceReport::Phases() const {
    std::vector<Phase> phases;
    double from = 0;
    std::string after = "start";
    auto close = [&](double to) {
        if (to <= from) return;
        // From 10.5 to 20.2 the slots 11 to 20 are summed, since second 10 began in the phase
        // before. If they hold 97, the rate is 97 / 9.7 * 60 = 600 a minute.
        double earned = 0;
        // Whole seconds, each counted in the phase holding its start.
        for (size_t s = static_cast<size_t>(std::ceil(from - 1e-9)); s < income_.size() && s < to - 1e-9; ++s)
            earned += income_[s];
        phases.push_back({from, to, after, earned / (to - from) * 60.0});
    };
    for (const Event& e : events_) {
        close(e.t);
        from = std::max(from, e.t);
        after = e.kind + " " + e.label;
    }
    close(t_);
    return phases;
}

// Writes the JSON before the plot, so when only the plot fails the timeline is already on disk. On
// failure it returns false with the reason in error.
bool BalanceReport::Write(const std::string& dir, std::string& error) const {
    // The report's own folder is made; its parent must exist, like any output's folder.
    std::error_code ec;
    // A folder that already exists is not an error here, so a repeated run overwrites its earlier
    // files.
    std::filesystem::create_directory(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        error = "cannot make the folder " + dir;
        return false;
    }
    nlohmann::json j;
    j["seconds"] = Round(t_, 1e-6);
    j["finalMoney"] = money_;
    j["servedByPlayer"] = servedByPlayer_;
    j["servedByWaiters"] = servedByWaiters_;
    j["playerIdleSeconds"] = Round(idleSeconds_, 1e-3);
    j["meanWaitSeconds"] = Round(MeanWaitSeconds(), 1e-3);
    j["customersWaitedFor"] = waits_;
    nlohmann::json points = nlohmann::json::array();
    for (const PointWatch& w : points_) {
        // paidAt has three outcomes: null for a point never paid, 0 for one paid without an event,
        // and otherwise the time of its unlock event, found by the label that Observe took from
        // the same name.
        nlohmann::json p{{"name", w.name}, {"serial", w.serial}, {"paidAt", nullptr}};
        if (w.paid) p["paidAt"] = 0.0;  // paid before the run began unless an event says when
        for (const Event& e : events_)
            if (e.kind == "unlock" && e.label == w.name) p["paidAt"] = Round(e.t, 1e-3);
        points.push_back(p);
    }
    j["buyPoints"] = points;
    nlohmann::json events = nlohmann::json::array();
    for (const Event& e : events_)
        events.push_back({{"t", Round(e.t, 1e-3)}, {"kind", e.kind}, {"label", e.label}, {"money", e.money}});
    j["events"] = events;
    nlohmann::json phases = nlohmann::json::array();
    for (const Phase& p : Phases())
        phases.push_back({{"from", Round(p.from, 1e-3)}, {"to", Round(p.to, 1e-3)}, {"after", p.after},
                          {"incomePerMinute", Round(p.incomePerMinute, 1e-3)}});
    j["phases"] = phases;
    j["completeAt"] = completeAt_ >= 0 ? nlohmann::json(Round(completeAt_, 1e-3)) : nlohmann::json(nullptr);
    nlohmann::json waits = nlohmann::json::array();
    for (const Wait& w : LongWaits())
        waits.push_back({{"from", Round(w.from, 1e-3)}, {"to", Round(w.to, 1e-3)}, {"seconds", Round(w.to - w.from, 1e-3)},
                         {"savingFor", w.savingFor}});
    j["waitsOver60s"] = waits;
    nlohmann::json money = nlohmann::json::array();
    for (auto [t, m] : samples_) money.push_back({Round(t, 1e-3), m});
    j["money"] = money;

    const std::string jsonPath = dir + "/timeline.json", svgPath = dir + "/money.svg";
    {
        std::ofstream out(jsonPath, std::ios::binary | std::ios::trunc);
        out << j.dump(1) << '\n';
        out.close();  // what is buffered may fail only now (a full disk)
        if (out.fail()) {
            error = "cannot write " + jsonPath;
            return false;
        }
    }

    // The plot: money over time and a numbered marker at every unlock and hire. The numbers sit
    // in lanes above the plot, each led to its marker by a line, and a table under the plot says
    // what each number was: labels of events close in time never overprint.
    const double W = 960, left = 70, right = 20, plotHeight = 380, bottom = 40, font = 11;
    const double charWidth = 0.62 * font, lane = 14, rowHeight = 15;
    // Starting at 1, like the minimum of 1 for span below, keeps Y and X from dividing by zero in
    // a run without money or time.
    int maxMoney = 1;
    for (auto [t, m] : samples_) maxMoney = std::max(maxMoney, m);
    const double span = std::max(t_, 1.0);
    // Maps time onto the 870 units between the margins: half of the span lands at 70 + 435 = 505.
    auto X = [&](double t) { return left + (W - left - right) * t / span; };
    struct Tag {
        double x, width;
        size_t lane;
    };
    std::vector<Tag> tags;
    std::vector<double> laneEnd;  // where the last number of each lane ends
    // Each number takes the first lane where it need not slide more than 30 to the right. With
    // five one-digit numbers (6.82 wide) all wanting x = 100, the first four start at 100, 109.82,
    // 119.64 and 129.46; the fifth would need 139.28, so it opens a second lane.
    for (size_t i = 0; i < events_.size(); ++i) {
        const double width = charWidth * static_cast<double>(std::to_string(i + 1).size());
        const double want = std::min(X(events_[i].t) - width / 2, W - right - width);
        size_t l = 0;
        while (l < laneEnd.size() && laneEnd[l] + 3 > want + 30) ++l;  // a lane lets it slide right a little
        // The far negative end makes a new lane count as empty, so its first number gets the place
        // it wants.
        if (l == laneEnd.size()) laneEnd.push_back(-1e9);
        const double x = std::min(std::max(want, laneEnd[l] + 3), W - right - width);
        laneEnd[l] = x + width;
        tags.push_back({x, width, l});
    }
    // The plot starts below the lanes, so they must be laid out before Y can be used. Y is flipped
    // because SVG counts downward: no money lies at top + 380, maxMoney at top.
    const double top = 34 + lane * static_cast<double>(std::max<size_t>(laneEnd.size(), 1));
    auto Y = [&](double m) { return top + plotHeight - plotHeight * m / maxMoney; };
    // The table's rows, in as many columns (up to three) as its longest row leaves room for.
    std::vector<std::string> table;
    size_t longest = 1;
    for (size_t i = 0; i < events_.size(); ++i) {
        std::ostringstream row;
        row.setf(std::ios::fixed);
        row.precision(1);
        row << i + 1 << ". " << events_[i].kind << ' ' << events_[i].label << " (" << Round(events_[i].t, 0.1) << " s)";
        table.push_back(row.str());
        longest = std::max(longest, table.back().size());
    }
    const size_t maxChars = static_cast<size_t>((W - left - right) / charWidth);
    // With a longest row of 60 characters a column needs 60 * 6.82 + 12 = 421.2, so two fit into
    // 870. The clamp keeps one column even when a row is wider than the page.
    const size_t columns = std::clamp<size_t>(static_cast<size_t>((W - left - right) / (charWidth * static_cast<double>(longest) + 12)), 1, 3);
    const double columnWidth = (W - left - right) / static_cast<double>(columns);
    // Rounded up: 7 events in 3 columns need 3 rows. With no events this is 0, and the division by
    // rows further down is never reached.
    const size_t rows = (events_.size() + columns - 1) / columns;
    const double tableTop = top + plotHeight + bottom;
    const double H = tableTop + rowHeight * static_cast<double>(rows) + 10;
    std::ostringstream svg;
    svg.setf(std::ios::fixed);
    svg.precision(1);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
        << ' ' << H << "\" font-family=\"sans-serif\" font-size=\"" << font << "\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg << "<text x=\"" << left << "\" y=\"18\" font-size=\"14\">Money over " << Round(t_, 1) << " s of play";
    if (completeAt_ >= 0) svg << ", everything bought at " << Round(completeAt_, 1) << " s";
    svg << ", " << LongWaits().size() << " waits over " << kLongWaitSeconds << " s (shaded)</text>\n";
    svg << "<line x1=\"" << left << "\" y1=\"" << Y(0) << "\" x2=\"" << W - right << "\" y2=\"" << Y(0)
        << "\" stroke=\"black\"/>\n<line x1=\"" << left << "\" y1=\"" << top << "\" x2=\"" << left << "\" y2=\"" << Y(0)
        << "\" stroke=\"black\"/>\n";
    for (int k = 0; k <= 4; ++k) {
        // Five ticks on each axis, at quarters of the range. The labels drop the fraction while
        // the positions keep it.
        double m = maxMoney * k / 4.0, t = span * k / 4.0;
        svg << "<text x=\"" << left - 6 << "\" y=\"" << Y(m) + 4 << "\" text-anchor=\"end\">" << static_cast<int>(m)
            << "</text>\n";
        svg << "<text x=\"" << X(t) << "\" y=\"" << Y(0) + 16 << "\" text-anchor=\"middle\">" << static_cast<int>(t)
            << " s</text>\n";
    }
    // Long waits are shaded behind the money line.
    for (const Wait& w : LongWaits())
        svg << "<rect x=\"" << X(w.from) << "\" y=\"" << top << "\" width=\"" << X(w.to) - X(w.from) << "\" height=\""
            << plotHeight << "\" fill=\"#fc3\" fill-opacity=\"0.25\"/>\n";
    svg << "<polyline fill=\"none\" stroke=\"#2a7\" stroke-width=\"1.5\" points=\"";
    for (auto [t, m] : samples_) svg << X(t) << ',' << Y(m) << ' ';
    svg << "\"/>\n";
    // Drawn after the money line so that the markers lie on top of it. tags and table were filled
    // in the order of events_, so one index serves all three.
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event& e = events_[i];
        const Tag& tag = tags[i];
        const double x = X(e.t), y = Y(e.money);
        // Lane 0 has its baseline at 41 and lane 1 at 55, so the lowest lane ends 7 above the
        // plot.
        const double baseline = 30 + lane * static_cast<double>(tag.lane + 1) - 3;
        const char* colour = e.kind == "unlock" ? "#d52" : e.kind == "upgrade" ? "#a3b" : "#25d";
        svg << "<line x1=\"" << tag.x + tag.width / 2 << "\" y1=\"" << baseline + 2 << "\" x2=\"" << x << "\" y2=\"" << y
            << "\" stroke=\"" << colour << "\" stroke-opacity=\"0.35\" stroke-width=\"0.8\"/>\n";
        svg << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"4\" fill=\"" << colour << "\"/>\n";
        svg << "<text x=\"" << tag.x << "\" y=\"" << baseline << "\" fill=\"" << colour << "\">" << i + 1 << "</text>\n";
        std::string text = table[i];
        // Cut before EscapeXml runs: cutting the escaped text could split an entity and break the
        // file.
        if (text.size() > maxChars) text = text.substr(0, maxChars - 3) + "...";
        // Entries run down one column before the next begins: with 3 rows, index 4 goes to the
        // second column, second row.
        const double rx = left + columnWidth * static_cast<double>(i / rows);
        const double ry = tableTop + rowHeight * static_cast<double>(i % rows) + font;
        svg << "<text x=\"" << rx << "\" y=\"" << ry << "\" fill=\"" << colour << "\">" << EscapeXml(text) << "</text>\n";
    }
    svg << "</svg>\n";
    std::ofstream out(svgPath, std::ios::binary | std::ios::trunc);
    out << svg.str();
    out.close();
    if (out.fail()) {
        error = "cannot write " + svgPath;
        return false;
    }
    return true;
}

}  // namespace app
