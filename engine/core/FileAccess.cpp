/*
 * Checks what a path names before it is read or replaced, and reads regular files up to a size
 * bound. Failures come back as text, with an empty string meaning success.
 */
#include "engine/core/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace eng {

namespace {

const char* NotRegular(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
    if (S_ISREG(st.st_mode)) return nullptr;
    return "is not a regular file (a device, a pipe or a socket)";
}

}  // namespace

std::string SizeText(uint64_t bytes) {
    // Only exact multiples take the larger unit, so the text is never rounded: 1572864 gives "1536
    // KB" and 1500 gives "1500 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::string ReadRegularFile(const std::string& path, uint64_t maxBytes, std::string& bytes) {
    bytes.clear();
    struct stat st;
    // Looked at before opening, so a FIFO or device found here is never opened.
    if (stat(path.c_str(), &st) != 0) return "cannot be read (no such file, or no permission)";
    if (const char* why = NotRegular(st)) return why;
    // Non-blocking: a FIFO put in the file's place between the two looks must not wait here.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "cannot be read (no such file, or no permission)";
    std::string why;
    // Asks the open descriptor, since the path may name something else by now.
    if (fstat(fd, &st) != 0) why = "cannot be read";
    else if (const char* what = NotRegular(st)) why = what;
    else if (static_cast<uint64_t>(st.st_size) > maxBytes) why = "is larger than " + SizeText(maxBytes);
    if (why.empty()) {
        // A file that grows while it is read is still read only up to the bound.
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                // The buffer may grow one byte past the bound, which tells a file that fits from
                // one that is too large. With a bound of 100, a 100-byte file fills the buffer,
                // which grows to 101; the next read returns 0 and the file is accepted.
                if (got >= maxBytes + 1) break;
                bytes.resize(std::min<uint64_t>(maxBytes + 1, got + 65536));
            }
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            // A signal interrupted the read before it got anything; try again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "cannot be read";
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        // Drops the unread tail, left by the last growth or by a file that shrank.
        bytes.resize(got);
        if (why.empty() && got > maxBytes) why = "is larger than " + SizeText(maxBytes);
    }
    close(fd);
    if (!why.empty()) bytes.clear();
    return why;
}

std::string ReplaceableTarget(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};  // not there (or not reachable: the write says so)
    if (const char* why = NotRegular(st)) return std::string(why) + "; it is not replaced";
    return {};
}

bool PathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as present.
    return lstat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // Device and inode are compared together, as inode numbers are unique only within one file
    // system.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace eng
