#include "presentation/TextureManager.h"

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "names/SceneNames.h"

namespace game {

void TextureManager::Reflect(eng::Reflector<TextureManager>& r) {
    r.State("lastScale", &TextureManager::lastScale);
}

void TextureManager::Calculate() {
    eng::Vec3 s = transform().LocalScale();
    if ((lastScale - s).SqrLength() < eng::kZeroSqr) return;
    // A box tiled at unit scale keeps its own copy when rescaled: its UVs are rewritten like any
    // other box's, instead of swapping the built-in cube back in on every later pass.
    lastScale = s;
    auto* filter = GetComponent<eng::MeshFilter>();
    if (!filter) return;
    eng::Mesh& mesh = filter->GetMesh();
    const float x = s.x, y = s.y, z = s.z;
    const eng::Vec2 uv[24] = {{0, 0}, {x, 0}, {0, y}, {x, y}, {x, 0}, {0, 0}, {x, 0}, {0, 0},
                              {x, z}, {0, z}, {x, y}, {0, y}, {x, z}, {x, 0}, {0, 0}, {0, z},
                              {0, 0}, {0, y}, {z, y}, {z, 0}, {0, 0}, {0, y}, {z, y}, {z, 0}};
    std::vector<eng::Vec2> uvs = mesh.uv;
    if (uvs.size() < 24) uvs.resize(24);
    for (size_t i = 0; i < 24; ++i) uvs[i] = uv[i];
    mesh.uv = std::move(uvs);
    mesh.name = names::TiledMeshName;
    if (auto* renderer = GetComponent<eng::MeshRenderer>()) {
        const eng::Material& m = renderer->SharedMaterial();
        if (m.texture && m.texture->wrapMode != eng::WrapMode::Repeat) m.texture->wrapMode = eng::WrapMode::Repeat;
    }
}

}  // namespace game
