#pragma once
#include <stdexcept>

namespace eng {

/// Thrown by KeyValueStore::Open when the save file cannot be used. The message is one line
/// naming the path and the cause; the file itself is never changed when this is thrown.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace eng
