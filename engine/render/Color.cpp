/*
 * Reads colours from hex text or JSON arrays and writes them back as arrays of four channels. Both
 * input forms fill a local array that starts at 1, so a colour given without alpha is opaque. The
 * codec for optional colours wraps the plain one and uses null for no colour. Dump writes the
 * channels as they are, while Save passes each through SaveFloat.
 */
#include "engine/render/Color.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace eng {

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseHexColor(const std::string& text, Color& out) {
    // These lengths leave an even number of digits after the '#', so text[i + 1] below stays
    // inside the text.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one channel: "#FF8000" gives 1, 128 / 255 = 0.502 and 0, with alpha left
        // at 1.
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only after every digit has passed, so a failed parse leaves `out` as it was.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

void FieldCodec<Color>::Load(const Json& j, Color& v, LoadContext& ctx, const std::string& p) {
    const char* expected = "a colour [r, g, b] or [r, g, b, a] with channels 0..1, or \"#RRGGBB\"";
    if (j.is_string()) {
        if (!ParseHexColor(j.get<std::string>(), v)) ctx.Expected(p, expected, j);
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Expected(p, expected, j);
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        // Values over 1 are most often 0..255 written by mistake; say so rather than clamp.
        if (!j[i].is_number()) ctx.Expected(p, expected, j);
        double d = j[i].get<double>();
        // The index goes into the path, so the message points at the channel: "/2" is blue. The
        // range is tested on the double, before narrowing.
        if (!std::isfinite(d) || d < 0.0 || d > 1.0) ctx.Expected(p + "/" + std::to_string(i), "a channel 0..1", j[i]);
        channels[i] = static_cast<float>(d);
    }
    v = {channels[0], channels[1], channels[2], channels[3]};
}

void FieldCodec<Color>::Dump(const Color& v, Json& out) { out = Json::array({v.r, v.g, v.b, v.a}); }

void FieldCodec<Color>::Save(const Color& v, Json& out) {
    out = Json::array({SaveFloat(v.r), SaveFloat(v.g), SaveFloat(v.b), SaveFloat(v.a)});
}

void FieldCodec<std::optional<Color>>::Load(const Json& j, std::optional<Color>& v, LoadContext& ctx,
                                            const std::string& p) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    Color c;
    FieldCodec<Color>::Load(j, c, ctx, p);
    // The old value stays until the plain codec has returned.
    v = c;
}

void FieldCodec<std::optional<Color>>::Dump(const std::optional<Color>& v, Json& out) {
    // Null is what Load turns back into an empty optional.
    if (v) FieldCodec<Color>::Dump(*v, out);
    else out = nullptr;
}

void FieldCodec<std::optional<Color>>::Save(const std::optional<Color>& v, Json& out) {
    if (v) FieldCodec<Color>::Save(*v, out);
    else out = nullptr;
}

}  // namespace eng
