/*
 * Writes a line and a newline, or nothing without a sink.
 */
#include "engine/core/Log.h"

namespace eng {

void Log::Write(const std::string& line) {
    if (auto* f = Sink()) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
    }
}

}  // namespace eng
