/*
 * Wraps SQLite's default file layer in one that can fail on demand. Open gives SQLite a FaultFile
 * whose method table leads to the functions below. They consult the one live FaultFileLayer
 * through g_layer, then either return an error code with errno set or forward the call to the real
 * file. The constructor registers the layer as the default and the destructor puts the former
 * default back, so a connection opened in between must be closed before the layer is destroyed.
 */
#include "FaultFileLayer.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace eng::test {
namespace {

FaultFileLayer* g_layer = nullptr;  // one at a time: it is the default layer while it lives

// SQLite allocates szOsFile bytes per file and passes them around as sqlite3_file*. base must stay
// the first member for the casts to hold, and real points just past this struct, into the same
// allocation.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool shmMapped;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

// errno is set along with the SQLite code because GetLastError below hands errno back to SQLite.
int Eio(int code) {
    errno = EIO;
    return code;
}

// Would writing `amount` bytes at `offset` grow the folder past the disk?
bool NoRoom(sqlite3_file* file, sqlite3_int64 offset, sqlite3_int64 amount) {
    if (g_layer->diskBytes_ <= 0) return false;
    sqlite3_int64 size = 0;
    // When the size cannot be read the write is let through, and the real layer decides its
    // outcome.
    if (Real(file)->pMethods->xFileSize(Real(file), &size) != SQLITE_OK) return false;
    // With an 8192-byte file, 4096 bytes at offset 4096 give growth 0 and pass even on a full
    // disk. The same write at offset 8192 gives 4096 and must fit the limit. Testing growth first
    // also spares overwrites the folder walk in UsedBytes.
    const sqlite3_int64 growth = offset + amount - size;
    return growth > 0 && g_layer->UsedBytes() + growth > g_layer->diskBytes_;
}

int Close(sqlite3_file* file) {
    const int rc = Real(file)->pMethods->xClose(Real(file));
    // A null method table marks the handle as closed to SQLite. The real handle needs no freeing,
    // as it sits inside SQLite's own allocation.
    file->pMethods = nullptr;
    return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (g_layer->eio_) return Eio(SQLITE_IOERR_READ);
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (g_layer->eio_) return Eio(SQLITE_IOERR_WRITE);
    if (NoRoom(file, offset, amount)) {
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (g_layer->eio_) return Eio(SQLITE_IOERR_TRUNCATE);
    return Real(file)->pMethods->xTruncate(Real(file), size);
}

int Sync(sqlite3_file*, int) { return g_layer->eio_ ? Eio(SQLITE_IOERR_FSYNC) : SQLITE_OK; }

int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Real(file)->pMethods->xFileSize(Real(file), size); }
int Lock(sqlite3_file* file, int level) { return Real(file)->pMethods->xLock(Real(file), level); }
int Unlock(sqlite3_file* file, int level) { return Real(file)->pMethods->xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* out) { return Real(file)->pMethods->xCheckReservedLock(Real(file), out); }
int FileControl(sqlite3_file* file, int op, void* arg) { return Real(file)->pMethods->xFileControl(Real(file), op, arg); }
int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return Real(file)->pMethods->xDeviceCharacteristics(Real(file)); }

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    auto* self = reinterpret_cast<FaultFile*>(file);
    if (g_layer->eio_) return Eio(SQLITE_IOERR_SHMMAP);
    // A new index takes disk space too.
    if (!self->shmMapped && extend != 0 && g_layer->diskBytes_ > 0 && g_layer->UsedBytes() + size > g_layer->diskBytes_) {
        errno = ENOSPC;
        return SQLITE_IOERR_SHMSIZE;
    }
    const int rc = self->real->pMethods->xShmMap(self->real, region, size, extend, out);
    // With extend 0 the real layer may succeed and yield null because the region does not exist
    // yet. Only a real mapping counts, so the room check above still applies when the index is
    // created later.
    if (rc == SQLITE_OK && *out != nullptr) self->shmMapped = true;
    return rc;
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) { return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags); }
void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag); }
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    *out = nullptr;  // no memory-mapped reads: every read goes through Read
    (void)file;
    (void)offset;
    (void)amount;
    // Success with a null pointer makes SQLite fall back to xRead, where the EIO switch is
    // checked.
    return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// Version 3 promises SQLite the shared-memory methods and the Fetch pair. The entries are
