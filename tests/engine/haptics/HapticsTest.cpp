/*
 * Checks that each vibration request is logged with its length and the clock's time, and that a
 * device is driven only for lengths above zero. A counting subclass stands in for hardware, so
 * what was requested and what was driven can be compared apart.
 */
#include "engine/haptics/Haptics.h"

#include "engine/haptics/SilentHaptics.h"

#include <gtest/gtest.h>

#include <vector>

namespace eng {
namespace {

class CountingHaptics : public Haptics {
public:
    std::vector<int> driven;

protected:
    void Drive(int milliseconds) override { driven.push_back(milliseconds); }
};

TEST(Haptics, RecordsEveryRequestAtTheClockTime) {
    CountingHaptics haptics;
    haptics.SetKeepRecords(true);
    double now = 0;
    // With no clock the record gets time 0, so a request this early is still logged.
    haptics.Vibrate(30);  // before a clock is set
    // The clock reads now by reference at each request, so the assignments below move the recorded
    // times.
    haptics.SetClock([&now] { return now; });
    now = 1.5;
    haptics.Vibrate(40);
    haptics.Vibrate(40);  // a second request while the first runs is its own record
    now = 2.25;
    haptics.Vibrate(0);
    ASSERT_EQ(haptics.Records().size(), 4u);
    const double times[] = {0, 1.5, 1.5, 2.25};
    const int lengths[] = {30, 40, 40, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(haptics.Records()[i].time, times[i]) << i;
        EXPECT_EQ(haptics.Records()[i].milliseconds, lengths[i]) << i;
    }
    EXPECT_EQ(haptics.driven, (std::vector<int>{30, 40, 40})) << "a zero length drives nothing";
    haptics.ClearRecords();
    EXPECT_TRUE(haptics.Records().empty());
}

TEST(Haptics, OnlyTheSilentDeviceKeepsRecordsUnasked) {
    CountingHaptics live;
    live.Vibrate(30);
    EXPECT_TRUE(live.Records().empty()) << "a live device keeps no records";
    EXPECT_EQ(live.driven, (std::vector<int>{30}));

    auto fallback = Haptics::MakeFallback();
    // The cast shows which concrete class the factory chose.
    EXPECT_NE(dynamic_cast<SilentHaptics*>(fallback.get()), nullptr);
    fallback->Vibrate(30);
    ASSERT_EQ(fallback->Records().size(), 1u);
    EXPECT_EQ(fallback->Records()[0].milliseconds, 30);
}

}  // namespace
}  // namespace eng
