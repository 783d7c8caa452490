#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// Which mesh an object shows. The mesh is shared (a built-in, or one set by code) until code
/// asks for GetMesh(): from then on the object has its own copy to change freely.
class MeshFilter : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;

    static void Reflect(Reflector<MeshFilter>& r);

    /// The shared mesh: the one set by SetSharedMesh, else the built-in named by `mesh`.
    std::shared_ptr<const Mesh> SharedMesh() const;
    /// Replaces the shared mesh (nullptr goes back to the built-in) and drops the own copy.
    void SetSharedMesh(std::shared_ptr<const Mesh> shared);
    /// This object's own copy, made from the shared mesh on first call; the shared one stays as it is.
    Mesh& GetMesh();
    bool HasOwnMesh() const { return own_ != nullptr; }
    /// What is drawn: the own copy when there is one, else the shared mesh.
    const Mesh& CurrentMesh() const;

private:
    std::shared_ptr<const Mesh> shared_;
    std::unique_ptr<Mesh> own_;
    // The built-in the own copy was made from: a later change of `mesh` drops the copy.
    PrimitiveMesh ownFrom_ = PrimitiveMesh::Cube;
};

}  // namespace eng
