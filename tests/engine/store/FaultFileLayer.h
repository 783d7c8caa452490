#pragma once
#include <cstdint>
#include <string>

struct sqlite3_vfs;

namespace eng::test {

/// A file layer slid under SQLite for the life of the object (it becomes the default one): it
/// passes everything to the platform's own layer and can be told to fail like a real disk.
/// - A disk size: a write that would grow the files in `folder` past it fails with ENOSPC
///   (SQLITE_FULL), as does mapping a new shared-memory index. Overwriting bytes already
///   there still works, as on a full disk.
/// - EIO: every read, write, sync, truncate and open fails with EIO.
/// Syncs are skipped (the disk is simulated; the tests assert on what the files hold).
class FaultFileLayer {
public:
    explicit FaultFileLayer(std::string folder);
    ~FaultFileLayer();
    FaultFileLayer(const FaultFileLayer&) = delete;
    FaultFileLayer& operator=(const FaultFileLayer&) = delete;

    /// 0: no limit.
    void SetDiskBytes(std::int64_t bytes) { diskBytes_ = bytes; }
    /// Makes the disk as full as it is now.
    void FillDisk() { diskBytes_ = UsedBytes(); }
    void SetEio(bool on) { eio_ = on; }
    /// Bytes taken by the regular files in the folder.
    std::int64_t UsedBytes() const;

    // For the layer's own functions.
    sqlite3_vfs* real_ = nullptr;
    std::string folder_;
    std::int64_t diskBytes_ = 0;
    bool eio_ = false;

private:
    sqlite3_vfs* self_ = nullptr;
};

}  // namespace eng::test
