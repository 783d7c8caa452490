#pragma once
// Helpers for tests of the shipped restaurant's saved progress and its objects.
#include <cstdint>
#include <string>

#include "engine/core/Handle.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"

namespace testing_support {

/// The shipped scene's buy points are numbered 1 to 6.
inline constexpr int kShippedBuyPoints = 6;

/// Every upgrade of the shipped scene at its top level (five levels each), as after buying them all.
inline void MarkEverythingUpgraded(eng::KeyValueStore& store) {
    for (const char* key : {"walkSpeed", "carry", "income", "waiterSpeed", "kitchen"})
        store.SetInt(std::string("upgrade_") + key, 5);
}

/// Every room and table shown, as after buying everything.
inline void MarkEverythingPaid(eng::KeyValueStore& store) {
    for (int serial = 1; serial <= kShippedBuyPoints; ++serial)
        store.SetString(game::keys::PerSpot(serial, game::keys::UnlockedSuffix), game::keys::UnlockedMark);
}

/// How many of the shipped scene's buy points the save holds as paid.
inline int PaidBuyPoints(const eng::KeyValueStore& store) {
    int paid = 0;
    for (int serial = 1; serial <= kShippedBuyPoints; ++serial)
        paid += store.HasKey(game::keys::PerSpot(serial, game::keys::UnlockedSuffix)) ? 1 : 0;
    return paid;
}

/// An object's handle as one number, to key maps by object across frames.
inline uint64_t ObjectId(const eng::Object& o) {
    eng::Handle h = o.GetHandle();
    return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

}  // namespace testing_support
