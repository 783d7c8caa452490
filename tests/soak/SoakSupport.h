#pragma once
// Shared by the kill loop and the soak: how long a run is asked to be, the progress a save
// holds (money plus everything paid for), and running the real executable.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/BuyPoint.h"
#include "economy/Upgrades.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneInfo.h"
#include "game/GameComponents.h"
#include "names/SaveKeys.h"

namespace soak {

/// RESTAURANT_SOAK_LONG=1 asks for the long mode (100 kills, 24 simulated hours).
inline bool LongMode() {
    const char* v = std::getenv("RESTAURANT_SOAK_LONG");
    return v != nullptr && std::string(v) == "1";
}

/// A number from the environment, or `fallback` when unset or not a number.
inline double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    char* end = nullptr;
    double d = std::strtod(v, &end);
    return (end != nullptr && *end == '\0') ? d : fallback;
}

inline bool EnvFlag(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && std::string(v) == "1";
}

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

/// The buy points and hiring spots of a scene file, by serial number, with their designed prices.
struct SceneSpots {
    std::map<int, int> buyPointPrice;  // srNo -> purchaseAmount as designed
    struct Spot {
        int srNo = 1;
        int firstPrice = 50;
        int priceStep = 50;
    };
    std::vector<Spot> hiringSpots;
    std::map<std::string, std::vector<int>> upgradePrices;  // saved key -> price of each level
    // The upgrade of a note's worth, and its first level that makes the worth odd (0: none does).
    std::string noteWorthKey;
    int oddNoteLevel = 0;
};

inline void CollectSpots(const std::vector<eng::ObjectDescription>& objects, SceneSpots& out) {
    for (const auto& o : objects) {
        for (const auto& c : o.components) {
            // Unset fields keep their classes' defaults (serial 0 and price 100, hiring serial 1).
            if (c.cls->name == "BuyPoint") {
                const int* srNo = c.Get(&game::BuyPoint::srNo);
                const int* price = c.Get(&game::BuyPoint::purchaseAmount);
                out.buyPointPrice[srNo ? *srNo : 0] = price ? *price : 100;
            }
            if (c.cls->name == "Upgrades")
                if (const auto* list = c.Get(&game::Upgrades::upgrades))
                    for (const game::Upgrade& u : *list) {
                        const std::string key = game::Upgrades::KeyPrefix + u.key;
                        for (const game::UpgradeLevel& level : u.levels) out.upgradePrices[key].push_back(level.price);
                        if (u.changes != "PlayerManager.noteValue") continue;
                        out.noteWorthKey = key;
                        for (size_t k = 0; k < u.levels.size() && out.oddNoteLevel == 0; ++k)
                            if (static_cast<long long>(u.levels[k].value) % 2 != 0) out.oddNoteLevel = static_cast<int>(k) + 1;
                    }
            if (c.cls->name == "WaiterSpawner") {
                const int* srNo = c.Get(&game::WaiterSpawner::srNo);
                const int* first = c.Get(&game::WaiterSpawner::firstPrice);
                const int* step = c.Get(&game::WaiterSpawner::priceStep);
                out.hiringSpots.push_back({srNo ? *srNo : 1, first ? *first : 50, step ? *step : 50});
            }
        }
        CollectSpots(o.children, out);
    }
}

/// As the file describes them, its instances expanded.
inline SceneSpots ReadSceneSpots(const std::string& scenePath) {
    std::ifstream in(scenePath);
    nlohmann::json doc = nlohmann::json::parse(in);
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    eng::Scene scratch;
    auto description = eng::DescribeScene(scratch, scratch.Data<eng::SceneInfo>(), doc, scenePath);
    SceneSpots spots;
    CollectSpots(description->objects.roots, spots);
    return spots;
}

/// A saved value: an integer, or a text (presence keys).
struct Saved {
    bool isInt = false;
    long long ival = 0;
    std::string sval;
};
using SavedEntries = std::map<std::string, Saved>;

