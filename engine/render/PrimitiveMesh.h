#pragma once
#include <utility>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// The built-in meshes a MeshFilter can name in the scene file.
enum class PrimitiveMesh { Cube, Cylinder, Sphere, Capsule, Quad, Dome, Cone };

template <>
struct EnumNames<PrimitiveMesh> {
    static std::vector<std::pair<const char*, PrimitiveMesh>> Names() {
        return {{"Cube", PrimitiveMesh::Cube},
                {"Cylinder", PrimitiveMesh::Cylinder},
                {"Sphere", PrimitiveMesh::Sphere},
                {"Capsule", PrimitiveMesh::Capsule},
                {"Quad", PrimitiveMesh::Quad},
                {"Dome", PrimitiveMesh::Dome},
                {"Cone", PrimitiveMesh::Cone}};
    }
};

}  // namespace eng
