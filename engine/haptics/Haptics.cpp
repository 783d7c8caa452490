/*
 * Records a request when records are kept, whatever its length, then passes only positive lengths
 * on to Drive.
 */
#include "engine/haptics/Haptics.h"

#include "engine/haptics/SilentHaptics.h"

namespace eng {

std::unique_ptr<Haptics> Haptics::MakeFallback() { return std::make_unique<SilentHaptics>(); }

void Haptics::Vibrate(int milliseconds) {
    if (keepRecords_) records_.push_back({clock_ ? clock_() : 0.0, milliseconds});
    if (milliseconds > 0) Drive(milliseconds);
}

}  // namespace eng
