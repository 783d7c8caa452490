// The second level (scenes/diner.json) is made from the shipped scene's templates, which it
// includes: one room whose counter makes three dishes. The bot plays it from nothing to a paid
// table, and the third dish of the counter reaches a customer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/AutoplayBot.h"
#include "dining/Customer.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

TEST(SecondLevel, TheBotUnlocksATableAndServesTheCountersThirdDish) {
    TestWorld w(Source("scenes/diner.json"), ":memory:", 5);
    auto* counter = w.scene().FindFirst<game::FoodSpawner>();
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(counter->food.size(), 3u);
    const std::string third = "Cake";

    app::AutoplayBot bot;
    std::map<const game::Table*, std::string> ordered;  // each table's order a frame ago
    std::map<const game::Customer*, bool> eating;
    std::map<std::string, int> served;
    while (w.Time() < 300.0 && (served[third] == 0 || w.ById("Table3") == nullptr || !w.ById("Table3")->ActiveSelf())) {
        w.engine->Frame(bot.NextEvents(*w.engine));
        for (game::Customer* c : w.scene().FindAll<game::Customer>()) {
            const bool now = c->IsEating();
            if (now && !eating[c] && c->table.Get()) ++served[ordered[c->table.Get()]];
            eating[c] = now;
        }
        for (game::Table* t : w.scene().FindAll<game::Table>()) ordered[t] = t->orderedFoodName;
    }
    EXPECT_TRUE(w.ById("Table3")->ActiveSelf()) << "the table behind the pad was never bought";
    EXPECT_GT(served[third], 0) << "nobody was served the counter's third dish, " << third;
    EXPECT_GT(served["Burger"] + served["Fries"], 0);
}

}  // namespace
