// Hours of play with the bot and hired waiters on the shipped scene, in process, checking the
// game's invariants every half second of game time. Each broken invariant is reported with
// what broke and when; the run goes on (until play stops) so that one report names every
// invariant that fails.
//
// RESTAURANT_SOAK_HOURS sets the simulated hours (default 2, 0.5 under the sanitizers, 24 with
// RESTAURANT_SOAK_LONG=1). Invariants broken by faults not yet mended (kKnownFaults) are
// reported but only fail the test with RESTAURANT_SOAK_STRICT=1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "app/AutoplayBot.h"
#include "dining/CashBatch.h"
#include "dining/Customer.h"
#include "dining/Food.h"
#include "dining/Table.h"
#include "economy/GameManager.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Handle.h"
#include "engine/nav/NavMeshAgent.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"
#include "staff/Waiter.h"
#include "tests/soak/SoakSupport.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

constexpr int kFramesPerCheck = 30;
constexpr double kStuckSeconds = 10.0;      // a walking customer this long without getting nearer (or out)
constexpr double kNoTableSeconds = 3.0;     // a customer this long without a table
constexpr double kIdleBotSeconds = 120.0;   // the bot this long without collecting a note
constexpr int kWaitersPerSpot = 3;
constexpr double kReportSeconds = 600.0;  // a progress line this often
constexpr long kDevMoney = 50000;  // what the M key adds
constexpr long kNotesPerPile = 4;
constexpr long kNoteValue = 2;  // what one note adds to the total

// Invariants that a fault still open breaks; RESTAURANT_SOAK_STRICT=1 makes them count. None now.
const std::set<std::string> kKnownFaults = {};

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

float Flat(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::string Clock(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d:%05.2f", static_cast<int>(t / 3600), static_cast<int>(t / 60) % 60,
                  std::fmod(t, 60.0));
    return buf;
}

std::string Where(eng::Vec3 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}

/// One invariant's record: how often it broke, and the first few times with what broke.
struct Invariant {
    long checks = 0;
    long broken = 0;
    std::vector<std::string> first;
    void Check(bool holds, double time, const std::string& what) {
        ++checks;
        if (holds) return;
        if (++broken <= 5) first.push_back("at " + Clock(time) + ": " + what);
    }
};

struct Box {
    float minX, maxX, minZ, maxZ;
};

class Soak {
public:
    Soak(const std::string& save, uint64_t seed) : w_(Source("scenes/default.json"), save, seed) {
        spots_ = soak::ReadSceneSpots(Source("scenes/default.json"));
        // The restaurant's floors, from the scene: the player belongs on them.
        w_.scene().ForEachObject([&](eng::GameObject& o) {
            if (o.name != "Floor" || !o.Parent()) return;
            eng::Vec3 p = o.transform.Position(), s = o.transform.LossyScale();
            floors_.push_back({p.x - s.x / 2, p.x + s.x / 2, p.z - s.z / 2, p.z + s.z / 2});
        });
    }

    void Run(double hours) {
        const double end = hours * 3600.0;
        const auto wall0 = std::chrono::steady_clock::now();
        double lastLine = 0, rssAtLine = 0;
        while (w_.Time() < end) {
            // Once play has stopped, notes only pile up and every frame costs more: the rest of
            // the run would test nothing new.
            if (collecting_.broken > 0) {
                std::printf("soak: play stopped at %s; the run ends there\n", Clock(w_.Time()).c_str());
                break;
            }
            Frame();
            if (w_.engine->FrameCount() % kFramesPerCheck == 0) CheckAll();
            if (w_.Time() >= warmUp_ && baselineRss_ == 0) {
                baselineRss_ = ResidentMegabytes();
                baselineTime_ = w_.Time();
                baselineObjects_ = maxObjects_;
                rssAtLine = baselineRss_;
                lastLine = w_.Time();
                maxObjects_ = 0;
            }
            if (baselineRss_ > 0 && w_.Time() - lastLine >= kReportSeconds) {
                double rss = ResidentMegabytes();
                std::printf("soak: %s simulated, %.0f s wall, resident %.1f MB (+%.2f MB since the last line), objects up to %zu, "
                            "notes collected %ld, waiters %zu\n",
                            Clock(w_.Time()).c_str(),
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count(), rss,
                            rss - rssAtLine, maxObjects_, notesGone_, w_.All<game::Waiter>().size());
                std::fflush(stdout);
                rssAtLine = rss;
                lastLine = w_.Time();
            }
        }
        wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        finalRss_ = ResidentMegabytes();
    }

