#pragma once

namespace eng {

enum class InputEventKind { Down, Move, Up, Key };

/// One pointer or key event of the primary pointer, as queued between two frames.
/// Positions are screen pixels with the origin at the bottom left.
struct InputEvent {
    double time = 0;  ///< game seconds since the start at which the event is due
    InputEventKind kind = InputEventKind::Move;
    float x = 0;
    float y = 0;
    /// False for an Up (or Key) that leaves the pointer where it was.
    bool hasPosition = true;
    /// Key code for Key events: lowercase ASCII (see KeyNames.h).
    int key = 0;

    static InputEvent Down(double time, float x, float y) { return {time, InputEventKind::Down, x, y, true, 0}; }
    static InputEvent Move(double time, float x, float y) { return {time, InputEventKind::Move, x, y, true, 0}; }
    static InputEvent Up(double time) { return {time, InputEventKind::Up, 0, 0, false, 0}; }
    static InputEvent Up(double time, float x, float y) { return {time, InputEventKind::Up, x, y, true, 0}; }
    static InputEvent KeyPress(double time, int key) { return {time, InputEventKind::Key, 0, 0, false, key}; }

    bool operator==(const InputEvent&) const = default;
};

}  // namespace eng
