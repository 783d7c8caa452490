/*
 * Resolves an object's mesh from its own copy, a mesh set by code or a built-in.
 */
#include "engine/render/MeshFilter.h"

namespace eng {

void MeshFilter::Reflect(Reflector<MeshFilter>& r) {
    r.Field("mesh", &MeshFilter::mesh)
        .Computed("meshName", [](const MeshFilter& f) { return f.CurrentMesh().name; })
        .Computed("ownMesh", [](const MeshFilter& f) { return f.HasOwnMesh(); });
}

std::shared_ptr<const Mesh> MeshFilter::SharedMesh() const { return shared_ ? shared_ : Mesh::Builtin(mesh); }

void MeshFilter::SetSharedMesh(std::shared_ptr<const Mesh> shared) {
    shared_ = std::move(shared);
    // Ends the life of any reference GetMesh gave out.
    own_.reset();
}

Mesh& MeshFilter::GetMesh() {
    // Only a copy of a built-in depends on `mesh`; one made from a set mesh stays when `mesh`
    // changes.
    if (own_ && !shared_ && ownFrom_ != mesh) own_.reset();
    if (!own_) {
        own_ = std::make_unique<Mesh>(*SharedMesh());
        ownFrom_ = mesh;
    }
    return *own_;
}

const Mesh& MeshFilter::CurrentMesh() const {
    if (own_ && (shared_ || ownFrom_ == mesh)) return *own_;
    return *SharedMesh();
}

}  // namespace eng