    void Report(bool strict) {
        double hours = (w_.Time() - baselineTime_) / 3600.0;
        double growth = hours > 0 ? (finalRss_ - baselineRss_) / hours : 0;
        std::printf("soak: %.2f simulated hours in %.1f s wall; resident %.1f MB after warm-up, %.1f MB at the end "
                    "(%+.3f MB per simulated hour); objects up to %zu after warm-up (%zu during it); %zu waiters; "
                    "%ld notes collected; %ld M presses; device records cleared: %ld plays, %ld vibrations\n",
                    w_.Time() / 3600.0, wallSeconds_, baselineRss_, finalRss_, growth, maxObjects_, baselineObjects_,
                    w_.All<game::Waiter>().size(), notesGone_, mPresses_, playsCleared_, vibrationsCleared_);
        // The device records are cleared at every check, so what grows here is the game's own.
        memory_.Check(hours < 1 || growth < 0.2, w_.Time(),
                      "resident memory grows " + std::to_string(growth) + " MB per simulated hour");
        CheckObjectTrend();
        for (auto& [name, inv] : invariants_) {
            bool known = kKnownFaults.count(name) > 0;
            std::printf("soak: %-40s %s (%ld of %ld checks broke)%s\n", name.c_str(), inv->broken ? "BROKEN" : "holds",
                        inv->broken, inv->checks, inv->broken && known && !strict ? " [known fault, not counted]" : "");
            for (auto& line : inv->first) std::printf("soak:     %s\n", line.c_str());
            if (!known || strict) {
                EXPECT_EQ(inv->broken, 0) << name << ": " << (inv->first.empty() ? "" : inv->first[0]);
            }
        }
    }

private:
    void Frame() {
        auto events = bot_.NextEvents(*w_.engine);
        double t = w_.Time() + w_.engine->Config().frameTime;
        // Money to unlock everything, then waiters at every spot, through the developer keys.
        bool pressM = mPresses_ == 0 && w_.Time() > 1.0;
        auto* ledger = pressM ? w_.scene().FindFirst<game::GameManager>() : nullptr;
        long before = ledger ? ledger->collectedMoney : 0;
        if (pressM) events.push_back(eng::InputEvent::KeyPress(t, 'm'));
        if (w_.Time() >= nextHire_) {
            nextHire_ = w_.Time() + 20.0;
            bool more = false;
            for (auto* spot : w_.All<game::WaiterSpawner>()) more |= spot->HiredCount() < kWaitersPerSpot;
            if (more && mPresses_ > 0) events.push_back(eng::InputEvent::KeyPress(t, 's'));
        }
        w_.engine->Frame(events);
        if (pressM) {
            ++mPresses_;
            ledger = w_.scene().FindFirst<game::GameManager>();
            long after = ledger ? ledger->collectedMoney : 0;
            // The same frame may also collect a note or pay a tick; the key's part is what matters.
            keys_.Check(std::labs(after - before - kDevMoney) < 100, w_.Time(),
                        "M changed the total by " + std::to_string(after - before));
        }
    }

