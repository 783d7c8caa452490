/*
 * Describes a sprite's fields to the reflector, with their limits and units, and works out the
 * world box of its rectangle. Size and alpha limits are declared here, so the reading side can
 * check them.
 */
#include "engine/render/SpriteRenderer.h"

namespace eng {

void SpriteRenderer::Reflect(Reflector<SpriteRenderer>& r) {
    r.Picture("sprite", &SpriteRenderer::sprite)
        .Field("size", &SpriteRenderer::size)
        .Min(0)
        .Unit("units")
        .Field("color", &SpriteRenderer::color)
        .Field<std::optional<Color>>("bubble", &SpriteRenderer::bubble)
        .Field("patienceSeconds", &SpriteRenderer::patienceSeconds)
        .Min(0)
        .Unit("s")
        .Field("fadeOverTag", &SpriteRenderer::fadeOverTag)
        .Field("fadedAlpha", &SpriteRenderer::fadedAlpha)
        .Min(0)
        .Max(1)
        .State("ringLeft", &SpriteRenderer::ringLeft);
}

// Starts from the first corner alone and grows to take in the other three, which keeps the box
// right for a turned or mirrored sprite.
BoundingBox SpriteRenderer::Bounds() const {
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    BoundingBox box{transform().TransformPoint({-hx, -hy, 0}), {}};
    box = box.Encapsulated(transform().TransformPoint({hx, -hy, 0}));
    box = box.Encapsulated(transform().TransformPoint({-hx, hy, 0}));
    return box.Encapsulated(transform().TransformPoint({hx, hy, 0}));
}

}  // namespace eng
