#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/PrimitiveMesh.h"

namespace eng {

/// Triangle mesh data in the object's local space (units: world units before scaling).
/// Winding: for each triangle (a, b, c), Cross(b - a, c - a) points out of the surface, which is
/// clockwise when seen from outside on screen (the renderer sets glFrontFace(GL_CW)).
/// UV (0, 0) is the bottom-left of a texture.
struct Mesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;  ///< one per vertex, unit length
    std::vector<Vec2> uv;       ///< one per vertex
    std::vector<uint32_t> triangles;  ///< three vertex indices per triangle

    size_t VertexCount() const { return vertices.size(); }
    size_t TriangleCount() const { return triangles.size() / 3; }
    /// Box around the vertices; zero-sized at the origin for an empty mesh.
    BoundingBox LocalBounds() const;

    /// Unit cube (-0.5..0.5) in the usual 24-vertex order, four vertices per face:
    /// 0-3 front (z+), 4, 5, 8, 9 top (y+), 6, 7, 10, 11 back (z-), 12-15 bottom (y-),
    /// 16-19 left (x-), 20-23 right (x+). Code that rewrites UVs by index relies on this order.
    static Mesh Cube();
    /// Unit square in the local XY plane (-0.5..0.5), facing -z (towards a default camera).
    static Mesh Quad();
    /// Radius 0.5, y from -1 to 1, with capped ends; at least 3 segments.
    static Mesh Cylinder(int segments = 24);
    /// Radius 0.5; `rings` bands from pole to pole (at least 2), `segments` around (at least 3).
    static Mesh Sphere(int rings = 16, int segments = 24);
    /// Along y, total `height` including both caps (at least 2 * radius); `rings` bands per cap.
    static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int rings = 8, int segments = 24);

    /// The top half of a radius-0.5 sphere, y from 0 to 0.5, closed by a flat disc at y = 0.
    /// Faceted by default: it is hair and caps, a few dozen pixels across.
    static Mesh Dome(int rings = 3, int segments = 10);
    /// Radius 0.5 at y = 0 narrowing to a point at y = 1, with a flat base.
    static Mesh Cone(int segments = 12);

    /// The shared, immutable built-in of that kind (default detail; Ball, Pill and Disc are
    /// faceted sphere, capsule and cylinder for small parts). The same pointer every call.
    static std::shared_ptr<const Mesh> Builtin(PrimitiveMesh kind);
};

}  // namespace eng
