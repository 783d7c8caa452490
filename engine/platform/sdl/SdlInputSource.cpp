/*
 * Drains the window's events and gives the whole batch the poll's game time, replacing any earlier
 * stamp.
 */
#include "engine/platform/sdl/SdlInputSource.h"

#include "engine/platform/sdl/SdlWindow.h"

namespace eng {

std::vector<InputEvent> SdlInputSource::Poll(double gameTimeNow) {
    std::vector<InputEvent> events = window_.PollEvents();
    for (InputEvent& e : events) e.time = gameTimeNow;
    return events;
}

}  // namespace eng
