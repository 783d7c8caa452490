/*
 * Empties the queue into each poll's result, stamping its events with that time.
 */
#include "engine/input/ScriptedSource.h"

namespace eng {

std::vector<InputEvent> ScriptedSource::Poll(double gameTimeNow) {
    std::vector<InputEvent> out;
    out.swap(queue_);
    for (InputEvent& e : out) e.time = gameTimeNow;
    return out;
}

}  // namespace eng
