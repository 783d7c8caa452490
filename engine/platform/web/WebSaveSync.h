#pragma once
#include <string>

namespace eng {

/// Keeps the save file in the browser's IndexedDB. The page mounts the folder (IDBFS) and
/// loads it before the game starts (web/pre.js); the store then reads and writes its SQLite
/// file there as natively. Every write of the store is followed by a sync of the folder to
/// IndexedDB, which stores all changed files in one transaction, so the browser keeps either
/// the state before a sync or the one after it. Syncs never overlap: one asked for while
/// another runs follows it.
class WebSaveSync {
public:
    /// The folder the page mounts, and the save file in it.
    static constexpr const char* kFolder = "/save";
    static std::string DefaultPath() { return std::string(kFolder) + "/progress.db"; }

    /// Why the saved progress could not be loaded from the browser, or "" (the page then plays
    /// without keeping anything, and says so).
    static std::string LoadError();
    /// Starts a sync of the folder to IndexedDB (or queues one after the running sync).
    static void Request();
    /// Syncs finished, and the last sync's error ("" when it succeeded).
    static int Completed();
    /// A sync runs or waits to run.
    static bool Busy();
    static std::string LastError();
};

}  // namespace eng
