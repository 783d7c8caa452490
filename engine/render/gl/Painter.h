#pragma once
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/gl/Image.h"

namespace eng {

/// Anti-aliased shape filling on an Image, for the pictures the renderer generates (icons,
/// tiling patterns). Pixel coordinates with y down, (0, 0) the top-left corner of the image;
/// pixel centres at +0.5. Colours blend over what is there by their alpha.
class Painter {
public:
    explicit Painter(Image& image) : image_(image) {}

    void Clear(Color c);
    void Circle(Vec2 center, float radius, Color c);
    void Ellipse(Vec2 center, Vec2 radii, Color c);
    /// Axis-aligned box from `lo` to `hi` with rounded corners (radius 0 for sharp ones).
    void RoundRect(Vec2 lo, Vec2 hi, float radius, Color c);
    /// Circle outline of the given thickness, centred on `radius`.
    void Ring(Vec2 center, float radius, float thickness, Color c);
    /// A stroke with round ends.
    void Line(Vec2 a, Vec2 b, float thickness, Color c);
    /// Any simple polygon (convex or not), corners in order.
    void Polygon(const std::vector<Vec2>& corners, Color c);
    /// Fills where `distance` (signed, pixels, negative inside) is below zero, inside the box.
    void Shape(Vec2 lo, Vec2 hi, const std::function<float(Vec2)>& distance, Color c);

    /// Sets one pixel, blending by alpha times `coverage` (0..1).
    void Blend(int x, int y, Color c, float coverage);

    Image& Target() { return image_; }

    /// Pixels added outward to every shape drawn (0 = as given); with `silhouette` set, shapes
    /// are filled with `silhouetteColor` instead of their own: a dark outline is the icon drawn
    /// once grown in silhouette, then drawn again normally.
    float grow = 0;
    bool silhouette = false;
    Color silhouetteColor{0.15f, 0.1f, 0.08f, 1.0f};

private:
    Image& image_;
};

}  // namespace eng
