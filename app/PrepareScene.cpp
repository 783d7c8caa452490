#include "app/PrepareScene.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/DataPaths.h"
#include "app/Files.h"
#include "app/RunSetup.h"
#include "economy/NavMeshBakeEditor.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/LoadError.h"

namespace app {

namespace {

int Refuse(int code, const std::string& message) {
    std::fprintf(stderr, "restaurant: %s\n", eng::EscapeControlBytes(message).c_str());
    return code;
}

}  // namespace

int PrepareScene(const Options& options) {
    const std::string& path = options.prepareScene;
    if (IsDir(path)) return Refuse(2, path + ": is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refuse(2, path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = eng::ParseJsonText(text.str(), path);
        // The set-up edits the document in place and trusts its shape: the loader checks it
        // first, in full, as a run would.
        Options check = options;
        check.save = ":memory:";
        MakeEngine(check, path, FindDataPaths().assets);
    } catch (const eng::LoadError& e) {
        return Refuse(2, e.what());
    } catch (const std::exception& e) {
        return Refuse(1, path + ": " + e.what());
    }
    std::string error;
    int count = -1;
    try {
        count = game::NavMeshBakeEditor::PrepareSceneJson(doc, error);
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
    }
    if (count < 0) return Refuse(2, path + ": " + error);
    if (!WriteFileReplacing(options.out, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n'))
        return Refuse(1, "--out: cannot write " + options.out);
    std::printf("prepared %d buy points into %s\n", count, options.out.c_str());
    return 0;
}

}  // namespace app
