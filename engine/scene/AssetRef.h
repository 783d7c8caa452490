#pragma once
#include <string>

namespace eng {

/// A path inside the assets folder ("pictures/burger.png"). The loader refuses absolute
/// paths and any path that would leave the folder.
struct AssetRef {
    std::string path;
    bool IsSet() const { return !path.empty(); }
    bool operator==(const AssetRef&) const = default;
};

/// True when `path` is relative, names no parent folder and stays inside its root.
bool IsSafeAssetPath(const std::string& path);

}  // namespace eng
