/*
 * Looks up a scene's layers, where a layer's index is its place in the list, and keeps the free
 * settings as a JSON object that starts empty.
 */
#include "engine/scene/SceneInfo.h"

#include <nlohmann/json.hpp>

namespace eng {

SceneInfo::SceneInfo(Scene&) : settings_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

SceneInfo::~SceneInfo() = default;

int SceneInfo::LayerIndex(const std::string& name) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SceneInfo::LayerName(int index) const {
    return index >= 0 && index < static_cast<int>(layers.size()) ? layers[index] : std::to_string(index);
}

bool SceneInfo::LayersMeet(int a, int b) const {
    // Ordered so that (3, 1) and (1, 3) look up the same pair, {1, 3}.
    if (a > b) std::swap(a, b);
    return ignoredLayerPairs.count({a, b}) == 0;
}

}  // namespace eng
