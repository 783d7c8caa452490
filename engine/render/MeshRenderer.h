#pragma once
#include "engine/render/BoundingBox.h"
#include "engine/render/Renderer.h"

namespace eng {

/// Draws the object's MeshFilter mesh with a material.
class MeshRenderer : public Renderer {
public:
    static void Reflect(Reflector<MeshRenderer>& r) { ReflectRenderer(r); }

    /// World-space box around the drawn mesh (the corners of its local box, transformed);
    /// a zero box at the object's position when there is no MeshFilter.
    BoundingBox Bounds() const;
};

}  // namespace eng
