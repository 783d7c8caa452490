#pragma once
#include <cstdio>
#include <sstream>
#include <string>

namespace eng {

/// The debug log. Silent unless a sink is set; nothing in the game reads it.
class Log {
public:
    /// nullptr silences; the caller keeps the FILE open.
    static void SetSink(std::FILE* sink) { Sink() = sink; }
    static bool Enabled() { return Sink() != nullptr; }
    template <class... A>
    static void Debug(const A&... parts) {
        if (!Enabled()) return;
        std::ostringstream s;
        (s << ... << parts);
        Write(s.str());
    }
    static void Write(const std::string& line);

private:
    static std::FILE*& Sink() {
        static std::FILE* sink = nullptr;
        return sink;
    }
};

}  // namespace eng
