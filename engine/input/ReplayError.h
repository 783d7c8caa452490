#pragma once
#include <stdexcept>

namespace eng {

/// A replay file that cannot be used: one line "FILE:LINE: expected ...".
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace eng
