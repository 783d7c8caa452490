#pragma once
#include <string>
#include <vector>

namespace eng {

/// The scene file reference (Markdown), written from the reflection: every registered component
/// class with each field's kind, type, default, limits, unit and explaining sentence; the object,
/// template and instance syntax; and `rules`, the checks a game adds, one sentence each.
std::string SceneFormatReference(const std::vector<std::string>& rules);

}  // namespace eng
