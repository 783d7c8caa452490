/*
 * Reads the scene's navigation settings from JSON, key by key, over the built-in defaults. Plain
 * numbers go through two tables that pair a key with a member pointer and a range, while tile
 * size, crowd rate, file name and partition have rules of their own further down the same loop. A
 * value is stored only after it passes its test, so a refused key keeps its default and, if the
 * callback returns, reading goes on with the next.
 */
#include "engine/nav/NavBakeSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace eng {

namespace {

// `max` itself is allowed. `minExclusive` shuts out `min`: cellSize and cellHeight are divisors in
// the bake, so 0 must not pass, while an agentRadius of 0 may.
struct FloatKey {
    const char* name;
    float NavBakeSettings::*member;
    float min;
    bool minExclusive;
    float max;
};

struct IntKey {
    const char* name;
    int NavBakeSettings::*member;
    int min;
    int max;
};

// A float without a row or a branch in FromJson is reported as unknown. One that shapes the mesh
// must also enter NavMeshBuilder::InputKey, or a file baked with the old value still matches.
const FloatKey kFloatKeys[] = {
    {"cellSize", &NavBakeSettings::cellSize, 0.0f, true, 10.0f},
    {"cellHeight", &NavBakeSettings::cellHeight, 0.0f, true, 10.0f},
    {"agentRadius", &NavBakeSettings::agentRadius, 0.0f, false, 50.0f},
    {"agentHeight", &NavBakeSettings::agentHeight, 0.0f, true, 100.0f},
    {"maxClimb", &NavBakeSettings::maxClimb, 0.0f, false, 100.0f},
    {"maxSlope", &NavBakeSettings::maxSlope, 0.0f, false, 90.0f},
    {"minRegionArea", &NavBakeSettings::minRegionArea, 0.0f, false, 1.0e6f},
    {"mergeRegionArea", &NavBakeSettings::mergeRegionArea, 0.0f, false, 1.0e6f},
    {"edgeMaxLength", &NavBakeSettings::edgeMaxLength, 0.0f, false, 1.0e4f},
    {"edgeMaxError", &NavBakeSettings::edgeMaxError, 0.0f, true, 100.0f},
    {"detailSampleDistance", &NavBakeSettings::detailSampleDistance, 0.0f, false, 100.0f},
    {"detailSampleMaxError", &NavBakeSettings::detailSampleMaxError, 0.0f, false, 100.0f},
};

// Neither value is part of InputKey, so changing them does not outdate a baked mesh file.
const IntKey kIntKeys[] = {
    {"maxAgents", &NavBakeSettings::maxAgents, 1, 1 << 16},
    {"avoidanceQuality", &NavBakeSettings::avoidanceQuality, 0, 3},
};

// Slower updates move agents too far between two looks at their neighbours.
constexpr float kMinCrowdRate = 10.0f;
constexpr float kMaxCrowdRate = 1000.0f;

const std::pair<const char*, NavPartition> kPartitions[] = {
    {"watershed", NavPartition::Watershed},
    {"monotone", NavPartition::Monotone},
    {"layers", NavPartition::Layers},
};

// std::to_string writes six decimals: 10 comes as "10.000000", loses its zeros down to "10." and
// then the point. The point stops the loop, so the zero of 10 itself stays.
std::string Number(float v) {
    // Plain decimal for messages; no locale, no to_chars.
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// A name, not a path: a baked mesh lies beside its scene, and --prepare-scene writes there.
bool PlainFileName(const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const std::string name = value.get<std::string>();
    if (name.empty() || name == "." || name == "..") return false;
    // Without the cast, bytes from 0x80 up (UTF-8 names) would be negative where char is signed,
    // and be refused as control characters.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

NavBakeSettings NavBakeSettings::FromJson(const nlohmann::json& j, const FailFn& fail) {
    NavBakeSettings s;
    if (!j.is_object()) {
        fail("", "expected an object of navigation settings");
        return s;
    }
    for (auto& [key, value] : j.items()) {
        // Set on a name match, before the value is checked, so that a bad value is not also
        // reported as an unknown key.
        bool known = false;
        for (const FloatKey& k : kFloatKeys) {
            if (key != k.name) continue;
            known = true;
            if (!value.is_number()) {
                fail(key, "expected a number");
                break;
            }
            double v = value.get<double>();
            // The negated comparisons make NaN count as too low. For a `min` of 0, a value of 0 is
            // low only when `minExclusive` is set.
            bool low = k.minExclusive ? !(v > k.min) : !(v >= k.min);
            if (!std::isfinite(v) || low || v > k.max) {
                fail(key, std::string("expected a number ") + (k.minExclusive ? "above " : "from ") +
                              Number(k.min) + " to " + Number(k.max));
                break;
            }
            s.*k.member = static_cast<float>(v);
        }
        for (const IntKey& k : kIntKeys) {
            if (key != k.name) continue;
            known = true;
            // The type is tested first, so 3.0 is refused, and the range is tested before the cast
            // to int can cut anything off.
            if (!value.is_number_integer() || value.get<int64_t>() < k.min || value.get<int64_t>() > k.max) {
                fail(key, "expected a whole number from " + std::to_string(k.min) + " to " + std::to_string(k.max));
                break;
            }
            s.*k.member = static_cast<int>(value.get<int64_t>());
        }
        if (key == "tileSize") {
            known = true;
            // Anything but a whole number becomes -1, which the range test refuses with the same
            // message; 0 and 128 pass, 8 does not.
            int64_t v = value.is_number_integer() ? value.get<int64_t>() : -1;
            if (v != 0 && (v < 16 || v > 4096))
                fail(key, "expected 0 (one tile) or a whole number of cells from 16 to 4096");
            else
                s.tileSize = static_cast<int>(v);
        }
        if (key == "crowdRate") {
            known = true;
            const double v = value.is_number() ? value.get<double>() : -1.0;
            if (!std::isfinite(v) || (v != 0.0 && (v < kMinCrowdRate || v > kMaxCrowdRate)))
                fail(key, "expected 0 (every frame) or updates per second from " + Number(kMinCrowdRate) + " to " +
                              Number(kMaxCrowdRate));
            else
                s.crowdRate = static_cast<float>(v);
        }
        if (key == "bakedMesh") {
            known = true;
            if (!PlainFileName(value))
                fail(key, "expected the name of a file beside the scene (no folders)");
            else
                s.bakedMesh = value.get<std::string>();
        }
        if (key == "partition") {
            known = true;
            bool found = false;
            // The type test must come first: get would throw on a value that is not a string.
            for (auto& [name, p] : kPartitions)
                if (value.is_string() && value.get<std::string>() == name) {
                    s.partition = p;
                    found = true;
                }
            if (!found) fail(key, "expected \"watershed\", \"monotone\" or \"layers\"");
        }
        if (!known) fail(key, "unknown navigation setting");
    }
    return s;
}

}  // namespace eng
