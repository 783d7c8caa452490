/*
 * Turns the text of a scene file into a JSON value in two passes. The first pass walks the raw
 * bytes with a small stack of open lists and objects and refuses what the JSON library would
 * accept quietly or handle badly; the second hands the same text to the library. A failure in
 * either pass becomes a LoadError whose byte offset is translated into a line and column, with
 * control bytes escaped last so that the message stays on one line.
 */
#include "engine/scene/JsonText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/scene/LoadError.h"

namespace eng {

namespace {

std::string Position(const std::string& text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void Refuse(const std::string& label, const std::string& text, size_t offset, const std::string& what) {
    throw LoadError(EscapeControlBytes(label + ": " + Position(text, offset) + ": " + what));
}

// One open list or object while scanning.
struct Level {
    bool object = false;
    // True after '{' or a comma in an object, when the next string must be a key; cleared once
    // that key is read, so a string value is not taken for a key.
    bool expectKey = false;
    std::set<std::string> keys;
};

// Runs over the text once, before the JSON library builds anything: the library's own limits
// (stack, number range) are never reached. Syntax is left to the library; a malformed text is
// scanned as far as it makes sense and never read past its end.
void Scan(const std::string& text, const std::string& label) {
    std::vector<Level> levels;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        char c = text[i];
        if (c == '{' || c == '[') {
            // Tested before the push: with 64 levels open, a 65th is refused at its opening
            // bracket.
            if (static_cast<int>(levels.size()) >= kMaxJsonDepth)
                Refuse(label, text, i, "lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            levels.push_back({c == '{', c == '{', {}});
            ++i;
        } else if (c == '}' || c == ']') {
            // A stray closing bracket finds the stack empty and is passed over. Whether '}' closes
            // a '[' is not checked here, as that is syntax.
            if (!levels.empty()) levels.pop_back();
            ++i;
        } else if (c == ',') {
            if (!levels.empty() && levels.back().object) levels.back().expectKey = true;
            ++i;
        } else if (c == '"') {
            size_t start = i++;
            bool escaped = false;
            while (i < n && text[i] != '"') {
                // The byte after a backslash is skipped, so \" does not end the string. A
                // backslash as the last byte leaves i at n + 1, which is why the test below is >=
                // and not ==.
                if (text[i] == '\\') {
                    escaped = true;
                    ++i;
                }
                ++i;
            }
            if (i >= n) return;  // unterminated: the parser says so
            ++i;
            if (levels.empty() || !levels.back().object || !levels.back().expectKey) continue;
            levels.back().expectKey = false;
            // start is the opening quote and i is one past the closing one. For "ab" at offset 5,
            // i is 9, so two bytes are taken from offset 6.
            std::string key = text.substr(start + 1, i - start - 2);
            if (escaped) {
                try {
                    key = nlohmann::json::parse(text.substr(start, i - start)).get<std::string>();
                } catch (const nlohmann::json::exception&) {
                    return;  // a bad escape: the parser says so
                }
            }
            if (!levels.back().keys.insert(key).second)
                Refuse(label, text, start, "the key \"" + key + "\" is given twice in one object");
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t start = i;
            bool exponent = false;
            // Takes a loose run of number characters, so 1-2 passes as one literal here and is
            // left for the parser to reject.
            while (i < n && (text[i] == '-' || text[i] == '+' || text[i] == '.' || text[i] == 'e' ||
                             text[i] == 'E' || (text[i] >= '0' && text[i] <= '9'))) {
                exponent = exponent || text[i] == 'e' || text[i] == 'E';
                ++i;
            }
            // Only an exponent or a very long literal can leave the range of a double.
            if (exponent || i - start > 300) {
                std::string literal = text.substr(start, i - start);
                errno = 0;
                // Overflow gives infinity, of either sign, and is refused; a tiny value such as
                // 1e-999 comes out as zero or close to it and passes.
                double v = std::strtod(literal.c_str(), nullptr);
                if (std::isinf(v)) {
                    if (literal.size() > 40) literal = literal.substr(0, 37) + "...";
                    Refuse(label, text, start, "the number " + literal + " is beyond the range of numbers");
                }
            }
        } else {
            ++i;
        }
    }
}

}  // namespace

std::string EscapeControlBytes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: as a signed char, UTF-8 bytes from 0x80 up would be negative and
    // fall under the 0x20 test. A newline, 0x0a, becomes \x0a from its high and low four bits.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

nlohmann::json ParseJsonText(const std::string& text, const std::string& label) {
    Scan(text, label);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library counts bytes from 1, with 0 for no position, so one is taken off. The clamp
        // covers errors reported at the end of the input.
        size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        std::string what = e.what();
        // Drops the library's own prefix and position, which the label and Position already give;
        // a message without these words is kept whole.
        auto pos = what.find("syntax error");
        throw LoadError(EscapeControlBytes(label + ": " + Position(text, at) + ": malformed JSON: " +
                                           (pos == std::string::npos ? what : what.substr(pos))));
    } catch (const nlohmann::json::exception& e) {
        // Not expected after the scan; still one line naming the file.
        throw LoadError(EscapeControlBytes(label + ": malformed JSON: " + e.what()));
    }
}

}  // namespace eng
