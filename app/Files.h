#pragma once
#include <string>

namespace app {

/// True when `path` names an existing folder (links followed).
bool IsDir(const std::string& path);

/// Writes `text` as the whole of `path` through a temporary file beside it that is renamed over
/// it, so a reader never sees half a file and a failed write leaves the old one. False (the
/// temporary file removed) when it cannot be written, or when something other than a regular
/// file (a device, a pipe) is in its place: that is never replaced.
bool WriteFileReplacing(const std::string& path, const std::string& text);

}  // namespace app
