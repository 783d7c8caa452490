#pragma once
#include <utility>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// The built-in meshes a MeshFilter can name in the scene file.
/// Ball, Pill and Disc are low-detail sphere, capsule and cylinder: small parts of characters
/// and dishes, where vertices cost more than they show. Bead and Stick are coarser still, a
/// sphere and a capsule for parts a few pixels across (hands, thin limbs; a Stick is a six-sided
/// prism with pointed ends, 24 triangles). Speck, a six-sided double pyramid, is for dots of two
/// or three pixels (eyes, cheeks), where every triangle is a set-up that draws next to nothing.
enum class PrimitiveMesh { Cube, Cylinder, Sphere, Capsule, Quad, Dome, Cone, Ball, Pill, Disc, Bead, Stick, Speck };

template <>
struct EnumNames<PrimitiveMesh> {
    static std::vector<std::pair<const char*, PrimitiveMesh>> Names() {
        return {{"Cube", PrimitiveMesh::Cube},
                {"Cylinder", PrimitiveMesh::Cylinder},
                {"Sphere", PrimitiveMesh::Sphere},
                {"Capsule", PrimitiveMesh::Capsule},
                {"Quad", PrimitiveMesh::Quad},
                {"Dome", PrimitiveMesh::Dome},
                {"Cone", PrimitiveMesh::Cone},
                {"Ball", PrimitiveMesh::Ball},
                {"Pill", PrimitiveMesh::Pill},
                {"Disc", PrimitiveMesh::Disc},
                {"Bead", PrimitiveMesh::Bead},
                {"Stick", PrimitiveMesh::Stick},
                {"Speck", PrimitiveMesh::Speck}};
    }
};

}  // namespace eng
