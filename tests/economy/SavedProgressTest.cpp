/*
 * Checks the names under which progress is saved and the limits put on values read back. A
 * per-spot key is a serial number followed by a suffix, so the first tests prove that serials,
 * suffixes and fixed keys cannot combine into the same text. The last one seeds a save with one
 * bad value at a time, runs the hiring scene on it, and compares what the game uses and what the
 * store reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/WaiterSpawner.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "staff/Waiter.h"
#include "tests/support/SaveFile.h"
#include "tests/support/SceneJson.h"
#include "tests/support/TestWorld.h"

namespace {

namespace keys = game::keys;

// A new save key belongs in one of these two lists, because the collision checks cover only what
// is listed here.
const std::vector<std::string> kFixed = {keys::MoneyKey, keys::SoundOffKey, keys::TutorialDoneKey, keys::SelectedSkinKey};
const std::vector<std::string> kSuffixes = {keys::RemainingSuffix, keys::UnlockedSuffix, keys::WaiterPriceSuffix,
                                            keys::WaitersHiredSuffix};

TEST(SavedProgress, PerSpotKeysAreThePlainSerialFollowedByTheSuffix) {
    EXPECT_EQ(keys::PerSpot(12, keys::RemainingSuffix), std::string("12") + keys::RemainingSuffix);
    EXPECT_EQ(keys::PerSpot(1, keys::WaitersHiredSuffix), std::string("1") + keys::WaitersHiredSuffix);
    EXPECT_EQ(keys::PerSpot(100, keys::UnlockedSuffix), std::string("100") + keys::UnlockedSuffix);
}

TEST(SavedProgress, NoTwoKeysEverCoincide) {
    // A set drops duplicates, so two equal texts make it smaller than the two lists together.
    std::set<std::string> texts(kFixed.begin(), kFixed.end());
    texts.insert(kSuffixes.begin(), kSuffixes.end());
    EXPECT_EQ(texts.size(), kFixed.size() + kSuffixes.size()) << "every key text is distinct";
    for (auto& s : kSuffixes) {
        ASSERT_FALSE(s.empty());
        // A suffix starting with a digit would be ambiguous: serial 1 with "2x" and serial 12 with
        // "x" both give "12x". The cast is needed because isdigit is undefined for negative char
        // values.
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(s[0]))) << s << " would run into the serial's digits";
    }
    for (auto& f : kFixed) {
        // Counts the leading digits of a fixed key. If what follows them equals a suffix, the key
        // could also be read as that serial's entry.
        size_t digits = 0;
        while (digits < f.size() && std::isdigit(static_cast<unsigned char>(f[digits]))) ++digits;
        for (auto& s : kSuffixes)
            EXPECT_FALSE(digits > 0 && f.substr(digits) == s) << f << " looks like a per-spot key";
    }
    // Every serial a scene could reasonably hold, with every suffix: serial 12 with one suffix and
    // serial 1 with another, a buy point and a hiring spot of the same serial, never share a key.
    std::set<std::string> perSpot;
    size_t made = 0;
    for (int serial = 1; serial <= 250; ++serial)
        for (auto& s : kSuffixes) {
            std::string key = keys::PerSpot(serial, s.c_str());
            EXPECT_EQ(std::count(kFixed.begin(), kFixed.end(), key), 0) << key;
            perSpot.insert(key);
            ++made;
        }
    // 250 serials with four suffixes make 1000 keys; a smaller set means two pairs produced the
    // same text.
    EXPECT_EQ(perSpot.size(), made);
}

struct OutOfRange {
    const char* key;
    std::int32_t stored;
    std::int32_t read;  // what the game goes on with
};

// A save edited by hand or made to do harm: every value is read within what play can reach,
// and each one brought in is said once (not again at a reload).
TEST(SavedProgress, ValuesOutOfRangeAreBroughtInAndSaidOnce) {
    using testing_support::Json;
    // The fixture is changed in memory and saved as a separate scene, giving spot1 a cap of 3 so
    // that a huge hired count has a limit to be held to.
    Json doc = testing_support::ReadJson(testing_support::Fixture("fixtures/hiring.json"));
    (*testing_support::ComponentOf(*testing_support::ObjectById(doc, "spot1"), "WaiterSpawner"))["maxWaiters"] = 3;
    testing_support::SceneFile scene("out-of-range", doc);
    // Low values rise to 0. High ones fall to what the scene allows: 3 waiters at spot1, and 40,
    // the full price of the buy point with serial 1.
    const OutOfRange cases[] = {
        {"money", -500, 0},
        {"1_waiterPrice", -1000000, 0},
        {"1_waitersHired", INT32_MAX, 3},
        {"2_waitersHired", -4, 0},
        {"1_remaining", -5, 0},
        {"1_remaining", 1000000, 40},
    };
    for (const OutOfRange& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        testing_support::SaveFile save("out-of-range");
        // Just one key is seeded per case, which is why exactly one message is expected below.
        save.Seed([&](eng::KeyValueStore& s) { s.SetInt(c.key, c.stored); });
        testing_support::TestWorld w(scene.Path(), save.Path());
        std::vector<std::string> said;
        // Installed before the first step so that it catches what is reported while the objects
        // start up.
        w.engine->Store().SetErrorHandler([&](const std::string& line) { said.push_back(line); });
        // Long enough for three waiters returning half a second apart, so an excess would be
        // visible in the count.
        w.StepSeconds(3);
        auto* ledger = w.scene().FindFirst<game::GameManager>();
        auto* spot1 = w.ById("spot1")->GetComponent<game::WaiterSpawner>();
        auto* spot2 = w.ById("spot2")->GetComponent<game::WaiterSpawner>();
        auto* buyPoint = w.ById("bp-decor")->GetComponent<game::BuyPoint>();
        const std::string key = c.key;
        // Picks the live value that the seeded key feeds; the last branch stands for
        // "1_remaining". It is copied before the reload replaces the objects.
        const std::int32_t read = key == "money"             ? ledger->collectedMoney
                                  : key == "1_waiterPrice"   ? spot1->WaiterPrice()
                                  : key == "1_waitersHired"  ? spot1->HiredCount()
                                  : key == "2_waitersHired"  ? spot2->HiredCount()
                                                             : buyPoint->purchaseAmount;
        EXPECT_EQ(read, c.read);
        EXPECT_LE(w.All<game::Waiter>().size(), 3u);
        ASSERT_EQ(said.size(), 1u);
        // The message must quote the stored value and not the corrected one, as in "1_waitersHired
        // = -4" for a spot with serial 1.
        EXPECT_NE(said[0].find(key + " = " + std::to_string(c.stored)), std::string::npos) << said[0];
        w.Key('r');
        w.StepSeconds(1);
        EXPECT_EQ(said.size(), 1u);
    }
}

}  // namespace