// positional and must keep the order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {
    3,        Close,       Read,   Write,    Truncate,   Sync,       FileSize,   Lock,   Unlock, CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch,
};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = reinterpret_cast<FaultFile*>(file);
    // SQLite calls xClose after a failed open if the method table is set, so it has to be null
    // before the early EIO return.
    self->base.pMethods = nullptr;
    self->real = reinterpret_cast<sqlite3_file*>(self + 1);
    self->shmMapped = false;
    if (g_layer->eio_) return Eio(SQLITE_IOERR);
    const int rc = g_layer->real_->xOpen(g_layer->real_, name, self->real, flags, outFlags);
    // Follows the real handle rather than rc: if the real layer set its methods despite an error,
    // SQLite must still call Close so that the real file gets closed.
    if (self->real->pMethods != nullptr) self->base.pMethods = &kMethods;
    (void)vfs;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_layer->real_->xDelete(g_layer->real_, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (g_layer->eio_) return Eio(SQLITE_IOERR_ACCESS);
    return g_layer->real_->xAccess(g_layer->real_, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_layer->real_->xFullPathname(g_layer->real_, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_layer->real_->xDlOpen(g_layer->real_, name); }
void DlError(sqlite3_vfs*, int size, char* out) { g_layer->real_->xDlError(g_layer->real_, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_layer->real_->xDlSym(g_layer->real_, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) { g_layer->real_->xDlClose(g_layer->real_, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return g_layer->real_->xRandomness(g_layer->real_, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_layer->real_->xSleep(g_layer->real_, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_layer->real_->xCurrentTime(g_layer->real_, out); }
int GetLastError(sqlite3_vfs*, int, char*) { return errno; }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_layer->real_->xCurrentTimeInt64(g_layer->real_, out); }

}  // namespace

FaultFileLayer::FaultFileLayer(std::string folder) : folder_(std::move(folder)) {
    // Throwing here leaves the live layer untouched, since the destructor does not run for an
    // object whose constructor threw.
    if (g_layer != nullptr) throw std::logic_error("one FaultFileLayer at a time");
    real_ = sqlite3_vfs_find(nullptr);
    self_ = new sqlite3_vfs{};
    // Version 2 covers the fields up to xCurrentTimeInt64; the system call hooks of version 3 are
    // not offered.
    self_->iVersion = 2;
    // Room for both handles in one allocation: FaultFile first, then as many bytes as the real
    // layer asks for.
    self_->szOsFile = static_cast<int>(sizeof(FaultFile)) + real_->szOsFile;
    self_->mxPathname = real_->mxPathname;
    self_->zName = "fault-file-layer";
    self_->xOpen = Open;
    self_->xDelete = Delete;
    self_->xAccess = Access;
    self_->xFullPathname = FullPathname;
    self_->xDlOpen = DlOpen;
    self_->xDlError = DlError;
    self_->xDlSym = DlSym;
    self_->xDlClose = DlClose;
    self_->xRandomness = Randomness;
    self_->xSleep = Sleep;
    self_->xCurrentTime = CurrentTime;
    self_->xGetLastError = GetLastError;
    self_->xCurrentTimeInt64 = CurrentTimeInt64;
    // Set before registering, because the wrappers dereference g_layer without a check.
    g_layer = this;
    sqlite3_vfs_register(self_, 1);
}

// Files still open would call wrappers that read g_layer, which is null afterwards. Play in the
// fault tests declares its layer ahead of its store, so the store is destroyed first.
FaultFileLayer::~FaultFileLayer() {
    sqlite3_vfs_unregister(self_);
    sqlite3_vfs_register(real_, 1);
    delete self_;
    g_layer = nullptr;
}

// Adds up file lengths, not allocated blocks, and walks the folder anew on each call, so deleting
// a file frees room at once. A folder that cannot be opened counts as 0.
std::int64_t FaultFileLayer::UsedBytes() const {
    std::int64_t used = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ec)) {
        if (entry.is_regular_file(ec)) used += static_cast<std::int64_t>(entry.file_size(ec));
    }
    return used;
}

}  // namespace eng::test
