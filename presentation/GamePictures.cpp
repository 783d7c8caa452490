/*
 * Paints the game's icons from simple shapes and registers them by name with the picture library.
 * Each picture is a function that lays shapes down in order, later ones covering earlier ones, so
 * the order of calls matters as much as the coordinates. The kPictures table ties names to
 * functions, and both public functions walk it, so their names and order agree.
 */
#include "presentation/GamePictures.h"

#include <cmath>
#include <utility>

#include "engine/render/Painter.h"
#include "engine/render/PictureLibrary.h"

namespace game {

namespace {

using eng::Color;
using eng::IconCanvas;

// Shapes use unit coordinates, so this sets the resolution and not the layout.
constexpr int kIconSize = 128;

// Drawn in 0..1 units over the square, top down.
void Burger(IconCanvas& i) {
    Color bun{0.93f, 0.62f, 0.25f, 1}, patty{0.42f, 0.22f, 0.12f, 1}, lettuce{0.35f, 0.78f, 0.25f, 1};
    // Top down, each layer over the lower half of the one before.
    i.Ellipse(0.5f, 0.47f, 0.4f, 0.28f, bun);
    // The first element spells out std::pair so that the list has a type; the other seeds can then
    // be bare braces.
    for (auto [x, y] : {std::pair{0.35f, 0.3f}, {0.5f, 0.24f}, {0.64f, 0.31f}, {0.42f, 0.38f}, {0.58f, 0.4f}, {0.28f, 0.42f}, {0.72f, 0.42f}})
        i.Ellipse(x, y, 0.025f, 0.016f, {1.0f, 0.97f, 0.85f, 1});
    i.Rect(0.1f, 0.47f, 0.9f, 0.54f, 0.03f, lettuce);
    // Six circles centred from 0.16 to 0.84, which with their radius stay inside the leaf's 0.1 to
    // 0.9.
    for (int k = 0; k < 6; ++k) i.Circle(0.16f + 0.136f * static_cast<float>(k), 0.54f, 0.05f, lettuce);
    i.Rect(0.1f, 0.55f, 0.9f, 0.68f, 0.06f, patty);
    // Comes after the patty so the cheese lies over it; the uneven lower points make it look
    // melted.
    i.Poly({{0.12f, 0.54f}, {0.88f, 0.54f}, {0.76f, 0.63f}, {0.5f, 0.58f}, {0.3f, 0.65f}}, {1.0f, 0.8f, 0.15f, 1});
    i.Rect(0.14f, 0.67f, 0.86f, 0.84f, 0.07f, bun);
}

void Pizza(IconCanvas& i) {
    i.Circle(0.5f, 0.5f, 0.42f, {0.88f, 0.58f, 0.25f, 1});                    // crust
    // The smaller radius leaves a rim of crust 0.07 wide.
    i.Circle(0.5f, 0.5f, 0.35f, {1.0f, 0.82f, 0.3f, 1});                      // cheese
    for (auto [x, y] : {std::pair{0.38f, 0.35f}, {0.62f, 0.36f}, {0.5f, 0.52f}, {0.33f, 0.6f}, {0.64f, 0.64f}, {0.48f, 0.72f}})
        i.Circle(x, y, 0.06f, {0.85f, 0.18f, 0.15f, 1});                      // pepperoni
    Color cut{0.8f, 0.55f, 0.22f, 1};
    // All three cuts cross at the centre, giving six slices, and run over the pepperoni because
    // they come later.
    i.Line(0.5f, 0.15f, 0.5f, 0.85f, 0.015f, cut);
    i.Line(0.2f, 0.33f, 0.8f, 0.67f, 0.015f, cut);
    i.Line(0.2f, 0.67f, 0.8f, 0.33f, 0.015f, cut);
    i.Circle(0.43f, 0.45f, 0.02f, {0.3f, 0.6f, 0.2f, 1});                     // herbs
    i.Circle(0.58f, 0.5f, 0.02f, {0.3f, 0.6f, 0.2f, 1});
}

void Cake(IconCanvas& i) {
    Color sponge{0.98f, 0.72f, 0.78f, 1}, cream{1.0f, 0.97f, 0.92f, 1};
    i.Rect(0.15f, 0.45f, 0.85f, 0.85f, 0.06f, sponge);
    i.Rect(0.15f, 0.6f, 0.85f, 0.66f, 0.0f, cream);
    i.Ellipse(0.5f, 0.45f, 0.35f, 0.1f, cream);
    for (int k = 0; k < 5; ++k) {                                             // icing drips
        float x = 0.22f + 0.14f * static_cast<float>(k);
        // Drips end at 0.54 and 0.57 in turn, and their tops tuck into the cream.
        i.Rect(x - 0.035f, 0.44f, x + 0.035f, 0.54f + 0.03f * static_cast<float>(k % 2), 0.035f, cream);
    }
    i.Rect(0.12f, 0.84f, 0.88f, 0.88f, 0.02f, {0.85f, 0.85f, 0.9f, 1});       // plate
    i.Line(0.5f, 0.28f, 0.55f, 0.16f, 0.02f, {0.3f, 0.55f, 0.2f, 1});          // stem
    // Covers the lower end of the stem, which is why the stem goes first.
    i.Circle(0.5f, 0.32f, 0.08f, {0.86f, 0.1f, 0.2f, 1});                     // cherry
    i.Circle(0.47f, 0.29f, 0.02f, {1, 0.7f, 0.7f, 1});
}

void Drink(IconCanvas& i) {
    i.Line(0.55f, 0.05f, 0.62f, 0.3f, 0.05f, {0.95f, 0.3f, 0.35f, 1});        // straw
    i.Poly({{0.25f, 0.28f}, {0.75f, 0.28f}, {0.68f, 0.9f}, {0.32f, 0.9f}}, {0.92f, 0.22f, 0.2f, 1});
    // The band's corners follow the cup's taper: at height 0.46 the cup's left edge is at about
    // 0.27, and at 0.62 about 0.29.
    i.Poly({{0.27f, 0.46f}, {0.73f, 0.46f}, {0.71f, 0.62f}, {0.29f, 0.62f}}, {1, 1, 1, 1});
    i.Circle(0.5f, 0.54f, 0.06f, {0.92f, 0.22f, 0.2f, 1});
    // Painted last to hide where the straw enters the cup.
    i.Rect(0.2f, 0.22f, 0.8f, 0.31f, 0.04f, {0.96f, 0.96f, 0.96f, 1});         // lid
}

void Coffee(IconCanvas& i) {
    Color mug{0.95f, 0.95f, 0.95f, 1};
    // The handle goes first, so the mug's body covers its inner side.
    i.Ring(0.76f, 0.6f, 0.1f, 0.06f, mug);
    i.Rect(0.18f, 0.4f, 0.74f, 0.88f, 0.08f, mug);
    i.Ellipse(0.46f, 0.42f, 0.25f, 0.05f, {0.45f, 0.25f, 0.12f, 1});
    for (float x : {0.36f, 0.5f})
        i.Line(x, 0.12f, x + 0.03f, 0.3f, 0.035f, {0.85f, 0.85f, 0.85f, 0.8f});  // steam
}

void Fries(IconCanvas& i) {
    Color fry{1.0f, 0.85f, 0.3f, 1};
    for (int k = 0; k < 6; ++k) {
        float x = 0.27f + 0.09f * static_cast<float>(k);
        // Tops repeat at 0.15, 0.23 and 0.31, so neighbours differ in height.
        float top = 0.15f + 0.08f * static_cast<float>(k % 3);
        i.Rect(x - 0.035f, top, x + 0.035f, 0.6f, 0.01f, fry);
    }
    // The box front starts at 0.45 and hides the fries' lower ends, which stop at 0.6.
    i.Poly({{0.2f, 0.45f}, {0.8f, 0.45f}, {0.7f, 0.9f}, {0.3f, 0.9f}}, {0.88f, 0.16f, 0.16f, 1});
    i.Circle(0.5f, 0.66f, 0.08f, {1.0f, 0.8f, 0.2f, 1});
}

void IceCream(IconCanvas& i) {
    Color cone{0.9f, 0.66f, 0.35f, 1};
    i.Poly({{0.28f, 0.45f}, {0.72f, 0.45f}, {0.5f, 0.94f}}, cone);
    i.Line(0.36f, 0.5f, 0.55f, 0.8f, 0.015f, {0.75f, 0.5f, 0.25f, 1});
    i.Line(0.64f, 0.5f, 0.45f, 0.8f, 0.015f, {0.75f, 0.5f, 0.25f, 1});
    // The scoops reach down to 0.55 and so cover the cone's flat top edge at 0.45.
    i.Circle(0.38f, 0.4f, 0.15f, {0.98f, 0.7f, 0.8f, 1});
    i.Circle(0.62f, 0.4f, 0.15f, {0.65f, 0.9f, 0.75f, 1});
    i.Circle(0.5f, 0.25f, 0.15f, {1.0f, 0.96f, 0.85f, 1});
    i.Circle(0.5f, 0.08f, 0.05f, {0.86f, 0.1f, 0.2f, 1});
}

void Donut(IconCanvas& i) {
    i.Ring(0.5f, 0.5f, 0.26f, 0.26f, {0.88f, 0.62f, 0.35f, 1});
    // The icing sits 0.02 higher and is narrower, so more dough shows below it.
    i.Ring(0.5f, 0.48f, 0.26f, 0.2f, {0.98f, 0.5f, 0.7f, 1});
    Color sprinkles[] = {{1, 1, 1, 1}, {0.3f, 0.6f, 1, 1}, {1, 0.9f, 0.2f, 1}, {0.4f, 0.85f, 0.4f, 1}};
    for (int k = 0; k < 10; ++k) {
        // A step of 0.628 radians is about a tenth of a turn, so ten sprinkles go once round. Even
        // ones sit at radius 0.21, odd ones at 0.31.
        float a = static_cast<float>(k) * 0.628f, r = 0.26f + (k % 2 ? 0.05f : -0.05f);
        float x = 0.5f + std::cos(a) * r, y = 0.48f + std::sin(a) * r;
        i.Line(x - 0.015f, y - 0.01f, x + 0.015f, y + 0.01f, 0.018f, sprinkles[k % 4]);
    }
}

void Coin(IconCanvas& i) {
    i.Circle(0.5f, 0.5f, 0.42f, {0.93f, 0.68f, 0.08f, 1});
    i.Circle(0.5f, 0.5f, 0.33f, {1.0f, 0.84f, 0.25f, 1});
    i.Ring(0.5f, 0.5f, 0.26f, 0.035f, {0.9f, 0.65f, 0.1f, 1});
    i.Circle(0.5f, 0.5f, 0.08f, {0.9f, 0.65f, 0.1f, 1});
    i.Ellipse(0.36f, 0.3f, 0.07f, 0.04f, {1, 1, 0.88f, 0.9f});  // shine
}

void Money(IconCanvas& i) {
    Color note{0.45f, 0.78f, 0.4f, 1}, dark{0.3f, 0.6f, 0.28f, 1};
    // Offset down and right, so it shows as an edge behind the lighter note.
    i.Rect(0.1f, 0.38f, 0.9f, 0.78f, 0.05f, dark);
    i.Rect(0.08f, 0.3f, 0.88f, 0.7f, 0.05f, note);
    i.Rect(0.14f, 0.36f, 0.82f, 0.64f, 0.03f, {0.6f, 0.88f, 0.55f, 1});
    i.Circle(0.48f, 0.5f, 0.1f, dark);
    i.Circle(0.48f, 0.5f, 0.06f, note);
}

// A customer who gave up waiting: a frowning face with a tear.
void Sad(IconCanvas& i) {
    Color face{1.0f, 0.84f, 0.3f, 1}, dark{0.35f, 0.22f, 0.1f, 1};
    i.Circle(0.5f, 0.5f, 0.4f, face);
    i.Ring(0.5f, 0.5f, 0.4f, 0.03f, {0.9f, 0.65f, 0.15f, 1});
    i.Circle(0.36f, 0.42f, 0.045f, dark);
    i.Circle(0.64f, 0.42f, 0.045f, dark);
    i.Line(0.28f, 0.32f, 0.42f, 0.28f, 0.025f, dark);  // brows up in the middle
    i.Line(0.58f, 0.28f, 0.72f, 0.32f, 0.025f, dark);
    // Heights grow downward, so the mouth's ends at 0.72 hang below its middle at 0.66.
    i.Line(0.34f, 0.72f, 0.42f, 0.66f, 0.03f, dark);   // the frown
    i.Line(0.42f, 0.66f, 0.58f, 0.66f, 0.03f, dark);
    i.Line(0.58f, 0.66f, 0.66f, 0.72f, 0.03f, dark);
    i.Ellipse(0.67f, 0.55f, 0.035f, 0.06f, {0.35f, 0.65f, 1.0f, 1});
}

// The upgrades' pictures: a running shoe, a stack of plates, a waiter's tray with a dish cover,
// a kitchen timer, and the button's upward arrow.
void Shoe(IconCanvas& i) {
    Color body{0.2f, 0.55f, 0.95f, 1}, sole{0.95f, 0.95f, 0.98f, 1}, lace{1, 1, 1, 1};
    i.Poly({{0.12f, 0.72f}, {0.18f, 0.4f}, {0.42f, 0.32f}, {0.55f, 0.5f}, {0.85f, 0.58f}, {0.9f, 0.72f}}, body);
    i.Rect(0.1f, 0.7f, 0.92f, 0.8f, 0.04f, sole);
    for (int k = 0; k < 3; ++k) {
        const float x = 0.32f + 0.07f * static_cast<float>(k);
        // Each lace starts 0.07 further right and 0.04 lower than the last, following the slope of
        // the shoe.
        i.Line(x, 0.42f + 0.04f * static_cast<float>(k), x + 0.08f, 0.4f + 0.04f * static_cast<float>(k), 0.025f, lace);
    }
    for (int k = 0; k < 3; ++k)  // speed lines
        i.Line(0.02f, 0.42f + 0.1f * static_cast<float>(k), 0.12f, 0.42f + 0.1f * static_cast<float>(k), 0.025f,
               {0.6f, 0.75f, 0.95f, 1});
}

void Plates(IconCanvas& i) {
    for (int k = 0; k < 4; ++k) {
        // Works from the bottom plate at 0.78 up to 0.36, so each plate overlaps the one beneath
        // it.
        const float y = 0.78f - 0.14f * static_cast<float>(k);
        i.Ellipse(0.5f, y, 0.38f, 0.09f, {0.7f, 0.72f, 0.78f, 1});
        i.Ellipse(0.5f, y - 0.02f, 0.36f, 0.075f, {0.97f, 0.97f, 1, 1});
    }
    i.Line(0.5f, 0.08f, 0.5f, 0.3f, 0.06f, {0.3f, 0.75f, 0.35f, 1});  // "more"
    i.Line(0.39f, 0.19f, 0.61f, 0.19f, 0.06f, {0.3f, 0.75f, 0.35f, 1});
}

void Tray(IconCanvas& i) {
    Color metal{0.78f, 0.8f, 0.86f, 1};
    i.Ellipse(0.5f, 0.5f, 0.3f, 0.24f, metal);  // the cover
    i.Rect(0.18f, 0.48f, 0.82f, 0.56f, 0.0f, metal);
    i.Circle(0.5f, 0.25f, 0.05f, {0.55f, 0.57f, 0.62f, 1});
    i.Rect(0.08f, 0.56f, 0.92f, 0.64f, 0.04f, {0.55f, 0.57f, 0.62f, 1});
    // The alpha of 0.8 lets some of the metal show through the highlight.
    i.Ellipse(0.4f, 0.42f, 0.08f, 0.05f, {1, 1, 1, 0.8f});
    for (int k = 0; k < 3; ++k)
        i.Line(0.14f, 0.72f + 0.08f * static_cast<float>(k), 0.4f, 0.72f + 0.08f * static_cast<float>(k), 0.025f,
               {0.95f, 0.6f, 0.2f, 1});
}

void Timer(IconCanvas& i) {
    i.Circle(0.5f, 0.55f, 0.36f, {0.95f, 0.35f, 0.25f, 1});
    i.Circle(0.5f, 0.55f, 0.28f, {1, 0.97f, 0.92f, 1});
    i.Rect(0.44f, 0.1f, 0.56f, 0.2f, 0.02f, {0.95f, 0.35f, 0.25f, 1});
    i.Line(0.5f, 0.55f, 0.5f, 0.34f, 0.04f, {0.2f, 0.2f, 0.25f, 1});
    i.Line(0.5f, 0.55f, 0.65f, 0.62f, 0.04f, {0.2f, 0.2f, 0.25f, 1});
    // The hub covers the joint where both hands start.
    i.Circle(0.5f, 0.55f, 0.04f, {0.2f, 0.2f, 0.25f, 1});
}

void UpArrow(IconCanvas& i) {
    Color c{1, 1, 1, 1};
    // Seven points clockwise from the tip, mirrored about 0.5; the outline is not convex where the
    // head meets the shaft.
    i.Poly({{0.5f, 0.1f}, {0.88f, 0.5f}, {0.64f, 0.5f}, {0.64f, 0.88f}, {0.36f, 0.88f}, {0.36f, 0.5f}, {0.12f, 0.5f}}, c);
}

struct GamePicture {
    const char* name;
    void (*draw)(IconCanvas&);
};

// A new picture needs one row here to be both registered and listed. Names need not match their
// functions: "@kitchen" draws Timer and "@upgrade" draws UpArrow.
const GamePicture kPictures[] = {
    {"@burger", Burger}, {"@fries", Fries},       {"@pizza", Pizza}, {"@cake", Cake}, {"@drink", Drink},
    {"@coffee", Coffee}, {"@icecream", IceCream}, {"@donut", Donut}, {"@money", Money}, {"@coin", Coin},
    {"@sad", Sad},       {"@shoe", Shoe},         {"@plates", Plates}, {"@tray", Tray},  {"@kitchen", Timer},
    {"@upgrade", UpArrow},
};

}  // namespace

void AddGamePictures(eng::PictureLibrary& pictures) {
    for (const GamePicture& p : kPictures) {
        auto draw = p.draw;
        // The drawing call sits inside the lambda, so building an entry paints nothing. The lambda
        // holds its own copy of the function pointer.
        pictures.Add(p.name, [draw] { return eng::DrawIcon(kIconSize, true, draw); });
    }
}

// Builds a fresh list of string copies on each call, so a caller may change its result without
// touching the table.
std::vector<std::string> GamePictureNames() {
    std::vector<std::string> names;
    for (const GamePicture& p : kPictures) names.emplace_back(p.name);
    return names;
}

}  // namespace game
