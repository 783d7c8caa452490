#include "engine/platform/sdl/SdlHaptics.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(SdlHaptics, ANewRequestNeverCutsARunningRumbleShort) {
    struct Case {
        uint64_t now, busyUntil;
        int ms;
        uint32_t length;
    };
    const Case cases[] = {
        {1000, 0, 40, 40},      // nothing running
        {1000, 1000, 40, 40},   // the last one just ended
        {1000, 1100, 40, 100},  // a longer one runs: keep its end
        {1000, 1020, 40, 40},   // a shorter one runs: the new end is later
        {1000, 0, -5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlHaptics::RumbleLength(c.now, c.busyUntil, c.ms), c.length) << c.now << " " << c.busyUntil << " " << c.ms;
}

TEST(SdlHaptics, RecordsWithOrWithoutADeviceOnlyWhenAsked) {
    SdlHaptics haptics;
    // Headless machines have no haptic device; then it does nothing.
    if (!haptics.HasDevice()) {
        EXPECT_TRUE(haptics.DeviceName().empty());
    }
    haptics.Vibrate(20);
    EXPECT_TRUE(haptics.Records().empty()) << "a live device keeps no records";
    haptics.SetKeepRecords(true);
    haptics.SetClock([] { return 3.0; });
    haptics.Vibrate(20);
    haptics.Vibrate(20);
    ASSERT_EQ(haptics.Records().size(), 2u);
    EXPECT_DOUBLE_EQ(haptics.Records()[1].time, 3.0);
    EXPECT_EQ(haptics.Records()[1].milliseconds, 20);
}

TEST(SdlHaptics, LetsGoOfTheHapticSubsystem) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
    { SdlHaptics haptics; }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
}

}  // namespace
}  // namespace eng
