#include "app/PrepareScene.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "economy/NavMeshBakeEditor.h"

namespace app {

int PrepareScene(const Options& options) {
    std::ifstream in(options.prepareScene, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "restaurant: %s: cannot be read\n", options.prepareScene.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        std::fprintf(stderr, "restaurant: %s: malformed JSON: %s\n", options.prepareScene.c_str(), e.what());
        return 2;
    }
    std::string error;
    int count = game::NavMeshBakeEditor::PrepareSceneJson(doc, error);
    if (count < 0) {
        std::fprintf(stderr, "restaurant: %s: %s\n", options.prepareScene.c_str(), error.c_str());
        return 2;
    }
    std::string tmp = options.out + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump(2) << '\n';
        if (!out) {
            std::fprintf(stderr, "restaurant: --out: cannot write %s\n", options.out.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), options.out.c_str()) != 0) {
        std::fprintf(stderr, "restaurant: --out: cannot write %s\n", options.out.c_str());
        return 1;
    }
    std::printf("prepared %d buy points into %s\n", count, options.out.c_str());
    return 0;
}

}  // namespace app
