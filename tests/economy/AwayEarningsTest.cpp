/*
 * Starts a saved scene at a chosen calendar second and checks what the time since the last save
 * earns: the offer, its panel, its saved copy and its collection. A start runs on a fixed clock,
 * so two starts on the same file stand for closing the game and coming back. The file is seeded
 * before the first start, and each start goes out of scope before the next one opens the file.
 * Number grouping is tested alone, without a scene.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "economy/AwayEarnings.h"
#include "economy/GameManager.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "names/SaveKeys.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::Fixture;
using testing_support::SaveFile;
using testing_support::TestWorld;
namespace keys = game::keys;

const std::string kScene = Fixture("fixtures/away.json");
constexpr std::int64_t kLastPlayed = 1'800'000'000;

// A start of the scene at calendar second `now` on the save.
struct Start {
    Start(const std::string& save, std::int64_t now) : w(kScene, save) {
        // The clock has to be fixed before the first step, because the offer is worked out from it
        // by the time that step ends. The callback supplies the game time, so the calendar moves
        // on as the scene plays. It captures this, so a Start must stay where it was built.
        w.engine->Clock().SetFixed(now, [this] { return w.engine->GameTime(); });
        w.Step();
    }
    game::AwayEarnings& Away() { return *w.scene().FindFirst<game::AwayEarnings>(); }
    game::GameManager& Ledger() { return *w.scene().FindFirst<game::GameManager>(); }
    bool PanelShown() { return w.ById("panel")->ActiveSelf(); }
    std::string Text() { return w.ById("away-text")->GetComponent<eng::UiText>()->Text(); }
    eng::KeyValueStore& Store() { return w.engine->Store(); }

    TestWorld w;
};

// Two waiters at 10 a minute, one cashier at 30, and a hire at a spot that earns nothing away.
void Staffed(eng::KeyValueStore& s) {
    // Spots 1 and 2 together make 2 * 10 + 30 = 50 a minute, the rate behind the offers below. The
    // four hires at spot 3 would raise the offers if they were counted.
    s.SetInt(keys::PerSpot(1, keys::WaitersHiredSuffix), 2);
    s.SetInt(keys::PerSpot(2, keys::WaitersHiredSuffix), 1);
    s.SetInt(keys::PerSpot(3, keys::WaitersHiredSuffix), 4);
}

TEST(AwayEarnings, OffersTheStaffsRateTimesTheTimeAwayWithinItsBounds) {
    struct Case {
        const char* what;
        std::int64_t away;  // seconds from the last save to this start
        bool staff;
        bool stamped;
        int offer;
    };
    const Case cases[] = {
        {"an hour at 50 a minute", 3600, true, true, 3000},
        {"capped at two hours", 3 * 7200, true, true, 6000},
        {"exactly a minute", 60, true, true, 50},
        {"under a minute", 59, true, true, 0},
        {"a clock set back", -500, true, true, 0},
        {"no staff", 3600, false, true, 0},
        {"no time saved yet", 3600, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFile save("away");
        save.Seed([&](eng::KeyValueStore& s) {
            if (c.staff) Staffed(s);
            if (c.stamped) s.SetString(keys::LastPlayedKey, std::to_string(kLastPlayed));
        });
        Start start(save.Path(), kLastPlayed + c.away);
        // For example, 3 * 7200 s is cut to 7200 s, so 120 minutes at 50 give 6000, while 59 s
        // stays under the one-minute floor and gives 0.
        EXPECT_EQ(start.Away().offer, c.offer);
        EXPECT_EQ(start.PanelShown(), c.offer > 0);
        EXPECT_EQ(start.Store().GetInt(keys::AwayOfferKey, 0), c.offer) << "the offer is saved until collected";
        // The saved time moves to this start even when nothing is offered, and it moves backwards
        // when the clock was set back.
        EXPECT_EQ(start.Store().GetString(keys::LastPlayedKey), std::to_string(kLastPlayed + c.away));
    }
}

TEST(AwayEarnings, CollectAddsTheOfferOnceAndAnUncollectedOfferWaits) {
    SaveFile save("away-collect");
    save.Seed([](eng::KeyValueStore& s) {
        Staffed(s);
        s.SetInt(keys::MoneyKey, 100);
        s.SetString(keys::LastPlayedKey, std::to_string(kLastPlayed));
    });
    {
        Start start(save.Path(), kLastPlayed + 24 * 60);
        EXPECT_EQ(start.Text(), "While you were away: 1,200");
    }
    {
        // Closed without collecting, opened again 30 s later: the same offer, nothing added.
        Start start(save.Path(), kLastPlayed + 24 * 60 + 30);
        // The first start saved its own time, so this one is just 30 s away from it and earns
        // nothing new. The 1200 comes from the saved offer.
        EXPECT_EQ(start.Away().offer, 1200);
        ASSERT_TRUE(start.w.ById("collect")->GetComponent<eng::UiButton>()->Press());
        start.w.Step();
        EXPECT_EQ(start.Ledger().collectedMoney, 1300);
        EXPECT_EQ(start.Store().GetInt(keys::MoneyKey, 0), 1300);
        EXPECT_FALSE(start.Store().HasKey(keys::AwayOfferKey));
        EXPECT_FALSE(start.PanelShown());
        // A direct call bypasses the hidden panel, so it shows that Collect itself pays nothing
        // once the offer is gone.
        start.Away().Collect();
        EXPECT_EQ(start.Ledger().collectedMoney, 1300) << "collected once";
        start.w.StepSeconds(25);
        EXPECT_EQ(start.Store().GetString(keys::LastPlayedKey), std::to_string(kLastPlayed + 24 * 60 + 30 + 20))
            << "the time of play is saved every 10 s";
    }
    Start again(save.Path(), kLastPlayed + 24 * 60 + 30 + 20 + 30);
    // Both sources of an offer are empty here: the saved one was removed on collecting, and 30 s
    // away is under a minute.
    EXPECT_EQ(again.Away().offer, 0);
    EXPECT_EQ(again.Ledger().collectedMoney, 1300);
}

TEST(AwayEarnings, AmountsReadWithThousandsSeparators) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1240, "1,240"}, {1234567, "1,234,567"}, {-45000, "-45,000"}};
    // Grouping counts digits from the right and leaves the sign out, so -45000 gets one separator
    // and 999 gets none.
    for (auto& [value, text] : cases) EXPECT_EQ(game::GroupedDigits(value), text);
}

}  // namespace