    void CheckAll() {
        auto& scene = w_.scene();
        const double now = w_.Time();
        // Test devices keep a record of every play; that is theirs, not the game's, to grow.
        playsCleared_ += static_cast<long>(w_.engine->Audio().Records().size());
        vibrationsCleared_ += static_cast<long>(w_.engine->GetHaptics().Records().size());
        w_.engine->Audio().ClearRecords();
        w_.engine->GetHaptics().ClearRecords();

        // The engine's own containers and links: scene, physics contacts, crowd.
        const std::string problem = scene.Validate();
        rules_.Check(problem.empty(), now, problem);

        // Every customer that leaves served drops a pile of four notes (one whose patience ran
        // out pays nothing); piles may merge, so what still lies about is their worth, not
        // their count.
        for (size_t i = 0; i < leftRefs_.size();) {
            if (!leftRefs_[i].first.Get()) {
                left_.erase(leftRefs_[i].second);
                leftRefs_[i] = leftRefs_.back();
                leftRefs_.pop_back();
            } else {
                ++i;
            }
        }
        for (auto* c : scene.FindAll<game::Customer>()) {
            if (c->HasLeft() && left_.insert(c).second) {
                leftRefs_.emplace_back(eng::Ref<game::Customer>(c), c);
                if (!c->LeftUnserved()) ++customersLeft_;
                if (c->Tips()) tipNotes_ += c->tipNotes;
            }
        }
        long lying = 0;
        for (auto* pile : scene.FindAll<game::CashBatch>()) lying += pile->Worth();
        long picked = kNotesPerPile * customersLeft_ + tipNotes_ - lying;
        if (picked > notesGone_) lastCollect_ = now;
        // A note adds what a note is worth when it is picked up (the income upgrade raises it).
        const auto* collector = scene.FindFirst<game::PlayerManager>();
        const long noteValue = collector ? collector->noteValue : kNoteValue;
        notesMoney_ += (picked - notesGone_) * (noteValue == lastNoteValue_ ? noteValue : 0);
        notesGone_ = picked;

        // Money: collected (notes and the M key) = spent (buy points, waiters) + held.
        auto* ledger = scene.FindFirst<game::GameManager>();
        soak::SavedEntries entries;
        for (auto& [key, value] : w_.engine->Store().Entries()) {
            soak::Saved s;
            if (auto* i = std::get_if<std::int32_t>(&value)) {
                s.isInt = true;
                s.ival = *i;
            }
            entries[key] = s;
        }
        std::string problems;
        soak::Progress p = soak::ProgressOf(entries, spots_, &problems);
        // In the check an upgrade of the note's worth happened in, notes may have been picked up at
        // either worth: that check takes the saved total as it is and the next ones hold to it.
        if (noteValue != lastNoteValue_) notesMoney_ = p.Total() - kDevMoney * mPresses_;
        lastNoteValue_ = noteValue;
        long collected = notesMoney_ + kDevMoney * mPresses_;
        money_.Check(collected == p.Total() && problems.empty(), now,
                     "collected " + std::to_string(collected) + " (" + std::to_string(notesGone_) + " notes, " +
                         std::to_string(mPresses_) + " M) but saved " + p.Describe() + " " + problems);
        saved_.Check(ledger && ledger->collectedMoney == p.money, now,
                     "the ledger holds " + std::to_string(ledger ? ledger->collectedMoney : -1) + ", the save " +
                         std::to_string(p.money));

        // Tables and customers.
        std::map<const game::Table*, int> claims;
        std::set<const void*> present;
        for (auto* c : scene.FindAll<game::Customer>()) {
            present.insert(c);
            if (c->HasLeft()) {
                // On its way out it must get there, or the room never gets its next customer.
                eng::GameObject* door = c->exitTransform.Get();
                float d = door ? Flat(c->transform().Position(), door->transform.Position()) : 0;
                auto it = leaving_.find(c);
                if (it == leaving_.end() || std::fabs(it->second.distance - d) > 0.05f) {
                    leaving_[c] = {d, now};
                } else {
                    out_.Check(now - it->second.since < kStuckSeconds, now,
                               c->gameObject().Path() + " at " + Where(c->transform().Position()) + " has stayed " +
                                   std::to_string(d) + " from its exit for " + std::to_string(now - it->second.since) +
                                   " s");
                }
                continue;
            }
            game::Table* t = c->table.Get();
            if (t) {
                noTable_.Check(true, now, "");
                ++claims[t];
                noTableSince_.erase(c);
            } else {
                auto [it, fresh] = noTableSince_.emplace(c, now);
                noTable_.Check(now - it->second < kNoTableSeconds, now,
                               c->gameObject().Path() + " at " + Where(c->transform().Position()) + " has had no table for " +
                                   std::to_string(now - it->second) + " s");
                (void)fresh;
                continue;
            }
            if (t->isCustomerSit) {
                stuck_.erase(c);
                continue;
            }
            // Walking to its chair: it must get nearer, or sit.
            float d = t->chairTransform.Get() ? Flat(c->transform().Position(), t->chairTransform->transform.Position()) : 0;
            auto it = stuck_.find(c);
            if (it == stuck_.end() || std::fabs(it->second.distance - d) > 0.05f) {
                stuck_[c] = {d, now};
            } else {
                nearer_.Check(now - it->second.since < kStuckSeconds, now,
                              c->gameObject().Path() + " at " + Where(c->transform().Position()) + " has stayed " +
                                  std::to_string(d) + " from the chair of " + t->gameObject().Path() + " for " +
                                  std::to_string(now - it->second.since) + " s");
            }
        }
        for (auto it = stuck_.begin(); it != stuck_.end();) it = present.count(it->first) ? std::next(it) : stuck_.erase(it);
        for (auto it = leaving_.begin(); it != leaving_.end();)
            it = present.count(it->first) ? std::next(it) : leaving_.erase(it);
        for (auto it = noTableSince_.begin(); it != noTableSince_.end();)
            it = present.count(it->first) ? std::next(it) : noTableSince_.erase(it);
        for (auto& [t, n] : claims) {
            claimed_.Check(n == 1, now, t->gameObject().Path() + " is claimed by " + std::to_string(n) + " customers");
        }
        for (auto* t : scene.FindAll<game::Table>()) {
            int holders = claims.count(t) ? claims[t] : 0;
            claimed_.Check(t->isFull == (holders == 1), now,
                           t->gameObject().Path() + (t->isFull ? " is marked taken" : " is marked free") + " and held by " +
                               std::to_string(holders) + " customers");
            auto* c = t->_Customer.Get();
            claimed_.Check(!c || (c->table.Get() == t && t->isCustomerSit), now,
                           t->gameObject().Path() + " names a seated customer that does not hold it");
        }

        // Dishes: a served dish stays on its table until eaten, never served again or carried.
        std::unordered_set<const game::Food*> carried;
        if (auto* player = scene.FindFirst<game::PlayerManager>())
            for (auto& ref : player->collectedFood)
                if (auto* f = ref.Get()) carried.insert(f);
        for (auto* waiter : scene.FindAll<game::Waiter>())
            if (auto* f = waiter->collectedFood.Get()) carried.insert(f);
        std::vector<eng::Vec3> tops;
        for (auto* t : scene.FindAll<game::Table>())
            if (auto* top = t->tableTopTramsform.Get()) tops.push_back(top->transform.Position());
        for (auto* f : scene.FindAll<game::Food>()) {
            if (!f->IsPlaced()) continue;
            auto it = served_.find(f);
            if (it == served_.end() || it->second.dish.Get() != f)
                served_[f] = ServedDish{eng::Ref<game::Food>(f), f->transform().Position()};
        }
        std::map<size_t, int> dishesOnTop;
        for (auto it = served_.begin(); it != served_.end();) {
            game::Food* f = it->second.dish.Get();
            if (!f) {
                it = served_.erase(it);
                continue;
            }
            eng::Vec3 at = f->transform().Position();
            served_twice_.Check(!carried.count(f) && f->IsPlaced() && Flat(at, it->second.placedAt) < 0.5f, now,
                                "a served dish (" + f->foodName + ") placed at " + Where(it->second.placedAt) +
                                    " is now " + (carried.count(f) ? "carried" : "at " + Where(at)));
            for (size_t i = 0; i < tops.size(); ++i)
                if (Flat(at, tops[i]) < 0.9f) ++dishesOnTop[i];
            ++it;
        }
        for (auto& [i, n] : dishesOnTop)
            served_twice_.Check(n <= 1, now, std::to_string(n) + " dishes served on the table top at " + Where(tops[i]));

        // The player stays on the restaurant's floors.
        auto* player = scene.FindFirst<game::PlayerManager>();
        if (player) {
            eng::Vec3 here = player->transform().Position();
            bool onFloor = false;
            for (auto& b : floors_)
                onFloor |= here.x >= b.minX - 0.3f && here.x <= b.maxX + 0.3f && here.z >= b.minZ - 0.3f && here.z <= b.maxZ + 0.3f;
            inside_.Check(onFloor && here.y > -0.5f, now, "the player is at " + Where(here));
        }
        if (now > warmUp_) {
            eng::Vec3 at = player ? player->transform().Position() : eng::Vec3{};
            collecting_.Check(now - lastCollect_ < kIdleBotSeconds, now,
                              "no note collected since " + Clock(lastCollect_) + "; the player is at " + Where(at) +
                                  ", " + std::to_string(lying) + " notes lie about");
        }

        // Objects: no runaway at any moment, and no rise from the first half of the run to the second.
        size_t objects = scene.ObjectCount();
        maxObjects_ = std::max(maxObjects_, objects);
        if (baselineRss_ > 0) {
            size_t minute = static_cast<size_t>((now - baselineTime_) / 60.0);
            if (minutePeaks_.size() <= minute) minutePeaks_.resize(minute + 1, 0);
            minutePeaks_[minute] = std::max(minutePeaks_[minute], objects);
            objects_.Check(objects <= 3 * baselineObjects_ && eng::HandleTable::LiveCount() < 4 * objects + 1000, now,
                           std::to_string(objects) + " objects (" + std::to_string(eng::HandleTable::LiveCount()) +
                               " handles); the warm-up peaked at " + std::to_string(baselineObjects_));
        }
    }

