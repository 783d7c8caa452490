/*
 * Maps exact names to functions that draw pictures and runs a function when its picture is asked
 * for; results are not kept, so each Make draws again.
 */
#include "engine/render/PictureLibrary.h"

#include <utility>

namespace eng {

void PictureLibrary::Add(const std::string& name, Maker make) { makers_[name] = std::move(make); }

bool PictureLibrary::Make(const std::string& name, Image& out) const {
    auto it = makers_.find(name);
    // Calling an empty std::function throws, so a name without a maker counts as no picture.
    if (it == makers_.end() || !it->second) return false;
    out = it->second();
    return true;
}

std::vector<std::string> PictureLibrary::Names() const {
    std::vector<std::string> names;
    names.reserve(makers_.size());
    for (const auto& [name, make] : makers_) names.push_back(name);
    return names;
}

}  // namespace eng
