// The autoplay bot on the shipped restaurant: it keeps making progress for many simulated
// minutes (the soak and the balancing report depend on that) and hires waiters too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "economy/GameManager.h"
#include "economy/Upgrades.h"
#include "economy/WaiterSpawner.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"
#include "names/SceneNames.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "player/PlayerManager.h"
#include "staff/Waiter.h"
#include "tests/support/SaveFile.h"
#include "tests/support/ShippedScene.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

struct Stall {
    double at;
    eng::Vec3 where;
};

struct BotRun {
    std::vector<Stall> stalls;
    int hired = 0;
    int moneyEarned = 0;
    std::vector<double> unlocks;  // game time of each buy point paid
};

// A stall: the bot holds the joystick for `window` seconds and the player stays inside a
// small patch of floor all that time, or it holds it for `idle` seconds in which nothing
// changes: no money, no dish taken or served.
BotRun RunBot(TestWorld& w, double seconds, double window = 8.0, double idle = 30.0) {
    app::AutoplayBot bot;
    BotRun run;
    struct Sample {
        double t;
        eng::Vec3 p;
    };
    std::vector<Sample> held;
    int lastMoney = w.scene().FindFirst<game::GameManager>()->collectedMoney;
    size_t lastStack = 0;
    double lastChange = w.Time();
    double end = w.Time() + seconds;
    while (w.Time() < end) {
        w.engine->Frame(bot.NextEvents(*w.engine));
        auto* player = w.scene().FindFirst<game::PlayerManager>();
        int money = w.scene().FindFirst<game::GameManager>()->collectedMoney;
        if (money > lastMoney) run.moneyEarned += money - lastMoney;
        if (money != lastMoney || player->collectedFood.size() != lastStack) lastChange = w.Time();
        lastMoney = money;
        lastStack = player->collectedFood.size();
        int paid = testing_support::PaidBuyPoints(w.engine->Store());
        while (static_cast<int>(run.unlocks.size()) < paid) run.unlocks.push_back(w.Time());
        if (!w.engine->GetInput().GetPointer()) {
            held.clear();
            lastChange = w.Time();
            continue;
        }
        if (w.Time() - lastChange > idle) {
            run.stalls.push_back({w.Time(), player->transform().Position()});
            lastChange = w.Time();
        }
        held.push_back({w.Time(), player->transform().Position()});
        if (held.back().t - held.front().t < window) continue;
        float spread = 0;
        for (auto& s : held)
            spread = std::max(spread, std::hypot(s.p.x - held.front().p.x, s.p.z - held.front().p.z));
        if (spread < 1.5f) {
            run.stalls.push_back({w.Time(), held.back().p});
            held.clear();
        } else {
            held.erase(held.begin());
        }
    }
    for (auto* spot : w.scene().FindAll<game::WaiterSpawner>(true)) run.hired += spot->HiredCount();
    return run;
}

// RESTAURANT_AUTOPLAY_MINUTES runs the fresh start longer (the long mode); RESTAURANT_AUTOPLAY_SEED
// picks its seed.
double Minutes(double fallback) {
    const char* v = std::getenv("RESTAURANT_AUTOPLAY_MINUTES");
    return v ? std::atof(v) : fallback;
}
uint64_t Seed(uint64_t fallback) {
    const char* v = std::getenv("RESTAURANT_AUTOPLAY_SEED");
    return v ? std::strtoull(v, nullptr, 10) : fallback;
}

void Report(const BotRun& run) {
    for (auto& s : run.stalls) std::printf("stall at %.1f s near (%.1f, %.1f)\n", s.at, s.where.x, s.where.z);
}

TEST(Autoplay, WithEverythingOpenTheBotNeverStallsAndHiresWaiters) {
    for (uint64_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        SaveFile save("autoplay-open");
        save.Seed([](eng::KeyValueStore& s) {
            testing_support::MarkEverythingPaid(s);
            s.SetInt(game::keys::MoneyKey, 120);
        });
        TestWorld w(Source("scenes/default.json"), save.Path(), seed);
        BotRun run = RunBot(w, 6 * 60);
        Report(run);
        EXPECT_TRUE(run.stalls.empty());
        EXPECT_GT(run.hired, 0) << "the bot hires waiters";
        EXPECT_GT(run.moneyEarned, 200);
    }
}

TEST(Autoplay, FromAFreshStartTheBotUnlocksAndNeverStalls) {
    SaveFile save("autoplay-fresh");
    TestWorld w(Source("scenes/default.json"), save.Path(), Seed(7));
    BotRun run = RunBot(w, Minutes(12) * 60);
    Report(run);
    for (double t : run.unlocks) std::printf("unlocked at %.0f s\n", t);
    EXPECT_TRUE(run.stalls.empty());
    const int paid = testing_support::PaidBuyPoints(w.engine->Store());
    EXPECT_GE(paid, 3) << "pads paid in 12 minutes";
}

