/*
 * Translates between key codes and replay names through one table, with letters and digits
 * standing for themselves.
 */
#include "engine/input/KeyNames.h"

namespace eng {

namespace {
struct NamedKey {
    const char* name;
    int code;
};
constexpr NamedKey kNamedKeys[] = {
    {"space", Key::Space}, {"escape", Key::Escape}, {"enter", Key::Enter},
    {"tab", Key::Tab},     {"backspace", Key::Backspace},
};
}  // namespace

// 'P' is 80, and 80 - 65 + 97 = 112, which is 'p'.
int NormalizeKey(int code) { return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code; }

int KeyFromName(const std::string& name) {
    if (name.size() == 1) {
        int c = NormalizeKey(static_cast<unsigned char>(name[0]));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
        // A single space ends here as -1, although "space" gives 32.
        return -1;
    }
    for (const auto& k : kNamedKeys)
        if (name == k.name) return k.code;
    return -1;
}

// Expects a folded code: 'A' (65) finds no name.
std::string KeyName(int code) {
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
    for (const auto& k : kNamedKeys)
        if (code == k.code) return k.name;
    return {};
}

}  // namespace eng
