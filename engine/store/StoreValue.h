#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace eng {

/// What a store key holds: a 32-bit integer or a text (UTF-8 by convention, any bytes kept).
using StoreValue = std::variant<std::int32_t, std::string>;

}  // namespace eng
