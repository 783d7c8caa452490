// Bytes as a save file -> KeyValueStore::Open. A refusal (StoreError) must leave the file as it
// was; an accepted file must take a write and read it back after reopening.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/store/KeyValueStore.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// A file per process, in memory where there is a tmpfs: the disk would set the pace otherwise.
static std::string ScratchFile(const char* name) {
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/restaurant_fuzz_" + std::to_string(getpid()) + "_" + name;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchFile("save.db");
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::unique_ptr<eng::KeyValueStore> store;
    try {
        store = eng::KeyValueStore::Open(path);
    } catch (const eng::StoreError&) {
        if (Read(path) != bytes) std::abort();  // a refused file is left untouched
        return 0;
    }
    auto before = store->Entries();
    store->SetInt("fuzz", 7);
    store->SetString("fuzz text", "x");
    if (!store->Flush()) return 0;  // reported, kept in memory: not a crash
    store.reset();
    auto again = eng::KeyValueStore::Open(path);
    if (again->GetInt("fuzz") != 7 || again->GetString("fuzz text") != "x") std::abort();
    if (again->Entries().size() < before.size()) std::abort();
    return 0;
}
