#pragma once
#include <optional>
#include <string>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    /// Channel-wise product (a tint applied over a material or texture colour).
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

/// Parses "#RRGGBB" or "#RRGGBBAA"; false when the text is not one of those.
bool ParseHexColor(const std::string& text, Color& out);

/// Scene file: [r, g, b], [r, g, b, a] with channels 0..1, or "#RRGGBB" / "#RRGGBBAA".
/// Dumped as [r, g, b, a].
template <>
struct FieldCodec<Color> {
    static void Load(const Json& j, Color& v, LoadContext& ctx, const std::string& p);
    static void Dump(const Color& v, Json& out);
    static void Save(const Color& v, Json& out);
};

/// An optional colour (a renderer's override): null or absent means none.
template <>
struct FieldCodec<std::optional<Color>> {
    static void Load(const Json& j, std::optional<Color>& v, LoadContext& ctx, const std::string& p);
    static void Dump(const std::optional<Color>& v, Json& out);
    static void Save(const std::optional<Color>& v, Json& out);
};

}  // namespace eng
