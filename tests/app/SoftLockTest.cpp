// A stack nobody wants must not end the game: the recorded soft-lock (five burgers carried,
// every seated customer waiting for fries) is undone by the bin alone and by the customers'
// patience alone, and without either it holds.
#include <gtest/gtest.h>

#include <string>

#include "app/AutoplayBot.h"
#include "dining/Customer.h"
#include "dining/Food.h"
#include "dining/Table.h"
#include "engine/input/ReplaySource.h"
#include "player/PlayerManager.h"
#include "tests/support/SceneJson.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

// Every bin: an object with a FoodBin, or an instance of a template whose root has one.
void RemoveBins(Json& node, const Json& templates) {
    auto isBin = [&](Json& o) {
        if (ComponentOf(o, "FoodBin")) return true;
        if (!o.contains("instance") || !templates.contains(o["instance"].get<std::string>())) return false;
        Json t = templates[o["instance"].get<std::string>()];
        return ComponentOf(t, "FoodBin") != nullptr;
    };
    for (const char* list : {"objects", "children"}) {
        if (!node.contains(list)) continue;
        Json& items = node[list];
        for (size_t i = items.size(); i-- > 0;)
            if (isBin(items[i])) items.erase(i);
        for (Json& child : items) RemoveBins(child, templates);
    }
}

bool AllWaitForFriesWithBurgers(TestWorld& w) {
    auto* player = w.scene().FindFirst<game::PlayerManager>();
    if (player->collectedFood.size() != 5) return false;
    for (auto& f : player->collectedFood)
        if (!f.Get() || f->foodName != "Burger") return false;
    int seated = 0;
    for (game::Table* t : w.scene().FindAll<game::Table>()) {
        if (!t->isCustomerSit) continue;
        ++seated;
        if (t->orderedFoodName != "Fries") return false;
    }
    return seated == 3;
}

TEST(SoftLock, TheRecordedLockIsUndoneByTheBinAloneAndByPatienceAlone) {
    struct Case {
        const char* name;
        bool bins, patience, recovers;
    } cases[] = {
        {"bin", true, false, true},
        {"patience", false, true, true},
        {"neither", false, false, false},
    };
    const Json shipped = ReadJson(Source("scenes/default.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json doc = shipped;
        doc["settings"]["navigation"].erase("bakedMesh");  // baked at load from the same markup
        if (!c.bins) RemoveBins(doc, shipped["templates"]);
        if (!c.patience) ComponentOf(doc["templates"]["Customer"], "Customer")->erase("patienceSeconds");
        // The lock was recorded with counters that fill again at once.
        for (const char* counter : {"room1-counter", "room2-counter"})
            ComponentOf(*ObjectById(doc, counter), "FoodSpawner")->erase("refillSeconds");
        SceneFile scene(std::string("softlock-") + c.name, doc);
        TestWorld w(scene.Path());
        auto replay = eng::ReplaySource::FromFile(Fixture("fixtures/softlock.replay"));
        const float dt = w.FrameTime();
        while (w.Time() < 30.0) w.engine->Frame(replay.Poll(w.Time() + dt));
        ASSERT_TRUE(AllWaitForFriesWithBurgers(w)) << "the replay reaches the lock";

        // From here a player who does the sensible thing: the bot.
        app::AutoplayBot bot;
        int served = 0, leftUnserved = 0;
        bool eatingBefore = false;
        while (w.Time() < 150.0) {
            w.engine->Frame(bot.NextEvents(*w.engine));
            bool eating = false;
            for (game::Customer* cu : w.scene().FindAll<game::Customer>()) {
                eating = eating || cu->IsEating();
                if (cu->LeftUnserved() && cu->HasLeft() && cu->Waited() > 0) ++leftUnserved;
            }
            if (eating && !eatingBefore) ++served;
            eatingBefore = eating;
        }
        if (c.recovers) EXPECT_GT(served, 0);
        else EXPECT_EQ(served, 0);
        EXPECT_EQ(leftUnserved > 0, c.patience);
    }
}

}  // namespace
