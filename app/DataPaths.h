#pragma once
#include <string>

namespace app {

/// Where the shipped scenes and assets are, found from the executable's own location (the build
/// tree, or an installed prefix), never from the working directory. Empty when not found.
struct DataPaths {
    std::string scenes;
    std::string assets;
};
DataPaths FindDataPaths();

}  // namespace app
