#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// A soft round shadow on the ground under the object: a disc just above the object's own
/// height (a character's feet, a plate's bottom), so it needs no shadow map on software GL.
class BlobShadow : public Component {
public:
    /// World units, > 0.
    float radius = 0.5f;
    /// How dark the middle is, [0, 1].
    float opacity = 0.3f;

    static void Reflect(Reflector<BlobShadow>& r) {
        r.Field("radius", &BlobShadow::radius).Positive().Unit("units").Field("opacity", &BlobShadow::opacity).Min(0).Max(1);
    }
};

}  // namespace eng
