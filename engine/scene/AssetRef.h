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
/// Looks into a picture file at load (its header: what it is, how large). Empty when it may be
/// drawn, else why not. Set by the renderer's registration; while unset, only the file's
/// presence is checked.
using PictureCheck = std::string (*)(const std::string& file);
void SetPictureCheck(PictureCheck check);

/// True when `folder`/`path` exists and its real place (every link resolved) is inside the
/// real place of `folder`.
bool InsideFolder(const std::string& folder, const std::string& path);

}  // namespace eng
