#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "names/SaveKeys.h"

namespace {

namespace keys = game::keys;

const std::vector<std::string> kFixed = {keys::MoneyKey, keys::SoundOffKey, keys::TutorialDoneKey, keys::SelectedSkinKey};
const std::vector<std::string> kSuffixes = {keys::RemainingSuffix, keys::UnlockedSuffix, keys::WaiterPriceSuffix,
                                            keys::WaitersHiredSuffix};

TEST(SavedProgress, PerSpotKeysAreThePlainSerialFollowedByTheSuffix) {
    EXPECT_EQ(keys::PerSpot(12, keys::RemainingSuffix), std::string("12") + keys::RemainingSuffix);
    EXPECT_EQ(keys::PerSpot(1, keys::WaitersHiredSuffix), std::string("1") + keys::WaitersHiredSuffix);
    EXPECT_EQ(keys::PerSpot(100, keys::UnlockedSuffix), std::string("100") + keys::UnlockedSuffix);
}

TEST(SavedProgress, NoTwoKeysEverCoincide) {
    std::set<std::string> texts(kFixed.begin(), kFixed.end());
    texts.insert(kSuffixes.begin(), kSuffixes.end());
    EXPECT_EQ(texts.size(), kFixed.size() + kSuffixes.size()) << "every key text is distinct";
    for (auto& s : kSuffixes) {
        ASSERT_FALSE(s.empty());
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(s[0]))) << s << " would run into the serial's digits";
    }
    for (auto& f : kFixed) {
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
    EXPECT_EQ(perSpot.size(), made);
}

}  // namespace
