/*
 * Draws tiling surface patterns and symbols in code, chosen by keywords in a picture's name.
 * BaseName reduces the name to lower-case words, NameHas looks for a keyword in them, and the
 * first matching row of a table supplies the drawing function. Patterns compute a colour for each
 * pixel through Fill, using hash noise that wraps at the picture's edges; symbols are layered
 * shapes, where later ones cover earlier ones. Nothing is cached here, so each successful call
 * draws the picture again.
 */
#include "engine/render/gl/ProceduralPictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/Painter.h"

namespace eng {

namespace {

// The patterns tile because their cells divide this size evenly. Dots needs a multiple of 64, and
// Stripes an even number of 32 px bands, so another size should stay a multiple of 64.
constexpr int kPatternSize = 256;
// FallbackIcon gives its corners in pixels for this size, so the two change together.
constexpr int kIconSize = 128;

// Integer hash for repeatable noise (no random source: pictures are the same every run).
float Hash(int x, int y, int seed) {
    // Unsigned arithmetic, because its overflow wraps by definition where signed overflow would be
    // undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits fit a float exactly. The result runs from 0 to 1 with both ends possible, so
    // a caller that scales it to an index must cope with the full value.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Value noise that repeats every `period` cells, so patterns built on it tile.
float PeriodicNoise(float x, float y, int period, int seed) {
    // Floor rather than a plain cast, so that the fractions below stay in 0..1 for negative
    // coordinates too.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // Adding the period before the second remainder keeps the result non-negative: with period 4,
    // -1 gives 3. The right neighbour of cell 3 is wrap(4) = 0, which is what joins the picture's
    // last column to its first.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    float a = Hash(wrap(ix), wrap(iy), seed), b = Hash(wrap(ix + 1), wrap(iy), seed);
    float c = Hash(wrap(ix), wrap(iy + 1), seed), d = Hash(wrap(ix + 1), wrap(iy + 1), seed);
    // Smoothstep weights have zero slope at the cell corners, so no creases show along the cell
    // grid: 0.25 becomes 0.15625, while 0.5 stays 0.5.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Two octaves over the whole picture, repeating with it.
float Fbm(int x, int y, int size, int cells, int seed) {
    float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
    // The weights add up to 1, so the sum stays in 0..1. With 4 cells over 256 px the coarse
    // octave has 64 px cells and the fine one 16 px. Whole cell counts are needed for the wrap to
    // meet at the edge, and `cells` must be above zero because it is also the divisor there.
    return PeriodicNoise(u * static_cast<float>(cells), v * static_cast<float>(cells), cells, seed) * 0.65f +
           PeriodicNoise(u * static_cast<float>(cells * 4), v * static_cast<float>(cells * 4), cells * 4, seed + 7) * 0.35f;
}

void Put(Image& img, int x, int y, float r, float g, float b) {
    std::uint8_t* p = img.Pixel(x, y);
    // Clamping matters because some patterns overshoot: a bevelled tile can reach 0.93 + 0.07 +
    // 0.04 = 1.04, which would not fit a byte.
    p[0] = static_cast<std::uint8_t>(std::lround(Clamp01(r) * 255));
    p[1] = static_cast<std::uint8_t>(std::lround(Clamp01(g) * 255));
    p[2] = static_cast<std::uint8_t>(std::lround(Clamp01(b) * 255));
    p[3] = 255;
}

using PixelFn = std::function<Color(int x, int y)>;

// The alpha that `f` returns is ignored: Put writes patterns fully opaque.
Image Fill(const PixelFn& f) {
    Image img(kPatternSize, kPatternSize);
    for (int y = 0; y < kPatternSize; ++y)
        for (int x = 0; x < kPatternSize; ++x) {
            Color c = f(x, y);
            Put(img, x, y, c.r, c.g, c.b);
        }
    return img;
}

// Light colours: a material's colour multiplies them, so they stay near white in brightness.
Image Wood() {
    const int planks = 4, plankH = kPatternSize / planks;
    return Fill([&](int x, int y) {
        int row = y / plankH;
        // Staggered plank ends: each row's joint sits somewhere else.
        int joint = static_cast<int>(Hash(row, 0, 3) * kPatternSize);
        // The shift wraps at the picture's width, so boards run on across the tiling edge. A row
        // has two boards of 128 px; with joint 100 they begin at x = 28 and x = 156.
        int px = (x + joint) % kPatternSize;
        int piece = px < kPatternSize / 2 ? 0 : 1;
        float tone = 0.88f + 0.12f * Hash(row, piece, 5);
        float grain = Fbm(x, y, kPatternSize, 4, 11);
        // The sine makes three waves per 64 px plank, a whole number, so the lines meet from plank
        // to plank and at the picture's edge; the noise bends them.
        float lines = 0.5f + 0.5f * std::sin((static_cast<float>(y) / static_cast<float>(plankH) * 6.0f + grain * 3.0f) * kPi);
        float v = tone * (0.86f + 0.1f * lines + 0.06f * grain);
        int inRow = y % plankH;
        // Darkens the first two pixel rows of each plank and the first two columns of each board
        // to draw the gaps.
        if (inRow < 2 || px % (kPatternSize / 2) < 2) v *= 0.6f;
        return Color{v, v * 0.8f, v * 0.6f, 1};
    });
}

Image Tiles() {
    const int tiles = 4, tileSize = kPatternSize / tiles, grout = 3;
    return Fill([&](int x, int y) {
        int tx = x / tileSize, ty = y / tileSize, ix = x % tileSize, iy = y % tileSize;
        // Grout is drawn only on a tile's top and left sides; the neighbouring tile's grout closes
        // the other two, also across the picture's edge.
        if (ix < grout || iy < grout) return Color{0.72f, 0.72f, 0.7f, 1};
        float v = 0.93f + 0.07f * Hash(tx, ty, 17) - 0.03f * Fbm(x, y, kPatternSize, 8, 19);
        // A soft bevel along the top-left edges of each tile.
        if (ix < grout + 3 || iy < grout + 3) v += 0.04f;
        return Color{v, v, v * 0.98f, 1};
    });
}

Image Checker() {
    const int cells = 4, cell = kPatternSize / cells;
    return Fill([&](int x, int y) {
        // The even number of cells keeps the colours alternating where two copies of the picture
        // meet.
        bool dark = ((x / cell) + (y / cell)) % 2 == 1;
        float v = (dark ? 0.62f : 0.96f) - 0.03f * Fbm(x, y, kPatternSize, 8, 23);
        return Color{v, v, v, 1};
    });
}

Image Brick() {
    const int rows = 8, rowH = kPatternSize / rows, brickW = kPatternSize / 4, mortar = 3;
    return Fill([&](int x, int y) {
        int row = y / rowH;
        // Odd rows shift by half a brick, 32 px, and wrap. In row 1, x = 240 gives 272 % 256 = 16,
        // which is brick 0, the same brick that continues at x = 0, so its tone matches across the
        // edge. Eight rows, an even number, keep the stagger going from top to bottom.
        int sx = (x + (row % 2) * brickW / 2) % kPatternSize;
        int col = sx / brickW;
        if (y % rowH < mortar || sx % brickW < mortar) return Color{0.85f, 0.82f, 0.78f, 1};
        float v = 0.82f + 0.14f * Hash(col, row, 29) + 0.06f * Fbm(x, y, kPatternSize, 16, 31);
        return Color{v, v * 0.62f, v * 0.5f, 1};
    });
}

Image Grass() {
    return Fill([&](int x, int y) {
        float n = Fbm(x, y, kPatternSize, 8, 37);
        // Noise per pixel, without smoothing, gives the fine grain on top of the soft patches.
        float blades = Hash(x, y, 41) * 0.12f;
        float v = 0.75f + 0.25f * n - blades;
        return Color{v * 0.55f, v, v * 0.45f, 1};
    });
}

Image Carpet() {
    return Fill([&](int x, int y) {
        float n = Fbm(x, y, kPatternSize, 16, 43) * 0.08f + Hash(x, y, 47) * 0.05f;
        // A faint diamond weave.
        int d = (x + y) % 32, e = (x - y + kPatternSize) % 32;
        float weave = (d < 2 || e < 2) ? 0.06f : 0.0f;
        float v = 0.92f - n - weave;
        return Color{v, v, v, 1};
    });
}

Image Marble() {
    return Fill([&](int x, int y) {
        float n = Fbm(x, y, kPatternSize, 4, 53);
        // Across the picture's width or height the phase grows by 4 half-waves, so the veins meet
        // at the edges. The noise term makes them wander.
        float vein = std::fabs(std::sin((static_cast<float>(x + y) / static_cast<float>(kPatternSize) * 4.0f + n * 2.5f) * kPi));
        // The eighth power keeps the veins thin: where `vein` is 0 the full 0.25 is taken off, but
        // at 0.3 only about 0.014.
        float v = 0.9f + 0.08f * n - 0.25f * std::pow(1.0f - vein, 8.0f);
        return Color{v, v, v * 1.02f, 1};
    });
}

Image Stripes() {
    return Fill([&](int x, int) {
        float v = (x / 32) % 2 == 0 ? 0.97f : 0.8f;
        return Color{v, v, v, 1};
    });
}

Image Dots() {
    return Fill([&](int x, int y) {
        float cx = static_cast<float>(x % 64) - 32.0f, cy = static_cast<float>(y % 64) - 32.0f;
        float r = std::sqrt(cx * cx + cy * cy);
        // One pixel of ramp softens the dot's rim: at r = 10.5 the value is 0.845, halfway between
        // dot and ground.
        float v = r < 10.0f ? 0.72f : (r < 11.0f ? 0.72f + (r - 10.0f) * 0.25f : 0.97f);
        return Color{v, v, v, 1};
    });
}

Image Plaster() {
    return Fill([&](int x, int y) {
        float v = 0.93f + 0.05f * Fbm(x, y, kPatternSize, 16, 59) - 0.02f * Hash(x, y, 61);
        return Color{v, v, v * 0.98f, 1};
    });
}

// ---- symbols, drawn in 0..1 units over a 128 px square ----

using IconFn = void (*)(IconCanvas&);

void Star(IconCanvas& i) {
    std::vector<Vec2> v;
    for (int k = 0; k < 10; ++k) {
        // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The first
        // is at -90 degrees, which is up because y points down. The centre sits at 0.54 because
        // the lower tips reach less far than the top one: the star spans about 0.10 to 0.90.
        float a = -kPi / 2 + static_cast<float>(k) * kPi / 5, r = k % 2 ? 0.19f : 0.44f;
        v.push_back(i.P(0.5f + std::cos(a) * r, 0.54f + std::sin(a) * r));
    }
    i.p.Polygon(v, {1.0f, 0.82f, 0.15f, 1});
}

void Heart(IconCanvas& i) {
    Color red{0.92f, 0.2f, 0.3f, 1};
    i.Circle(0.35f, 0.38f, 0.19f, red);
    i.Circle(0.65f, 0.38f, 0.19f, red);
    // The top corners lie almost on the circles' outer rims at that height (about 0.173 and
    // 0.827), so the sides run on from the curves without a step.
    i.Poly({{0.17f, 0.45f}, {0.83f, 0.45f}, {0.5f, 0.86f}}, red);
}

void Check(IconCanvas& i) {
    i.Circle(0.5f, 0.5f, 0.42f, {0.3f, 0.75f, 0.35f, 1});
    i.Line(0.3f, 0.52f, 0.44f, 0.66f, 0.09f, {1, 1, 1, 1});
    i.Line(0.44f, 0.66f, 0.7f, 0.36f, 0.09f, {1, 1, 1, 1});
}

void Cross(IconCanvas& i) {
    i.Circle(0.5f, 0.5f, 0.42f, {0.88f, 0.25f, 0.22f, 1});
    i.Line(0.35f, 0.35f, 0.65f, 0.65f, 0.09f, {1, 1, 1, 1});
    i.Line(0.65f, 0.35f, 0.35f, 0.65f, 0.09f, {1, 1, 1, 1});
}

void Lock(IconCanvas& i) {
    i.Ring(0.5f, 0.4f, 0.17f, 0.07f, {0.7f, 0.72f, 0.75f, 1});
    // Drawn after the ring, so it hides the lower part and leaves only the arch of the shackle.
    i.Rect(0.24f, 0.42f, 0.76f, 0.86f, 0.07f, {0.98f, 0.75f, 0.2f, 1});
    i.Circle(0.5f, 0.6f, 0.05f, {0.45f, 0.3f, 0.1f, 1});
    i.Rect(0.48f, 0.6f, 0.52f, 0.74f, 0.02f, {0.45f, 0.3f, 0.1f, 1});
}

void Arrow(IconCanvas& i) {
    Color c{1.0f, 0.85f, 0.2f, 1};
    i.Poly({{0.5f, 0.1f}, {0.85f, 0.5f}, {0.64f, 0.5f}, {0.64f, 0.9f}, {0.36f, 0.9f}, {0.36f, 0.5f}, {0.15f, 0.5f}}, c);
}

void Hand(IconCanvas& i) {
    Color skin{1.0f, 0.85f, 0.7f, 1};
    i.Rect(0.4f, 0.1f, 0.56f, 0.6f, 0.08f, skin);                              // pointing finger
    i.Rect(0.3f, 0.45f, 0.78f, 0.9f, 0.14f, skin);                             // palm
    for (float x : {0.56f, 0.66f}) i.Rect(x, 0.42f, x + 0.13f, 0.62f, 0.06f, skin);
    i.Rect(0.2f, 0.52f, 0.36f, 0.74f, 0.07f, skin);                            // thumb
}

// One flag picks the face colour as well as the features, and Smile and Angry wrap it to fit
// IconFn. As y points down, the happy mouth has its ends at the smaller y, and the angry brows
// slope down towards the middle.
void Face(IconCanvas& i, bool happy) {
    i.Circle(0.5f, 0.5f, 0.42f, happy ? Color{1.0f, 0.85f, 0.25f, 1} : Color{0.95f, 0.4f, 0.25f, 1});
    Color dark{0.25f, 0.15f, 0.1f, 1};
    i.Ellipse(0.36f, 0.4f, 0.05f, 0.07f, dark);
    i.Ellipse(0.64f, 0.4f, 0.05f, 0.07f, dark);
    if (happy) {
        i.Line(0.3f, 0.6f, 0.4f, 0.7f, 0.05f, dark);
        i.Line(0.4f, 0.7f, 0.6f, 0.7f, 0.05f, dark);
        i.Line(0.6f, 0.7f, 0.7f, 0.6f, 0.05f, dark);
    } else {
        i.Line(0.24f, 0.26f, 0.42f, 0.32f, 0.05f, dark);
        i.Line(0.76f, 0.26f, 0.58f, 0.32f, 0.05f, dark);
        i.Line(0.32f, 0.72f, 0.5f, 0.64f, 0.05f, dark);
        i.Line(0.5f, 0.64f, 0.68f, 0.72f, 0.05f, dark);
    }
}
void Smile(IconCanvas& i) { Face(i, true); }
void Angry(IconCanvas& i) { Face(i, false); }

void Bubble(IconCanvas& i) {
    i.Poly({{0.3f, 0.7f}, {0.5f, 0.7f}, {0.3f, 0.92f}}, {1, 1, 1, 1});
    // Covers the top of the tail, which shows only below 0.74.
    i.Rect(0.08f, 0.12f, 0.92f, 0.74f, 0.16f, {1, 1, 1, 1});
}

void Person(IconCanvas& i) {
    Color c{0.35f, 0.6f, 0.95f, 1};
    i.Circle(0.5f, 0.3f, 0.17f, c);
    i.Rect(0.22f, 0.52f, 0.78f, 0.95f, 0.2f, c);
}

void Clock(IconCanvas& i) {
    i.Circle(0.5f, 0.5f, 0.42f, {1, 1, 1, 1});
    i.Ring(0.5f, 0.5f, 0.38f, 0.05f, {0.3f, 0.55f, 0.9f, 1});
    Color hand{0.2f, 0.2f, 0.25f, 1};
    i.Line(0.5f, 0.5f, 0.5f, 0.25f, 0.05f, hand);
    i.Line(0.5f, 0.5f, 0.68f, 0.58f, 0.05f, hand);
}

// HUD buttons: white symbols that read on any button colour.
void SpeakerBody(IconCanvas& i, Color c) {
    i.Rect(0.14f, 0.38f, 0.34f, 0.62f, 0.03f, c);
    i.Poly({{0.32f, 0.38f}, {0.56f, 0.16f}, {0.56f, 0.84f}, {0.32f, 0.62f}}, c);
}
void Speaker(IconCanvas& i) {
    Color c{1, 1, 1, 1};
    i.Line(0.68f, 0.36f, 0.74f, 0.5f, 0.06f, c);
    i.Line(0.74f, 0.5f, 0.68f, 0.64f, 0.06f, c);
    i.Line(0.8f, 0.24f, 0.9f, 0.5f, 0.06f, c);
    i.Line(0.9f, 0.5f, 0.8f, 0.76f, 0.06f, c);
    SpeakerBody(i, c);
}
void Muted(IconCanvas& i) {
    SpeakerBody(i, {1, 1, 1, 1});
    Color red{0.95f, 0.25f, 0.2f, 1};
    i.Line(0.66f, 0.36f, 0.9f, 0.64f, 0.07f, red);
    i.Line(0.9f, 0.36f, 0.66f, 0.64f, 0.07f, red);
}
void Reload(IconCanvas& i) {
    Color c{1, 1, 1, 1};
    i.Ring(0.5f, 0.54f, 0.28f, 0.08f, c);
    // The arrowhead's tip is at y = 0.26, level with the top of the ring's centre line (0.54 -
    // 0.28), so the head seems to follow the circle.
    i.Poly({{0.52f, 0.1f}, {0.74f, 0.26f}, {0.52f, 0.42f}}, c);
}
void Bag(IconCanvas& i) {
    Color c{1, 1, 1, 1};
    i.Ring(0.5f, 0.38f, 0.16f, 0.05f, c);
    // Covers the lower half of the ring, leaving a handle.
    i.Rect(0.2f, 0.4f, 0.8f, 0.88f, 0.08f, c);
}

// The joystick's base and knob are translucent so the floor shows through.
void Joystick(IconCanvas& i) {
    i.Circle(0.5f, 0.5f, 0.48f, {1, 1, 1, 0.25f});
    i.Ring(0.5f, 0.5f, 0.46f, 0.03f, {1, 1, 1, 0.7f});
}
void Knob(IconCanvas& i) {
    i.Circle(0.5f, 0.5f, 0.46f, {1, 1, 1, 0.9f});
    i.Circle(0.5f, 0.5f, 0.36f, {0.92f, 0.94f, 1.0f, 0.9f});
}
// For sprites, the plain name "circle" is already taken as a shape by GlTextureCache; names such
// as "red_circle" get here.
void CircleIcon(IconCanvas& i) { i.Circle(0.5f, 0.5f, 0.48f, {1, 1, 1, 1}); }
void RingIcon(IconCanvas& i) { i.Ring(0.5f, 0.5f, 0.44f, 0.06f, {1, 1, 1, 1}); }
void Button(IconCanvas& i) { i.Rect(0.02f, 0.02f, 0.98f, 0.98f, 0.22f, {1, 1, 1, 1}); }

// Rows are tried in table order, not in the order of words in the name: "button_star" draws a star
// because that row comes first.
struct IconEntry {
    const char* keyword;
    IconFn draw;
    // Off for the translucent joystick and knob, where an opaque dark silhouette would show
    // through the fill, and for the plain ring, circle and button shapes.
    bool outlined;
};

// Checked in order: the first keyword a name has decides.
const IconEntry kIcons[] = {
    {"star", Star, true},         {"heart", Heart, true},      {"check", Check, true},
    {"tick", Check, true},        {"cross", Cross, true},      {"close", Cross, true},
    {"lock", Lock, true},         {"arrow", Arrow, true},      {"hand", Hand, true},
    {"tap", Hand, true},          {"smile", Smile, true},      {"happy", Smile, true},
    {"angry", Angry, true},       {"sad", Angry, true},        {"bubble", Bubble, true},
    {"person", Person, true},     {"customer", Person, true},  {"clock", Clock, true},
    {"timer", Clock, true},       {"joystick", Joystick, false}, {"knob", Knob, false},
    {"ring", RingIcon, false},    {"circle", CircleIcon, false}, {"button", Button, false},
    {"panel", Button, false},     {"speaker", Speaker, true},  {"muted", Muted, true},
    {"reload", Reload, true},     {"shop", Bag, true},         {"bag", Bag, true},
};

// Table order decides here too: "marble_tile" gives tiles and "brick_wall" gives bricks. A new
// general word belongs after the more specific ones.
struct PatternEntry {
    const char* keyword;
    Image (*make)();
};

const PatternEntry kPatterns[] = {
    {"wood", Wood},       {"plank", Wood},       {"parquet", Wood},  {"tile", Tiles},
    {"checker", Checker}, {"chess", Checker},    {"brick", Brick},   {"grass", Grass},
    {"lawn", Grass},      {"carpet", Carpet},    {"rug", Carpet},    {"marble", Marble},
    {"stone", Marble},    {"stripe", Stripes},   {"dots", Dots},     {"polka", Dots},
    {"plaster", Plaster}, {"concrete", Plaster}, {"wall", Plaster},  {"noise", Plaster},
};

// A keyword is found in a name when one of the name's words (split at anything but letters and
// digits) is the keyword, or its plural; keywords of five letters and more may also sit inside
// a word ("bigheart"). So "joystick" is no "tick" and "clock" no "lock".
bool NameHas(const std::string& base, const std::string& keyword) {
    // Each round skips separators and then takes one word. Separators at the end leave an empty
    // word, which must not be compared, and `i` then stands at the end and stops the loop.
    size_t i = 0;
    while (i < base.size()) {
        while (i < base.size() && !std::isalnum(static_cast<unsigned char>(base[i]))) ++i;
        size_t j = i;
        while (j < base.size() && std::isalnum(static_cast<unsigned char>(base[j]))) ++j;
        std::string word = base.substr(i, j - i);
        if (!word.empty()) {
            if (word == keyword || word == keyword + "s" || word == keyword + "es") return true;
            // The length limit keeps short keywords from matching by accident: "start" is no
            // "star". Longer ones do match inside words, so "checker" also counts as "check"; Icon
            // returns a tick for it and Pattern a chequerboard.
            if (keyword.size() >= 5 && word.find(keyword) != std::string::npos) return true;
        }
        i = j;
    }
    return false;
}

}  // namespace

std::string ProceduralPictures::BaseName(const std::string& name) {
    std::string s = name;
    // The folder goes before the extension is looked for, so a dot in a folder name cannot cut the
    // result: "v1.2/wood" gives "wood".
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos) s = s.substr(slash + 1);
    size_t dot = s.find_last_of('.');
    // Only the last extension is removed, and a leading dot is kept, since cutting there would
    // leave an empty name.
    if (dot != std::string::npos && dot > 0) s = s.substr(0, dot);
    if (!s.empty() && s[0] == '@') s = s.substr(1);
    // "CakeIcon" becomes "cake_icon": camel case marks words too.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool upper = c >= 'A' && c <= 'Z';
        // Looks at `s`, which still has its capitals, not at the lowered `out`. A break is put
        // only after a lower-case letter or a digit, so "Icon2Star" gives "icon2_star" but
        // "HUDPanel" stays one word, "hudpanel".
        if (upper && i > 0 && ((s[i - 1] >= 'a' && s[i - 1] <= 'z') || (s[i - 1] >= '0' && s[i - 1] <= '9'))) out += '_';
        out += upper ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// `out` is written only on a match, so callers can chain this with other sources on the same
// Image.
bool ProceduralPictures::Pattern(const std::string& name, Image& out) {
    std::string base = BaseName(name);
    for (const PatternEntry& e : kPatterns)
        if (NameHas(base, e.keyword)) {
            out = e.make();
            return true;
        }
    return false;
}

// As in Pattern, `out` is left alone when no keyword fits, which lets SpritePicture try Pattern
// next with the same Image.
bool ProceduralPictures::Icon(const std::string& name, Image& out) {
    std::string base = BaseName(name);
    for (const IconEntry& e : kIcons) {
        if (!NameHas(base, e.keyword)) continue;
        out = DrawIcon(kIconSize, e.outlined, e.draw);
        return true;
    }
    return false;
}

Image ProceduralPictures::FallbackIcon() {
    Image out(kIconSize, kIconSize);
    // The painter keeps a reference to `out` and draws straight into it: a white square with 4 px
    // left free on each side.
    Painter painter(out);
    painter.RoundRect({4, 4}, {124, 124}, 24, {1, 1, 1, 1});
    return out;
}

}  // namespace eng
