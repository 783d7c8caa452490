#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Engine;
class Scene;
}  // namespace eng

namespace game {
class BuyPoint;
class GameManager;
class PlayerController;
class Table;
class WaiterSpawner;
}  // namespace game

namespace app {

/// The designer's balancing report of a headless run: watches the game after every frame and
/// writes timeline.json and money.svg (money over time, a marker at every unlock and hire).
class BalanceReport {
public:
    /// Call after every frame.
    void Observe(eng::Engine& engine);
    /// Writes the report into `dir` (made if missing); false with `error` when it cannot.
    bool Write(const std::string& dir, std::string& error) const;

    struct Event {
        double t;
        std::string kind;   // "unlock", "hire" or "upgrade"
        std::string label;  // the buy point's or the hiring spot's object
        int money;          // after the event
    };
    struct Phase {
        double from, to;
        std::string after;  // the event that began it ("start" for the first)
        double incomePerMinute;
    };

    /// A stretch of play in which the money covered nothing left to buy.
    struct Wait {
        double from, to;
        std::string savingFor;  // the cheapest thing left when it began
    };
    static constexpr double kLongWaitSeconds = 60;

    const std::vector<Event>& Events() const { return events_; }
    /// Every wait longer than kLongWaitSeconds, the one still running included.
    std::vector<Wait> LongWaits() const;
    /// When nothing was left to buy, or -1.
    double CompleteAt() const { return completeAt_; }
    std::vector<Phase> Phases() const;
    int ServedByPlayer() const { return servedByPlayer_; }
    int ServedByWaiters() const { return servedByWaiters_; }
    double PlayerIdleSeconds() const { return idleSeconds_; }
    /// Mean seconds from a customer sitting down at its table to its dish being placed; 0 if none.
    double MeanWaitSeconds() const { return waits_ ? waitSum_ / waits_ : 0.0; }
    int Money() const { return money_; }

private:
    struct TableWatch {
        eng::Ref<game::Table> table;
        bool sat = false;
        bool delivered = false;
        double satAt = 0;
    };
    struct PointWatch {
        std::string key;  // its saved unlocked mark: a paid point removes itself
        std::string name;
        int serial = 0;
        bool paid = false;
    };
    struct SpotWatch {
        eng::Ref<game::WaiterSpawner> spot;
        std::string name;
        int hired = 0;
    };
    struct UpgradeWatch {
        std::string key, name;
        int level = 0;
    };
    void Attach(eng::Engine& engine, eng::Scene& scene);
    void WatchUpgrades(eng::Scene& scene);
    void WatchWaits(eng::Scene& scene);
    void Served(eng::Scene& scene, game::Table& t);

    const eng::Scene* scene_ = nullptr;
    eng::Ref<game::GameManager> ledger_;
    eng::Ref<game::PlayerController> player_;
    std::vector<TableWatch> tables_;
    std::vector<PointWatch> points_;
    std::vector<SpotWatch> spots_;
    std::vector<Event> events_;
    std::vector<UpgradeWatch> upgrades_;
    std::vector<Wait> waits60_;
    bool waiting_ = false;
    Wait wait_{};
    double completeAt_ = -1;
    std::vector<std::pair<double, int>> samples_;  // (t, money), each second and at each event
    std::vector<double> income_;                   // money earned in each whole second of play
    double t_ = 0;
    double nextSample_ = 0;
    int money_ = 0;
    bool haveMoney_ = false;
    int servedByPlayer_ = 0, servedByWaiters_ = 0;
    double idleSeconds_ = 0;
    eng::Vec3 playerAt_{};
    bool havePlayerAt_ = false;
    double waitSum_ = 0;
    int waits_ = 0;
};

}  // namespace app
