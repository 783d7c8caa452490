#pragma once
// The room fixture: one room with three active tables (chairs at yaw 270, 90 and 0), one locked
// table (chair at yaw 180), a customer source with a two-dish menu, a spawn point and an exit.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dining/Customer.h"
#include "dining/CustomerSpawner.h"
#include "dining/Table.h"
#include "engine/core/Scene.h"
#include "support/TestWorld.h"

namespace dining_test {

inline constexpr const char* kAllTables[] = {"Table1", "Table2", "Table3"};

class RoomWorld {
public:
    explicit RoomWorld(uint64_t seed = 1) : RoomWorld(testing_support::Fixture("fixtures/room.json"), seed) {}
    /// The same room from an edited copy of the fixture.
    RoomWorld(const std::string& scene, uint64_t seed) : w(scene, ":memory:", seed) {}

    /// Locks (deactivates) every active table not named, before the source counts them.
    void KeepTables(const std::vector<std::string>& keep) {
        for (const char* name : kAllTables) {
            bool kept = false;
            for (auto& k : keep) kept = kept || k == name;
            if (!kept) w.Object(std::string("Room/") + name)->SetActive(false);
        }
    }

    game::CustomerSpawner* Source() { return w.Get<game::CustomerSpawner>("Room/Source"); }
    game::Table* TableNamed(const std::string& name) { return w.Get<game::Table>("Room/" + name); }
    std::vector<game::Customer*> Customers() { return w.All<game::Customer>(); }
    eng::Vec3 SpawnPosition() { return w.Object("Room/Spawn")->transform.Position(); }

    bool StepUntil(const std::function<bool()>& done, double seconds) { return w.StepUntil(done, seconds); }

    /// The only customer of the room once it has sat down.
    game::Customer* FirstSeatedCustomer(double seconds = 8) {
        game::Customer* seated = nullptr;
        StepUntil([&] {
            for (auto* c : Customers())
                if (c->table && c->table->isCustomerSit && c->table->_Customer == c) seated = c;
            return seated != nullptr;
        }, seconds);
        return seated;
    }

    testing_support::TestWorld w;
};

/// World yaw in degrees of a rotation about y, in (-180, 180].
inline float YawOf(eng::Quat q) {
    eng::Vec3 f = q * eng::Vec3{0, 0, 1};
    return std::atan2(f.x, f.z) * 57.29578f;
}

/// Smallest angle between two yaws, degrees.
inline float YawGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

inline float FlatDistance(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace dining_test
