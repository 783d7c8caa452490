#pragma once
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace eng {

/// A character body. Which skin it wears is its material (a skin selection swaps it with
/// SetMaterial); until there are character models it is drawn as the named built-in mesh.
class SkinnedMeshRenderer : public Renderer {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Capsule;

    static void Reflect(Reflector<SkinnedMeshRenderer>& r) {
        ReflectRenderer(r);
        r.Field("mesh", &SkinnedMeshRenderer::mesh);
    }

    std::shared_ptr<const Mesh> SharedMesh() const { return Mesh::Builtin(mesh); }
};

}  // namespace eng
