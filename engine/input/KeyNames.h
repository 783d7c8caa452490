#pragma once
#include <string>

namespace eng {

/// Key codes are lowercase ASCII (the same values SDL uses for these keys).
namespace Key {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
}  // namespace Key

/// The code of a key name as replay files write it: a single letter (either case) or digit,
/// or "space", "escape", "enter", "tab", "backspace". -1 for anything else.
int KeyFromName(const std::string& name);
/// The replay-file name of a key code; empty when the key has none.
std::string KeyName(int code);
/// Letters fold to lowercase so that 'P' and 'p' name the same key.
int NormalizeKey(int code);

}  // namespace eng
