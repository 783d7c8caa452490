#include "engine/input/ReplayFormat.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/input/KeyNames.h"
#include "engine/input/ReplayError.h"

namespace eng {

namespace {

[[noreturn]] void Fail(const std::string& label, int line, const std::string& what) {
    throw ReplayError(label + ":" + std::to_string(line) + ": expected " + what);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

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
    if (i != token.size() || digitsBefore + digitsAfter == 0) return false;
    out = std::strtod(token.c_str(), nullptr);
    return true;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::string current;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty()) out.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// Fixed-point text with trailing zeros trimmed down to `minDecimals`.
std::string FormatNumber(double v, int maxDecimals, int minDecimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", maxDecimals, v);
    std::string s = buf;
    size_t dot = s.find('.');
    if (dot != std::string::npos) {
        size_t keep = dot + 1 + static_cast<size_t>(minDecimals);
        while (s.size() > keep && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

std::vector<InputEvent> ParseReplay(const std::string& text, const std::string& label) {
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double lastTime = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        size_t hash = raw.find('#');
        std::vector<std::string> tok = Tokens(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (tok.empty()) continue;

        InputEvent e;
        if (!ParseDecimal(tok[0], false, e.time))
            Fail(label, lineNo, "a time in seconds (like 0.50) at the start of the line, got " + Quoted(tok[0]));
        if (e.time < lastTime)
            Fail(label, lineNo,
                 "a time of at least " + FormatNumber(lastTime, 6, 2) + " (times never go back), got " + tok[0]);
        lastTime = e.time;
        if (tok.size() < 2) Fail(label, lineNo, "an event (down, move, up or key) after the time");

        const std::string& kind = tok[1];
        size_t argc = tok.size() - 2;
        auto readPosition = [&](size_t at) {
            double x = 0, y = 0;
            if (!ParseDecimal(tok[at], true, x))
                Fail(label, lineNo, "an x position in pixels after \"" + kind + "\", got " + Quoted(tok[at]));
            if (at + 1 >= tok.size()) Fail(label, lineNo, "a y position after the x position");
            if (!ParseDecimal(tok[at + 1], true, y))
                Fail(label, lineNo, "a y position in pixels, got " + Quoted(tok[at + 1]));
            e.x = static_cast<float>(x);
            e.y = static_cast<float>(y);
            e.hasPosition = true;
        };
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
    return events;
}

std::vector<InputEvent> LoadReplayFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ReplayError(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw ReplayError(path + ": cannot be read");
    return ParseReplay(text.str(), path);
}

std::string FormatReplayLine(const InputEvent& e) {
    std::string line = FormatNumber(e.time, 6, 2);
    auto position = [&] { return " " + FormatNumber(e.x, 3, 0) + " " + FormatNumber(e.y, 3, 0); };
    switch (e.kind) {
        case InputEventKind::Down:
            return line + " down" + position();
        case InputEventKind::Move:
            return line + " move" + position();
        case InputEventKind::Up:
            return line + " up" + (e.hasPosition ? position() : std::string());
        case InputEventKind::Key: {
            std::string name = KeyName(NormalizeKey(e.key));
            if (name.empty()) return "# " + line + ": key code " + std::to_string(e.key) + " has no name";
            return line + " key " + name;
        }
    }
    return {};
}

std::string FormatReplay(const std::vector<InputEvent>& events) {
    std::string out = "# time down|move|up [x y] | key NAME (seconds; pixels from the bottom left)\n";
    for (const InputEvent& e : events) out += FormatReplayLine(e) + "\n";
    return out;
}

}  // namespace eng
