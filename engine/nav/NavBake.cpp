/*
 * Bakes a scene's navigation mesh and stores it as a file beside the scene's own. The mesh and the
 * builder's input key are encoded in memory, written to a temporary file and renamed over the
 * target, so a failure at any of these steps leaves an earlier file in place.
 */
#include "engine/nav/NavBake.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/core/FileAccess.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavBakeFile.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorld.h"
#include "engine/scene/SceneInfo.h"

namespace eng {

std::string NavBakedMeshPath(Scene& scene, const NavBakeSettings& settings) {
    const SceneInfo* info = scene.FindData<SceneInfo>();
    if (settings.bakedMesh.empty() || !info || info->file.empty()) return "";
    // For scene file "levels/a.scene" and mesh "a.nav" the path is "levels/a.nav"; without a slash
    // it is just "a.nav".
    const size_t slash = info->file.rfind('/');
    return slash == std::string::npos ? settings.bakedMesh : info->file.substr(0, slash + 1) + settings.bakedMesh;
}

NavBakeWrite WriteNavBakedMesh(Scene& scene, const std::string& path, std::string* error) {
    NavMeshBuilder builder(scene.System<NavWorld>().BakeSettings());
    builder.AddScene(scene);
    NavMeshStats stats;
    NavMeshPtr mesh = builder.Build(&stats);
    if (!stats.failure.empty()) {
        *error = "the navigation bake failed at " + stats.failure;
        return NavBakeWrite::BakeFailed;
    }
    const std::string bytes = EncodeNavBake(mesh.get(), builder.InputKey());
    if (std::string why = ReplaceableTarget(path); !why.empty()) {
        *error = path + " " + why;
        return NavBakeWrite::CannotWrite;
    }
    // Two writers of one file (tests preparing the shipped scene side by side) each have their own.
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings out write errors that buffering would still hide.
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            *error = "cannot write " + path;
            return NavBakeWrite::CannotWrite;
        }
    }
    // The temporary name sits in the target's folder, since rename cannot cross file systems.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        *error = "cannot write " + path;
        return NavBakeWrite::CannotWrite;
    }
    return NavBakeWrite::Written;
}

}  // namespace eng
