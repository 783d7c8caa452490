/*
 * Checks when a room's customer source sends customers and when it stops. At set-up the source
 * counts the active tables and starts a repeating spawn; each spawn, timed or requested, lowers
 * that count by one, and the timer ends when it reaches zero. Requests still work afterwards and
 * take the count below zero. The tests trim the room's tables before the first step, because the
 * count is taken then, and most read the results through the arrival times or the number of
 * customers.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoomWorld.h"

namespace dining_test {
namespace {

using game::Customer;
using game::CustomerSpawner;

// Game times at which the room's number of customers went up, over `seconds`.
std::vector<double> ArrivalTimes(RoomWorld& room, double seconds,
                                 const std::function<void(double)>& everyFrame = nullptr) {
    std::vector<double> arrivals;
    size_t seen = room.Customers().size();
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
        // Runs before the step, so a customer it spawns is recorded with the time at the end of
        // this same frame.
        if (everyFrame) everyFrame(room.w.scene().time.time);
        room.w.Step();
        size_t now = room.Customers().size();
        // Two arrivals in one frame give the same time twice. The mark never goes down, so a
        // customer who replaces one that left would not be recorded.
        for (; seen < now; ++seen) arrivals.push_back(room.w.scene().time.time);
    }
    return arrivals;
}

struct FillingCase {
    const char* name;
    std::vector<std::string> tables;
};

class FillingTest : public ::testing::TestWithParam<FillingCase> {};

TEST_P(FillingTest, OneCustomerASecondPerActiveTableThenNone) {
    const FillingCase& c = GetParam();
    RoomWorld room;
    room.KeepTables(c.tables);
    room.w.Step();  // the source sets up in this frame
    double setUp = room.w.scene().time.time;
    CustomerSpawner* source = room.Source();
    // The locked table does not count.
    EXPECT_EQ(source->tablesCount, static_cast<int>(c.tables.size()));
    ASSERT_TRUE(source->IsInvoking(&CustomerSpawner::SpawnCustomer));

    // Three tables are filled 3 s after set-up; the remaining seconds show that nobody else comes.
    std::vector<double> arrivals = ArrivalTimes(room, 7);
    ASSERT_EQ(arrivals.size(), c.tables.size());
    // Half a frame of tolerance pins each arrival to its exact frame: 1, 2 and 3 s after set-up
    // for three tables.
    for (size_t i = 0; i < arrivals.size(); ++i) EXPECT_NEAR(arrivals[i], setUp + 1.0 + i, 0.5 / 60);
    EXPECT_EQ(source->tablesCount, 0);
    EXPECT_FALSE(source->IsInvoking(&CustomerSpawner::SpawnCustomer));
}

INSTANTIATE_TEST_SUITE_P(Rooms, FillingTest,
                         ::testing::Values(FillingCase{"ThreeTables", {"Table1", "Table2", "Table3"}},
                                           FillingCase{"OneTable", {"Table2"}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(CustomerSpawnerTest, CustomerAppearsAtSpawnPointUnderTheRoomWithTheExit) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    ASSERT_TRUE(room.StepUntil([&] { return !room.Customers().empty(); }, 2));
    Customer* c = room.Customers()[0];
    EXPECT_EQ(c->gameObject().Parent(), room.w.Object("Room"));
    EXPECT_EQ(c->exitTransform.Get(), room.w.Object("Room/ExitPoint"));
    EXPECT_LT(FlatDistance(c->transform().Position(), room.SpawnPosition()), 0.05f);
}

TEST(CustomerSpawnerTest, SpawnRequestedDuringFillingEndsItOneSpawnEarlier) {
    RoomWorld room;
    room.w.Step();
    double setUp = room.w.scene().time.time;
    double askedAt = -1;
    std::vector<double> arrivals = ArrivalTimes(room, 6, [&](double now) {
        // An early request between the first and second timed arrivals (a customer leaving
        // early, or a table bought).
        if (askedAt < 0 && now >= setUp + 1.5) {
            askedAt = now;
            room.Source()->SpawnCustomer();
        }
    });
    // The count runs 3, 2 at 1 s, 1 at the request near 1.5 s and 0 at 2 s, so the timed spawn due
    // at 3 s never happens.
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_NEAR(arrivals[0], setUp + 1.0, 0.5 / 60);
    // The request is stamped before the step and the arrival after it, one frame later, hence the
    // wider tolerance.
    EXPECT_NEAR(arrivals[1], askedAt, 1.5 / 60);
    EXPECT_NEAR(arrivals[2], setUp + 2.0, 0.5 / 60);
    EXPECT_EQ(room.Source()->tablesCount, 0);
    EXPECT_FALSE(room.Source()->IsInvoking(&CustomerSpawner::SpawnCustomer));
}

TEST(CustomerSpawnerTest, RequestsAfterFillingStillSpawnAndCountBelowZero) {
    RoomWorld room;
    room.KeepTables({"Table1"});
    // Long enough for the single timed spawn, about 1 s after set-up, which brings the count to 0.
    room.w.StepSeconds(1.5);
    CustomerSpawner* source = room.Source();
    ASSERT_EQ(source->tablesCount, 0);
    source->SpawnCustomer();
    EXPECT_EQ(source->tablesCount, -1);
    source->SpawnCustomer();
    EXPECT_EQ(source->tablesCount, -2);
    room.w.StepSeconds(3);
    // One timed customer and two requested ones: a count below zero does not start the timer
    // again.
    EXPECT_EQ(room.Customers().size(), 3u);
    EXPECT_EQ(source->tablesCount, -2);
    EXPECT_FALSE(source->IsInvoking(&CustomerSpawner::SpawnCustomer));
}

TEST(CustomerSpawnerTest, RoomWithoutActiveTableSendsNobodyUntilATableIsBought) {
    RoomWorld room;
    room.KeepTables({});
    room.w.Step();
    CustomerSpawner* source = room.Source();
    EXPECT_EQ(source->tablesCount, 0);
    EXPECT_FALSE(source->IsInvoking(&CustomerSpawner::SpawnCustomer));
    room.w.StepSeconds(4);
    EXPECT_TRUE(room.Customers().empty());

    // A bought table is shown and brings one customer, who claims it.
    room.w.Object("Room/Table4")->SetActive(true);
    source->SpawnCustomer();
    EXPECT_EQ(source->tablesCount, -1);
    Customer* c = room.FirstSeatedCustomer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->table.Get(), room.TableNamed("Table4"));
    EXPECT_EQ(room.Customers().size(), 1u);
}

}  // namespace
}  // namespace dining_test
