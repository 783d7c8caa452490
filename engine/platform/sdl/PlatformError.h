#pragma once
#include <stdexcept>
#include <string>

namespace eng {

/// The window, GL context or another platform piece could not be set up (load time only).
/// The message is one line, fit to print as it is.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace eng
