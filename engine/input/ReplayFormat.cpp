/*
 * Turns replay text into input events and frame times, and formats them back into the same line
 * format. LoadReplay reads a file and hands its text to ParseReplayText, which splits each line
 * into tokens and checks them from left to right. The first token that does not fit throws a
 * ReplayError, so a caller gets a whole replay or none. Numbers are written through ExactDecimal,
 * whose plain decimals keep the exact value when ParseDecimal reads them again.
 */
#include "engine/input/ReplayFormat.h"

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/core/FileAccess.h"
#include "engine/input/KeyNames.h"
#include "engine/input/ReplayError.h"

namespace eng {

namespace {

// Must not return: the parser indexes tokens and uses values right after a failed check would have
// called this.
[[noreturn]] void Fail(const std::string& label, int line, const std::string& what) {
    throw ReplayError(label + ":" + std::to_string(line) + ": expected " + what);
}

// Control bytes are shown as \xNN so that the message stays one readable line.
std::string Shown(const std::string& s) {
    std::string out;
    // Unsigned, so bytes of 0x80 and above count as large values, not negative ones, and pass
    // through unchanged. A tab becomes \x09.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Quoted(const std::string& s) {
    std::string out(1, '"');  // built by appending: g++ 12 at -O3 warns wrongly on "literal" + string
    out += Shown(s);
    out += '"';
    return out;
}

// Plain decimals only ("12", "0.5", "-3.25"): no exponents, hex, inf or nan, so a replay reads
// the same everywhere.
bool ParseDecimal(const std::string& token, bool allowSign, double& out) {
    size_t i = 0;
    if (allowSign && i < token.size() && token[i] == '-') ++i;
    size_t digitsBefore = 0, digitsAfter = 0;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++digitsBefore;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i, ++digitsAfter;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." and "-" fail,
    // as does "1e3" because the scan stops at the 'e'.
    if (i != token.size() || digitsBefore + digitsAfter == 0) return false;
    // A long enough run of digits overflows to infinity and still returns true, so callers check
    // the range themselves.
    out = std::strtod(token.c_str(), nullptr);
    return true;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::string current;
    for (char c : line) {
        // '\r' counts as a separator so that a file with Windows line ends leaves no stray byte on
        // its last token.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty()) out.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next token
            // starts.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// Compares bits because == treats 0.0 and -0.0 as equal, which would let the sign of zero go
// unnoticed.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The fewest decimals (at least `minDecimals`) whose plain text reads back as exactly `v`, as the
// parser reads it: strtod, then to float for a float. printf is used rather than to_chars, which
// not every standard library has for floating point.
template <class T>
std::string ExactDecimal(T v, int minDecimals) {
    if (!std::isfinite(v)) return v != v ? "nan" : (v < 0 ? "-inf" : "inf");  // never parsed back
    // Room for the longest result: a sign, 309 digits of the largest double, a point and 1100
    // decimals come to 1411 characters.
    char buf[1600];
    // No double needs more than 1074 decimals to be written exactly, so a finite value returns
    // before the loop runs out.
    for (int decimals = minDecimals; decimals <= 1100; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
        // Narrowing to T before comparing keeps floats short: 0.1f is stored as about
        // 0.1000000015, yet "0.1" already reads back as the same float.
        if (SameBits(static_cast<T>(std::strtod(buf, nullptr)), v)) return buf;
    }
    return buf;
}

}  // namespace

// Two decimals are a minimum, not a rounding: 0.5 gives "0.50" and 0.125 gives "0.125".
std::string FormatTime(double seconds) { return ExactDecimal(seconds, 2); }
std::string FormatPosition(float pixels) { return ExactDecimal(pixels, 0); }

namespace {

}  // namespace

Replay ParseReplayText(const std::string& text, const std::string& label) {
    Replay replay;
    std::vector<InputEvent>& events = replay.events;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Shared by event and frame lines, so times must not fall across both kinds together; equal
    // times are allowed.
    double lastTime = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        size_t hash = raw.find('#');
        // A '#' starts a comment anywhere in a line. Blank and comment-only lines yield no tokens,
        // but they are counted above so that error messages show the real line.
        std::vector<std::string> tok = Tokens(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (tok.empty()) continue;

        InputEvent e;
        if (!ParseDecimal(tok[0], false, e.time) || !std::isfinite(e.time))
            Fail(label, lineNo, "a time in seconds (like 0.50) at the start of the line, got " + Quoted(tok[0]));
        if (e.time < lastTime)
            Fail(label, lineNo,
                 "a time of at least " + FormatTime(lastTime) + " (times never go back), got " + Shown(tok[0]));
        lastTime = e.time;
        if (tok.size() < 2) Fail(label, lineNo, "an event (down, move, up or key) after the time");
        if (tok[1] == "frame") {
            double seconds = 0;
            // The size test comes first because it guards tok[2]. The float test catches a value
            // that is above 0 as a double but becomes 0 when narrowed, such as a point followed by
            // fifty zeros and a 1.
            if (tok.size() < 3 || !ParseDecimal(tok[2], false, seconds) || !(seconds > 0 && seconds <= 1) ||
                !(static_cast<float>(seconds) > 0))
                Fail(label, lineNo, "a frame time in seconds above 0 and at most 1 after \"frame\"" +
                                        (tok.size() < 3 ? std::string() : ", got " + Quoted(tok[2])));
            if (tok.size() > 3) Fail(label, lineNo, "the end of the line, got " + Quoted(tok[3]));
            replay.frames.push_back({e.time, static_cast<float>(seconds)});
            continue;
        }

        const std::string& kind = tok[1];
        size_t argc = tok.size() - 2;
        // Needs tok[at] to exist, which callers ensure through argc; the y token is checked here.
        auto readPosition = [&](size_t at) {
            double x = 0, y = 0;
            if (!ParseDecimal(tok[at], true, x))
                Fail(label, lineNo, "an x position in pixels after \"" + kind + "\", got " + Quoted(tok[at]));
            if (at + 1 >= tok.size()) Fail(label, lineNo, "a y position after the x position");
            if (!ParseDecimal(tok[at + 1], true, y))
                Fail(label, lineNo, "a y position in pixels, got " + Quoted(tok[at + 1]));
            e.x = static_cast<float>(x);
            e.y = static_cast<float>(y);
            // Beyond float range a position would play as infinity.
            if (!std::isfinite(e.x)) Fail(label, lineNo, "an x position within float range, got " + Quoted(tok[at]));
            if (!std::isfinite(e.y)) Fail(label, lineNo, "a y position within float range, got " + Quoted(tok[at + 1]));
            e.hasPosition = true;
        };
        // `used` is how many tokens the event takes, so tok[used] is the first one too many.
        auto noMore = [&](size_t used) {
            if (tok.size() > used) Fail(label, lineNo, "the end of the line, got " + Quoted(tok[used]));
        };
        if (kind == "down" || kind == "move") {
            e.kind = kind == "down" ? InputEventKind::Down : InputEventKind::Move;
            if (argc == 0) Fail(label, lineNo, "a position x y after \"" + kind + "\"");
            readPosition(2);
            noMore(4);
        } else if (kind == "up") {
            e.kind = InputEventKind::Up;
            // InputEvent defaults to having a position, so it is cleared here; readPosition sets
            // it again when "up" is followed by x y.
            e.hasPosition = false;
            if (argc > 0) readPosition(2);
            noMore(argc > 0 ? 4 : 2);
        } else if (kind == "key") {
            e.kind = InputEventKind::Key;
            e.hasPosition = false;
            if (argc == 0) Fail(label, lineNo, "a key name after \"key\"");
            e.key = KeyFromName(tok[2]);
            if (e.key < 0)
                Fail(label, lineNo,
                     "a key name (a letter, a digit, space, escape, enter, tab or backspace), got " + Quoted(tok[2]));
            noMore(3);
        } else {
            Fail(label, lineNo, "an event (down, move, up or key), got " + Quoted(kind));
        }
        events.push_back(e);
    }
    return replay;
}

std::vector<InputEvent> ParseReplay(const std::string& text, const std::string& label) {
    // Frame lines are still checked, and can still throw, but their times are dropped.
    return ParseReplayText(text, label).events;
}

std::vector<InputEvent> LoadReplayFile(const std::string& path) { return LoadReplay(path).events; }

Replay LoadReplay(const std::string& path) {
    std::string text;
    // An empty result means the text was read. Otherwise it is the reason, reported without a line
    // number since no line was parsed.
    const std::string why = ReadRegularFile(path, kMaxReplayFileBytes, text);
    if (!why.empty()) throw ReplayError(path + ": " + why);
    return ParseReplayText(text, path);
}

std::string FormatReplayLine(const InputEvent& e) {
    std::string line = FormatTime(e.time);
    auto position = [&] {
        std::string out(1, ' ');
        out += FormatPosition(e.x);
        out += ' ';
        out += FormatPosition(e.y);
        return out;
    };
    switch (e.kind) {
        case InputEventKind::Down:
            return line + " down" + position();
        case InputEventKind::Move:
            return line + " move" + position();
        case InputEventKind::Up:
            // Leaving the position out keeps hasPosition false on reading, so the pointer stays
            // where it was.
            return line + " up" + (e.hasPosition ? position() : std::string());
        case InputEventKind::Key: {
            // Folded first because KeyName knows only lowercase letters: code 80 is written as
            // "key p".
            std::string name = KeyName(NormalizeKey(e.key));
            // A key without a name becomes a comment line, so the file still parses but that event
            // is not replayed.
            if (name.empty()) return "# " + line + ": key code " + std::to_string(e.key) + " has no name";
            return line + " key " + name;
        }
    }
    return {};
}

std::string FormatFrameLine(const ReplayFrame& frame) {
    // Formatted as a float, so 0.02f is written as "0.02" and not as the digits of its double
    // value.
    return FormatTime(frame.time) + " frame " + ExactDecimal(frame.seconds, 0);
}

std::string FormatReplay(const std::vector<InputEvent>& events) {
    // The heading starts with '#', so the parser skips it.
    std::string out = "# time down|move|up [x y] | key NAME (seconds; pixels from the bottom left)\n";
    for (const InputEvent& e : events) out += FormatReplayLine(e) + "\n";
    return out;
}

}  // namespace eng
