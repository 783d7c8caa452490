#pragma once
#include <cstdint>
#include <string>

namespace eng {

/// Reads the whole of `path` into `bytes` when it is a regular file (links followed) of at most
/// `maxBytes`. Empty when it worked, else why not, to follow the path in a message ("is a
/// folder, not a file", "is not a regular file ...", "is larger than 64 MB", "cannot be read").
/// A FIFO or a device is refused without reading from it or waiting for a writer.
std::string ReadRegularFile(const std::string& path, uint64_t maxBytes, std::string& bytes);

/// Empty when `path` may be replaced by a new regular file: it does not exist, or it is a
/// regular file (links followed). Else why not, to follow the path in a message.
std::string ReplaceableTarget(const std::string& path);

/// True when something (a file, a folder, a link, even a dangling one) is at `path`.
bool PathExists(const std::string& path);

/// True when `a` and `b` name one existing file (through links, hard or symbolic, too).
bool SameFile(const std::string& a, const std::string& b);

/// "64 MB", "512 KB" or "100 bytes", for the limits in messages.
std::string SizeText(uint64_t bytes);

}  // namespace eng
