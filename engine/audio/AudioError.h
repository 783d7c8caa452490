#pragma once
#include <stdexcept>

namespace eng {

/// A sound that cannot be loaded or made (bad WAV file, bad synth settings, clash of names).
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace eng
