#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Image.h"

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

/// Drawing in units of a square picture (0..1 across, y down), as icons are drawn.
struct IconCanvas {
    Painter& p;
    float s;  ///< the picture's side in pixels
    Vec2 P(float x, float y) const { return {x * s, y * s}; }
    void Circle(float x, float y, float r, Color c) { p.Circle(P(x, y), r * s, c); }
    void Ellipse(float x, float y, float rx, float ry, Color c) { p.Ellipse(P(x, y), {rx * s, ry * s}, c); }
    void Rect(float x0, float y0, float x1, float y1, float r, Color c) { p.RoundRect(P(x0, y0), P(x1, y1), r * s, c); }
    void Line(float x0, float y0, float x1, float y1, float t, Color c) { p.Line(P(x0, y0), P(x1, y1), t * s, c); }
    void Ring(float x, float y, float r, float t, Color c) { p.Ring(P(x, y), r * s, t * s, c); }
    void Poly(std::initializer_list<Vec2> units, Color c) {
        std::vector<Vec2> v;
        for (Vec2 u : units) v.push_back(P(u.x, u.y));
        p.Polygon(v, c);
    }
};

/// An icon `size` pixels square, clear around what `draw` paints. Outlined, it is first drawn
/// grown by 4 pixels in a dark silhouette: an outline that reads over any floor colour.
Image DrawIcon(int size, bool outlined, const std::function<void(IconCanvas&)>& draw);

}  // namespace eng
