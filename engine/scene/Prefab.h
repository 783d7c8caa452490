#pragma once
#include <string>

namespace eng {

/// A field naming one of the scene file's templates ({"template": "Customer"}).
struct Prefab {
    std::string name;
    bool IsSet() const { return !name.empty(); }
};

}  // namespace eng
