#include "app/PrepareScene.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/DataPaths.h"
#include "app/Files.h"
#include "app/RunSetup.h"
#include "economy/NavMeshBakeEditor.h"
#include "engine/core/FileAccess.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavWorld.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameComponents.h"

namespace app {

namespace {

int Refuse(int code, const std::string& message) {
    std::fprintf(stderr, "restaurant: %s\n", eng::EscapeControlBytes(message).c_str());
    return code;
}

// Empty when `target` may be written: not the input (by any name or link), not a device or a
// pipe. Else why not.
std::string OverwritesInput(const std::string& input, const std::string& target) {
    if (eng::SameFile(input, target)) return target + " is the input scene " + input + "; it is not replaced";
    if (std::string why = eng::ReplaceableTarget(target); !why.empty()) return target + " " + why;
    return {};
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int PrepareScene(const Options& options) {
    const std::string& path = options.prepareScene;
    std::string text;
    if (std::string why = eng::ReadRegularFile(path, eng::kMaxSceneFileBytes, text); !why.empty())
        return Refuse(2, path + ": " + why);
    if (std::string why = OverwritesInput(path, options.out); !why.empty()) return Refuse(2, "--out: " + why);
    const std::string assets = FindDataPaths().assets;
    std::string prepared;
    int count = -1;
    try {
        // The set-up edits the file's description, which is decoded and checked as a load
        // does; the result is written back through the same field codecs.
        eng::RegisterEngineComponents();
        game::RegisterGameComponents();
        nlohmann::json doc = eng::ParseJsonText(text, path);
        eng::Scene scratch;
        eng::SceneInfo& info = scratch.Data<eng::SceneInfo>();
        info.assetsDir = assets;
        std::unique_ptr<eng::SceneDescription> description = eng::DescribeScene(scratch, info, doc, path);
        for (const std::string& included : description->includedFiles)
            if (eng::SameFile(included, options.out))
                return Refuse(2, "--out: " + options.out + " is a file the scene includes; it is not replaced");
        std::string error;
        count = game::NavMeshBakeEditor::PrepareScene(*description, error);
        if (count < 0) {
            // A fault a run would meet says so first, as a run would say it.
            Options check = options;
            check.save = ":memory:";
            MakeEngine(check, path, assets);
            return Refuse(2, path + ": " + error);
        }
        prepared = eng::WriteSceneText(*description);
    } catch (const eng::LoadError& e) {
        return Refuse(2, e.what());
    } catch (const std::exception& e) {
        return Refuse(1, path + ": " + e.what());
    }
    std::string tmp = options.out + ".tmp";
    if (eng::SameFile(path, tmp)) return Refuse(2, "--out: " + tmp + " (written first, then renamed) is the input scene");
    if (!WriteText(tmp, prepared)) {
        std::remove(tmp.c_str());
        return Refuse(1, "--out: cannot write " + options.out);
    }
    // The prepared scene must load as a run loads it (the game's own rules included) before it
    // replaces anything; its JSON paths are the input's.
    std::unique_ptr<eng::Engine> loaded;
    try {
        Options check = options;
        check.save = ":memory:";
        loaded = MakeEngine(check, tmp, assets);
    } catch (const eng::LoadError& e) {
        std::remove(tmp.c_str());
        std::string message = e.what();
        if (message.compare(0, tmp.size() + 1, tmp + ":") == 0) message = path + message.substr(tmp.size());
        return Refuse(2, message);
    } catch (const std::exception& e) {
        std::remove(tmp.c_str());
        return Refuse(1, path + ": " + e.what());
    }
    // A scene that names a baked mesh gets it beside OUT (where the loaded copy lies), baked
    // from the markup a load of OUT reads. The mesh goes first: beside the old scene it does
    // not match, and a load bakes instead.
    eng::Scene& scene = loaded->GetScene();
    const std::string baked = eng::NavBakedMeshPath(scene, scene.System<eng::NavWorld>().BakeSettings());
    if (!baked.empty()) {
        // Named beside OUT by the scene itself: it must not be the input, nor OUT.
        std::string why = OverwritesInput(path, baked);
        if (why.empty() && baked == options.out) why = "the navigation mesh " + baked + " would be written over OUT";
        if (!why.empty()) {
            std::remove(tmp.c_str());
            return Refuse(2, path + ": settings.navigation.bakedMesh: " + why);
        }
    }
    if (!baked.empty()) {
        std::string error;
        const eng::NavBakeWrite written = eng::WriteNavBakedMesh(scene, baked, &error);
        if (written != eng::NavBakeWrite::Written) {
            std::remove(tmp.c_str());
            if (written == eng::NavBakeWrite::CannotWrite) return Refuse(1, "--out: " + error);
            return Refuse(2, path + ": " + error);
        }
    }
    if (std::rename(tmp.c_str(), options.out.c_str()) != 0) {
        std::remove(tmp.c_str());
        return Refuse(1, "--out: cannot write " + options.out);
    }
    std::printf("prepared %d buy points into %s\n", count, options.out.c_str());
    if (!baked.empty()) std::printf("baked the navigation mesh into %s\n", baked.c_str());
    return 0;
}

}  // namespace app
