/*
 * Defines nine screen positions and pairs each with its text name through the EnumNames
 * specialization.
 */
#pragma once
#include <utility>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// The point of the screen a HUD element is placed from.
enum class Anchor { BottomLeft, Bottom, BottomRight, Left, Center, Right, TopLeft, Top, TopRight };

template <>
struct EnumNames<Anchor> {
    static std::vector<std::pair<const char*, Anchor>> Names() {
        // The pairs are written out by hand, so a value added to Anchor needs its own entry here
        // as well.
        return {{"BottomLeft", Anchor::BottomLeft}, {"Bottom", Anchor::Bottom},   {"BottomRight", Anchor::BottomRight},
                {"Left", Anchor::Left},             {"Center", Anchor::Center},   {"Right", Anchor::Right},
                {"TopLeft", Anchor::TopLeft},       {"Top", Anchor::Top},         {"TopRight", Anchor::TopRight}};
    }
};

}  // namespace eng
