/*
 * Records requests while records are kept, and passes only positive lengths to Drive.
 */
#include "engine/platform/Haptics.h"

namespace eng {

void Haptics::Vibrate(int milliseconds) {
    if (keepRecords_) records_.push_back({clock_ ? clock_() : 0.0, milliseconds});
    if (milliseconds > 0) Drive(milliseconds);
}

}  // namespace eng
