#pragma once
#include <utility>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// Horizontal placement of a line of text against its anchor point.
enum class TextAlignment { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
    static std::vector<std::pair<const char*, TextAlignment>> Names() {
        return {{"Left", TextAlignment::Left}, {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right}};
    }
};

}  // namespace eng
