#pragma once
#include "engine/render/BoundingBox.h"
#include "engine/render/Renderer.h"

namespace eng {

/// Draws the object's MeshFilter mesh with a material.
class MeshRenderer : public Renderer {
public:
    /// For flat, opaque things lying on the ground (the ground, floors, rugs): above 0, drawn
    /// before all else, lowest layer first, without a depth test, so that later layers and
    /// everything standing simply cover them. Software GL then skips the depth work of most
    /// of the screen. Pieces of one layer must not overlap, and nothing may lie below a layer
    /// that a lower one should hide. 0 (the default): drawn as any mesh.
    int groundLayer = 0;

    static void Reflect(Reflector<MeshRenderer>& r) {
        ReflectRenderer(r);
        r.Field("groundLayer", &MeshRenderer::groundLayer);
    }

    /// World-space box around the drawn mesh (the corners of its local box, transformed);
    /// a zero box at the object's position when there is no MeshFilter.
    BoundingBox Bounds() const;
};

}  // namespace eng