    void CheckObjectTrend() {
        if (minutePeaks_.size() < 20) return;
        size_t half = minutePeaks_.size() / 2;
        size_t first = *std::max_element(minutePeaks_.begin(), minutePeaks_.begin() + static_cast<long>(half));
        size_t second = *std::max_element(minutePeaks_.begin() + static_cast<long>(half), minutePeaks_.end());
        std::printf("soak: objects peaked at %zu in the first half after warm-up, %zu in the second\n", first, second);
        objects_.Check(second <= first + first / 5 + 30, w_.Time(),
                       "objects peaked at " + std::to_string(first) + " in the first half and " + std::to_string(second) +
                           " in the second");
    }

    struct Progressing {
        float distance;
        double since;
    };
    struct ServedDish {
        eng::Ref<game::Food> dish;
        eng::Vec3 placedAt;
    };

    TestWorld w_;
    app::AutoplayBot bot_;
    soak::SceneSpots spots_;
    std::vector<Box> floors_;
    const double warmUp_ = 600.0;  // everything unlocked and the waiters hired by then
    double nextHire_ = 0;
    long mPresses_ = 0;
    long notesGone_ = 0;
    long notesMoney_ = 0;  // what the notes picked up so far added
    long lastNoteValue_ = kNoteValue;
    long tipNotes_ = 0;
    double lastCollect_ = 0;
    long playsCleared_ = 0, vibrationsCleared_ = 0;
    // Customers seen leaving and not yet gone, so each counts once.
    std::vector<std::pair<eng::Ref<game::Customer>, const game::Customer*>> leftRefs_;
    std::unordered_set<const game::Customer*> left_;
    long customersLeft_ = 0;
    std::map<const void*, Progressing> stuck_, leaving_;
    std::map<const void*, double> noTableSince_;
    std::unordered_map<const game::Food*, ServedDish> served_;
    size_t maxObjects_ = 0, baselineObjects_ = 0;
    std::vector<size_t> minutePeaks_;  // after the warm-up
    double baselineRss_ = 0, baselineTime_ = 0, finalRss_ = 0, wallSeconds_ = 0;

