#pragma once
#include <string>

namespace app {

/// `s` made safe as XML text or an attribute value (the balancing report's SVG plots).
inline std::string EscapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace app
