#pragma once
#include <map>
#include <string>

#include "engine/store/StoreValue.h"

namespace eng::test {

/// A fresh folder under the test temp dir, removed with everything in it on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// The kv rows as a separate read-only SQLite connection sees them on disk (not through the store).
std::map<std::string, StoreValue> ReadDisk(const std::string& path);
/// Result of PRAGMA integrity_check on the file ("ok" when sound).
std::string IntegrityCheck(const std::string& path);
/// Every entry below `folder`: relative name -> file bytes ("<dir>" for folders).
std::map<std::string, std::string> Snapshot(const std::string& folder);
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace eng::test