// Money the total already covers is spent before notes are picked up: with waiters serving,
// notes lie about all the time, and going for them first put hires off for minutes.
TEST(Autoplay, WhatTheMoneyCoversComesBeforeTheNotesOnTheFloor) {
    SaveFile save("autoplay-covered-first");
    save.Seed([](eng::KeyValueStore& s) {
        testing_support::MarkEverythingPaid(s);
        testing_support::MarkEverythingUpgraded(s);
        s.SetInt(game::keys::MoneyKey, 60);
    });
    TestWorld w(Source("scenes/default.json"), save.Path(), 1);
    w.Step();
    // A pile of notes right beside the player, the hiring spots farther off.
    const eng::Vec3 me = w.ById("player")->transform.Position();
    eng::Ref<eng::GameObject> pile(
        eng::Instantiate(w.scene(), eng::Prefab{"Money"}, {me.x + 1.5f, 0.5f, me.z}, eng::Quat::Identity(), nullptr));
    w.Step();
    auto notesLying = [&] {
        int n = 0;
        if (eng::GameObject* p = pile.Get())
            for (eng::GameObject* note : p->Children()) n += note->tag == game::names::MoneyTag ? 1 : 0;
        return n;
    };
    const int notes = notesLying();
    ASSERT_GT(notes, 0);
    app::AutoplayBot bot;
    int hired = 0;
    for (double end = w.Time() + 30; w.Time() < end && hired == 0;) {
        w.engine->Frame(bot.NextEvents(*w.engine));
        hired = 0;
        for (auto* spot : w.scene().FindAll<game::WaiterSpawner>()) hired += spot->HiredCount();
    }
    ASSERT_EQ(hired, 1) << "the bot hired within 30 s";
    EXPECT_EQ(notesLying(), notes) << "and left the notes for after";
}

}  // namespace

namespace {

// Upgrades are bought through the HUD's panel, cheapest first, and only while nothing in reach
// (a pad, a hire) costs less; the panel is closed again when the bot is done.
TEST(Autoplay, TheBotBuysTheCheapestUpgradeUnlessAPadOrHireCostsLess) {
    struct Case {
        const char* name;
        int money;
        int kitchenLevel;             // bought before; the others as `others`
        int others;
        std::vector<int> wantLevels;  // walk, hands, income, waiters, kitchen
        int wantMoney;
    } cases[] = {
        // 10 + 12 + 14 + 16 + 18, then walking's second level at 30: all under the pad's 40.
        {"upgrades first", 100, 0, 0, {2, 1, 1, 1, 1}, 0},
        // Only the kitchen's 54 is left, dearer than the 40 pad: the money is kept for the pad
        // (which this scene, without a joystick, never lets the bot walk to).
        {"the pad is cheaper", 60, 1, 2, {2, 2, 2, 2, 1}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFile save("bot-upgrades");
        save.Seed([&](eng::KeyValueStore& store) {
            for (const char* key : {"upgrade_walk", "upgrade_hands", "upgrade_income", "upgrade_waiters"})
                store.SetInt(key, c.others);
            store.SetInt("upgrade_kitchen", c.kitchenLevel);
            store.SetInt(game::keys::MoneyKey, c.money);
        });
        TestWorld w(Source("tests/economy/fixtures/upgrades.json"), save.Path());
        app::AutoplayBot bot;
        const double end = w.Time() + 4;
        while (w.Time() < end) w.engine->Frame(bot.NextEvents(*w.engine));
        auto* upgrades = w.scene().FindFirst<game::Upgrades>();
        std::vector<int> levels;
        for (size_t i = 0; i < upgrades->upgrades.size(); ++i) levels.push_back(upgrades->Level(i));
        EXPECT_EQ(levels, c.wantLevels);
        EXPECT_FALSE(upgrades->PanelOpen());
        EXPECT_EQ(w.scene().FindFirst<game::GameManager>()->collectedMoney, c.wantMoney);
    }
}

TEST(Autoplay, TheBotCollectsTheMoneyOfferedForTheTimeAway) {
    SaveFile save("bot-away");
    save.Seed([](eng::KeyValueStore& s) { s.SetInt(game::keys::AwayOfferKey, 640); });
    TestWorld w(std::string(RESTAURANT_SOURCE_DIR) + "/tests/economy/fixtures/away.json", save.Path());
    app::AutoplayBot bot;
    for (int f = 0; f < 10; ++f) w.engine->Frame(bot.NextEvents(*w.engine));
    EXPECT_EQ(w.scene().FindFirst<game::GameManager>()->collectedMoney, 640);
    EXPECT_FALSE(w.engine->Store().HasKey(game::keys::AwayOfferKey));
}

}  // namespace