/// Everything the player has earned, as a save records it: the money held plus the amounts
/// paid into buy points and for waiters. Only collecting notes (and the M key) raises it.
struct Progress {
    long long money = 0;
    long long paidIntoBuyPoints = 0;
    long long paidForWaiters = 0;
    long long paidForUpgrades = 0;
    long long Total() const { return money + paidIntoBuyPoints + paidForWaiters + paidForUpgrades; }
    std::string Describe() const {
        return "money " + std::to_string(money) + " + buy points " + std::to_string(paidIntoBuyPoints) + " + waiters " +
               std::to_string(paidForWaiters) + " + upgrades " + std::to_string(paidForUpgrades) + " = " + std::to_string(Total());
    }
};

/// The progress an entry set records; `problems` gets every entry that contradicts another.
inline Progress ProgressOf(const SavedEntries& entries, const SceneSpots& spots, std::string* problems = nullptr) {
    auto intOr = [&](const std::string& key, long long fallback) {
        auto it = entries.find(key);
        return it != entries.end() && it->second.isInt ? it->second.ival : fallback;
    };
    Progress p;
    p.money = intOr(game::keys::MoneyKey, 0);
    for (const auto& [serial, price] : spots.buyPointPrice) {
        long long remaining = intOr(game::keys::PerSpot(serial, game::keys::RemainingSuffix), price);
        bool unlocked = entries.count(game::keys::PerSpot(serial, game::keys::UnlockedSuffix)) > 0;
        if (problems && (remaining < 0 || remaining > price))
            *problems += "buy point " + std::to_string(serial) + " remaining " + std::to_string(remaining) +
                         " outside 0.." + std::to_string(price) + "; ";
        if (problems && unlocked && remaining != 0)
            *problems += "buy point " + std::to_string(serial) + " unlocked with " + std::to_string(remaining) + " left; ";
        p.paidIntoBuyPoints += price - remaining;
    }
    // The price rises by a step s a hire, so h hires that left the price at p cost
    // h*p - s*h*(h+1)/2.
    for (const SceneSpots::Spot& spot : spots.hiringSpots) {
        long long hired = intOr(game::keys::PerSpot(spot.srNo, game::keys::WaitersHiredSuffix), 0);
        long long price = intOr(game::keys::PerSpot(spot.srNo, game::keys::WaiterPriceSuffix),
                                spot.firstPrice + static_cast<long long>(spot.priceStep) * hired);
        p.paidForWaiters += hired * price - spot.priceStep * hired * (hired + 1) / 2;
    }
    for (const auto& [key, prices] : spots.upgradePrices) {
        const long long level = intOr(key, 0);
        for (long long k = 0; k < level && k < static_cast<long long>(prices.size()); ++k) p.paidForUpgrades += prices[static_cast<size_t>(k)];
    }
    return p;
}

/// Whether every note picked up so far, as the save tells, was worth an even amount (so that the
/// total, which only notes and the M key raise, is even).
inline bool NotesEvenSoFar(const SavedEntries& entries, const SceneSpots& spots) {
    if (spots.oddNoteLevel == 0) return true;
    auto it = entries.find(spots.noteWorthKey);
    return it == entries.end() || !it->second.isInt || it->second.ival < spots.oddNoteLevel;
}

/// The store part of a --state-out dump.
inline SavedEntries EntriesOfState(const nlohmann::json& state) {
    SavedEntries out;
    for (auto& [key, value] : state.at("store").items()) {
        Saved s;
        if (value.is_number_integer()) {
            s.isInt = true;
            s.ival = value.get<long long>();
        } else if (value.is_string()) {
            s.sval = value.get<std::string>();
        }
        out[key] = s;
    }
    return out;
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

#ifdef RESTAURANT_BINARY
/// A child process of the real executable, its output going to files.
class Process {
public:
    Process(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
        std::vector<char*> argv;
        std::string binary = RESTAURANT_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) dup2(out, 1);
            if (err >= 0) dup2(err, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Process() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return pid_ > 0; }
    /// True once the child has ended (then `Status` holds its wait status).
    bool Exited() {
        if (reaped_) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            status_ = status;
        }
        return reaped_;
    }
    int Wait() {
        if (!reaped_) {
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            reaped_ = true;
            status_ = status;
        }
        return status_;
    }
    void Kill() {
        if (!reaped_) kill(pid_, SIGKILL);
    }
    int Status() const { return status_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

#endif

/// "exit 0", "killed by signal 9", ... for messages.
inline std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace soak
