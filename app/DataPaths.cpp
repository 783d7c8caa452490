#include "app/DataPaths.h"

#include <climits>
#include <unistd.h>

#include "app/Files.h"

namespace app {

DataPaths FindDataPaths() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    buf[n] = '\0';
    std::string dir(buf);
    dir = dir.substr(0, dir.rfind('/'));
    // Build tree: the data is copied next to the binary. Installed: <prefix>/share/restaurant.
    for (const std::string& base : {dir, dir + "/../share/restaurant"})
        if (IsDir(base + "/scenes") && IsDir(base + "/assets")) return {base + "/scenes", base + "/assets"};
    return {};
}

}  // namespace app
