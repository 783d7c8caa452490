#pragma once
#include <stdexcept>
#include <string>

namespace eng {

/// A scene file that cannot be used: one line naming the file, the JSON path and what was expected.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A load given up because the process was asked to stop (a signal); not a fault of the file.
class LoadStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace eng
