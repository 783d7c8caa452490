#pragma once
// The replay text format, one event a line ('#' starts a comment, blank lines are skipped):
//   0.50 down 360 400
//   0.55 move 360 520
//   2.00 up            (an up may carry a position: 2.00 up 360 520)
//   3.00 key m         (a letter, a digit, space, escape, enter, tab, backspace)
// Times are game seconds from the start and never go back; positions are screen pixels with
// the origin at the bottom left, kept as written even when off screen.
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

namespace eng {

/// Parses a whole replay. Throws ReplayError "LABEL:LINE: expected ..." on the first bad line.
std::vector<InputEvent> ParseReplay(const std::string& text, const std::string& label);
/// Reads and parses a replay file; an unreadable file is a ReplayError too.
std::vector<InputEvent> LoadReplayFile(const std::string& path);
/// The replay text of `events` (times to the microsecond, positions to 1/1000 pixel).
/// A key without a name is written as a comment, since no replay line can carry it.
std::string FormatReplay(const std::vector<InputEvent>& events);
/// One replay line without the newline.
std::string FormatReplayLine(const InputEvent& event);

}  // namespace eng
