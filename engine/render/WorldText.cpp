/*
 * Lists the text's fields for the reflector and declares the font size as positive, in world
 * units.
 */
#include "engine/render/WorldText.h"

namespace eng {

void WorldText::Reflect(Reflector<WorldText>& r) {
    r.Field("text", &WorldText::text)
        .Field("fontSize", &WorldText::fontSize)
        .Positive()
        .Unit("units")
        .Field("color", &WorldText::color)
        .Field("alignment", &WorldText::alignment);
}

}  // namespace eng
