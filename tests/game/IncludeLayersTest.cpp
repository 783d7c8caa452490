// The layers as the includes draw them: the game never sees the platform, the engine never sees
// the game, and the names every game folder shares depend on nothing of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct LayerRule {
    std::vector<std::string> folders;    // whose sources are read
    std::vector<std::string> forbidden;  // include paths they must not start with
};

const std::vector<std::string> kGameFolders = {"dining", "economy", "game", "player", "presentation", "staff", "names"};

// Every `#include "X"` of the sources under `folder` that starts with a forbidden prefix.
std::vector<std::string> Offenders(const std::string& folder, const std::vector<std::string>& forbidden) {
    std::vector<std::string> found;
    fs::path root = fs::path(RESTAURANT_SOURCE_DIR) / folder;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string start = "#include \"";
            if (line.rfind(start, 0) != 0) continue;
            std::string path = line.substr(start.size());
            for (const auto& prefix : forbidden)
                if (path.rfind(prefix, 0) == 0) found.push_back(entry.path().lexically_relative(RESTAURANT_SOURCE_DIR).string() + ": " + line);
        }
    }
    return found;
}

TEST(IncludeLayers, EachLayerIncludesOnlyWhatLiesBelowIt) {
    std::vector<std::string> gamePrefixes;
    for (const auto& f : kGameFolders) gamePrefixes.push_back(f + "/");
    std::vector<std::string> allGame = gamePrefixes;
    allGame.push_back("app/");
    std::vector<std::string> namesForbidden = gamePrefixes;
    namesForbidden.push_back("engine/");
    const std::vector<LayerRule> rules = {
        {kGameFolders, {"engine/platform/"}},
        {{"engine"}, allGame},
        {{"names"}, namesForbidden},
    };
    for (const auto& rule : rules)
        for (const auto& folder : rule.folders)
            for (const auto& offender : Offenders(folder, rule.forbidden)) ADD_FAILURE() << offender;
}

}  // namespace