    Invariant money_, saved_, keys_, noTable_, nearer_, out_, claimed_, served_twice_, inside_, collecting_, objects_, memory_, rules_;
    const std::vector<std::pair<std::string, Invariant*>> invariants_ = {
        {"money conserved", &money_},
        {"ledger and save agree", &saved_},
        {"developer key M adds 50000", &keys_},
        {"no table claimed twice", &claimed_},
        {"no customer without a table", &noTable_},
        {"no dish served twice", &served_twice_},
        {"customers get nearer their chairs", &nearer_},
        {"leaving customers get out", &out_},
        {"player inside the restaurant", &inside_},
        {"the bot keeps collecting", &collecting_},
        {"objects bounded", &objects_},
        {"memory bounded", &memory_},
        {"engine rules hold", &rules_},
    };
};

TEST(SoakTest, HoursOfAutoplayWithWaitersKeepTheInvariants) {
    const double hours = soak::EnvNumber("RESTAURANT_SOAK_HOURS", soak::LongMode() ? 24.0 : soak::kSanitized ? 0.5 : 2.0);
    const uint64_t seed = static_cast<uint64_t>(soak::EnvNumber("RESTAURANT_SOAK_SEED", 1));
    std::printf("soak: %.2f simulated hours, seed %llu\n", hours, static_cast<unsigned long long>(seed));
    SaveFile save("soak");
    Soak soak(save.Path(), seed);
    soak.Run(hours);
    soak.Report(soak::EnvFlag("RESTAURANT_SOAK_STRICT"));
}

}  // namespace
