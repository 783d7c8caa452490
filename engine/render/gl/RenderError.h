#pragma once
#include <stdexcept>
#include <string>

namespace eng {

/// The renderer could not be set up: a shader that does not compile, no font. Load time only;
/// the message is one line.
class RenderError : public std::runtime_error {
public:
    explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace eng
