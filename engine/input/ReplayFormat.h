#pragma once
// The replay text format, one event a line ('#' starts a comment, blank lines are skipped):
//   0.50 down 360 400
//   0.55 move 360 520
//   2.00 up            (an up may carry a position: 2.00 up 360 520)
//   3.00 key m         (a letter, a digit, space, escape, enter, tab, backspace)
//   4.016666668 frame 0.016666668   (a window run's frame: the game time it ended at, the frame
//                                    time it stepped; a replay with frames steps exactly those)
// Times are game seconds from the start and never go back; positions are screen pixels with
// the origin at the bottom left, kept as written even when off screen. Numbers are plain
// decimals (no exponent); positions must be finite floats.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

namespace eng {

/// One frame of a recorded window run.
struct ReplayFrame {
    double time = 0;     ///< game seconds at the end of the frame
    float seconds = 0;   ///< the frame time it stepped, > 0
    bool operator==(const ReplayFrame&) const = default;
};

/// A whole replay: the input events and, for a window run, its frames.
struct Replay {
    std::vector<InputEvent> events;
    std::vector<ReplayFrame> frames;
};

/// Parses a whole replay. Throws ReplayError "LABEL:LINE: expected ..." on the first bad line.
Replay ParseReplayText(const std::string& text, const std::string& label);
/// Largest replay file read.
constexpr uint64_t kMaxReplayFileBytes = uint64_t{64} << 20;
/// Reads and parses a replay file; an unreadable file (a folder, a device, a pipe, one larger
/// than kMaxReplayFileBytes) is a ReplayError too.
Replay LoadReplay(const std::string& path);

/// The events of a replay (its frames left out).
std::vector<InputEvent> ParseReplay(const std::string& text, const std::string& label);
std::vector<InputEvent> LoadReplayFile(const std::string& path);
/// The replay text of `events`. Each number is written with the fewest decimals that read back
/// as exactly the same bits, so a replay of a recording is the recorded input bit for bit.
/// A key without a name is written as a comment, since no replay line can carry it.
std::string FormatReplay(const std::vector<InputEvent>& events);
/// One replay line without the newline.
std::string FormatReplayLine(const InputEvent& event);
std::string FormatFrameLine(const ReplayFrame& frame);
/// The exact decimals of a time (at least two) and of a position.
std::string FormatTime(double seconds);
std::string FormatPosition(float pixels);

}  // namespace eng
