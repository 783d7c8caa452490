#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace eng {

/// Deepest nesting of lists and objects a scene file may have.
constexpr int kMaxJsonDepth = 64;

/// Parses the text of a scene file. Besides JSON syntax it refuses nesting deeper than
/// kMaxJsonDepth, a number beyond the range of a double (1e999) and a key given twice in one
/// object, since each would be silently changed or crash later. Throws LoadError
/// "LABEL: line L, column C: ..." (control bytes of the text shown escaped).
nlohmann::json ParseJsonText(const std::string& text, const std::string& label);

/// `text` with control bytes written as \xNN, so that a message stays one readable line.
std::string EscapeControlBytes(const std::string& text);

}  // namespace eng
