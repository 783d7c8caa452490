/*
 * Measures what is drawn: DrawnBounds gathers the world box of an object and its children, and
 * ProjectBox turns a world box into a pixel rectangle through a camera.
 */
#include "engine/render/ScreenRect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

bool ProjectBox(const Camera& camera, const BoundingBox& box, int screenW, int screenH, ScreenRect& out) {
    const Vec3 lo = box.Min(), hi = box.Max();
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 is binary 101 and gives hi.x, lo.y, hi.z.
        const Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        const Vec3 p = camera.WorldToScreenPoint(corner, screenW, screenH);
        // A point behind the camera has no usable screen position; out may already hold the
        // corners before it.
        if (p.z <= 0) return false;
        if (i == 0) out.min = out.max = {p.x, p.y};
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    return true;
}

bool DrawnBounds(const GameObject& object, BoundingBox& out) {
    bool any = false;
    auto add = [&](const BoundingBox& b) {
        // The first box replaces whatever out held, so old contents do not widen the result.
        out = any ? out.Encapsulated(b.Min()).Encapsulated(b.Max()) : b;
        any = true;
    };
    if (object.ActiveInHierarchy()) {
        if (const auto* mesh = object.GetComponent<MeshRenderer>(); mesh && mesh->enabled) add(mesh->Bounds());
        if (const auto* sprite = object.GetComponent<SpriteRenderer>(); sprite && sprite->enabled && !sprite->Sprite().empty())
            add(sprite->Bounds());
        for (const GameObject* child : object.Children()) {
            BoundingBox b;
            if (DrawnBounds(*child, b)) add(b);
        }
    }
    return any;
}

}  // namespace eng
