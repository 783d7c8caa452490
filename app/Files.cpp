/*
 * File helpers: a folder test, and a whole-file write that takes effect in a single rename.
 */
#include "app/Files.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "engine/core/FileAccess.h"

namespace app {

bool IsDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileReplacing(const std::string& path, const std::string& text) {
    if (!eng::ReplaceableTarget(path).empty()) return false;
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test so that errors from the last buffered bytes count too, and a
        // short file is not renamed into place.
        out.close();
        if (out.fail()) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace app
