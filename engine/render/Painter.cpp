/*
 * Fills anti-aliased shapes from signed distance functions. Each shape method gives Shape a
 * bounding box and a distance; Shape turns the distance at a pixel's centre into coverage, and
 * Blend composites the colour by it. Since the shape methods all go through Shape, `grow` and the
 * silhouette colour work for each of them, and DrawIcon relies on this for its outline. Clear
 * overwrites pixels directly and uses neither.
 */
#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float len = ba.x * ba.x + ba.y * ba.y;
    // The nearest point's place along the segment, held to 0..1 so that ends come out round. A
    // segment of no length uses its point a, so such a line draws a dot.
    float h = len > 0 ? Clamp01((pa.x * ba.x + pa.y * ba.y) / len) : 0.0f;
    return (pa - ba * h).Length();
}

}  // namespace

void Painter::Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    float a = Clamp01(c.a * coverage);
    if (a <= 0) return;
    std::uint8_t* p = image_.Pixel(x, y);
    float da = static_cast<float>(p[3]) / 255.0f;
    // Source-over with colours not premultiplied by alpha, hence the division by outA in mix.
    // Half-opaque paint on a clear pixel keeps its full colour at alpha 0.5; on an opaque pixel it
    // gives the average at alpha 1.
    float outA = a + da * (1.0f - a);
    auto mix = [&](int i, float src) {
        float dst = static_cast<float>(p[i]) / 255.0f;
        return outA > 0 ? (src * a + dst * da * (1.0f - a)) / outA : 0.0f;
    };
    // Writing in place is fine: each mix reads only its own channel, and the old alpha is already
    // held in da.
    p[0] = ToByte(mix(0, c.r));
    p[1] = ToByte(mix(1, c.g));
    p[2] = ToByte(mix(2, c.b));
    p[3] = ToByte(outA);
}

void Painter::Clear(Color c) {
    for (int y = 0; y < image_.height; ++y)
        for (int x = 0; x < image_.width; ++x) {
            std::uint8_t* p = image_.Pixel(x, y);
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            p[3] = ToByte(c.a);
        }
}

void Painter::Shape(Vec2 lo, Vec2 hi, const std::function<float(Vec2)>& distance, Color c) {
    const float g = std::max(grow, 0.0f);
    // The shape's own alpha still counts, so a faint shape casts an equally faint silhouette.
    if (silhouette) c = Color{silhouetteColor.r, silhouetteColor.g, silhouetteColor.b, silhouetteColor.a * c.a};
    // The extra pixel leaves room for the soft edge, and the limits keep the loops inside the
    // image.
    int x0 = std::max(0, static_cast<int>(std::floor(lo.x - g - 1)));
    int y0 = std::max(0, static_cast<int>(std::floor(lo.y - g - 1)));
    int x1 = std::min(image_.width - 1, static_cast<int>(std::ceil(hi.x + g + 1)));
    int y1 = std::min(image_.height - 1, static_cast<int>(std::ceil(hi.y + g + 1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = distance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}) - g;
            // Coverage falls over one pixel across the edge: d = -0.5 gives 1, d = 0 gives 0.5 and
            // d = 0.5 gives 0.
            float coverage = Clamp01(0.5f - d);
            if (coverage > 0) Blend(x, y, c, coverage);
        }
}

void Painter::Circle(Vec2 center, float radius, Color c) {
    Vec2 r{radius, radius};
    Shape(center - r, center + r, [&](Vec2 p) { return (p - center).Length() - radius; }, c);
}

void Painter::Ellipse(Vec2 center, Vec2 radii, Color c) {
    // Scaled-circle distance: exact enough for anti-aliasing at the edge.
    float k = std::min(radii.x, radii.y);
    Shape(center - radii, center + radii,
          [&](Vec2 p) {
              Vec2 q = p - center;
              // n is 0 at the centre and 1 on the edge; k turns it into pixels.
              float n = std::sqrt((q.x * q.x) / (radii.x * radii.x) + (q.y * q.y) / (radii.y * radii.y));
              return (n - 1.0f) * k;
          },
          c);
}

void Painter::RoundRect(Vec2 lo, Vec2 hi, float radius, Color c) {
    Vec2 center = (lo + hi) * 0.5f;
    Vec2 half = (hi - lo) * 0.5f;
    // At most half the shorter side: a 100 by 20 box asked for radius 30 gets 10 and becomes a
    // pill.
    radius = std::min(radius, std::min(half.x, half.y));
    Shape(lo, hi,
          [&](Vec2 p) {
              // Measured from the box shrunk by the radius. Beyond its corners the distance is
              // diagonal, which rounds them; inside it, the larger negative value counts.
              float qx = std::fabs(p.x - center.x) - (half.x - radius);
              float qy = std::fabs(p.y - center.y) - (half.y - radius);
              float outside = Vec2{std::max(qx, 0.0f), std::max(qy, 0.0f)}.Length();
              return outside + std::min(std::max(qx, qy), 0.0f) - radius;
          },
          c);
}

void Painter::Ring(Vec2 center, float radius, float thickness, Color c) {
    float outer = radius + thickness * 0.5f;
    Vec2 r{outer, outer};
    // With radius 10 and thickness 4, a point 11 from the centre gives 1 - 2 = -1, inside the
    // band.
    Shape(center - r, center + r,
          [&](Vec2 p) { return std::fabs((p - center).Length() - radius) - thickness * 0.5f; }, c);
}

void Painter::Line(Vec2 a, Vec2 b, float thickness, Color c) {
    float h = thickness * 0.5f;
    Vec2 lo{std::min(a.x, b.x) - h, std::min(a.y, b.y) - h};
    Vec2 hi{std::max(a.x, b.x) + h, std::max(a.y, b.y) + h};
    Shape(lo, hi, [&](Vec2 p) { return SegmentDistance(p, a, b) - h; }, c);
}

void Painter::Polygon(const std::vector<Vec2>& v, Color c) {
    if (v.size() < 3) return;
    Vec2 lo = v[0], hi = v[0];
    for (Vec2 p : v) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Shape(lo, hi,
          [&](Vec2 p) {
              // Nearest edge for the size, crossings of a ray for the sign.
              float d = 1e30f;
              bool inside = false;
              // j trails i and starts at the last corner, which closes the outline.
              for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
                  d = std::min(d, SegmentDistance(p, v[j], v[i]));
                  // An edge counts only if its ends lie on different sides of the ray. This skips
                  // level edges, which would divide by zero, and counts a corner at ray height
                  // once where the outline passes through it.
                  if ((v[i].y > p.y) != (v[j].y > p.y) &&
                      p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                      inside = !inside;
              }
              return inside ? -d : d;
          },
          c);
}

Image DrawIcon(int size, bool outlined, const std::function<void(IconCanvas&)>& draw) {
    Image out(size, size);
    Painter painter(out);
    // The canvas refers to the painter, so the settings changed below reach what `draw` paints.
    IconCanvas icon{painter, static_cast<float>(size)};
    if (outlined) {
        painter.grow = 4.0f;
        painter.silhouette = true;
        painter.silhouetteColor = {0.18f, 0.12f, 0.1f, 1};
        // With an outline `draw` runs twice and must paint the same shapes both times. The
        // silhouette goes first, so that the normal pass covers all but its rim.
        draw(icon);
        painter.grow = 0;
        painter.silhouette = false;
    }
    draw(icon);
    return out;
}

}  // namespace eng
