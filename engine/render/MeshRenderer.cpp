/*
 * Boxes all eight transformed corners, since under rotation any of them may be outermost.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"

namespace eng {

BoundingBox MeshRenderer::Bounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) return {transform().Position(), {}};
    BoundingBox local = filter->CurrentMesh().LocalBounds();
    Vec3 lo = local.Min(), hi = local.Max();
    BoundingBox world{transform().TransformPoint(lo), {}};
    // Bits of i choose hi or lo per axis: 5 gives (hi.x, lo.y, hi.z). Corner 0 started the box.
    for (int i = 1; i < 8; ++i)
        world = world.Encapsulated(
            transform().TransformPoint({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}));
    return world;
}

}  // namespace eng
