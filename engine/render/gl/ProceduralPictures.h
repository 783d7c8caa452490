#pragma once
#include <string>

#include "engine/render/Image.h"

namespace eng {

/// Pictures the renderer draws itself when no PNG exists: tiling surface patterns for
/// materials ("@wood", "@tiles", "@checker", "@brick", "@grass", "@carpet", "@marble",
/// "@stripes", "@dots", "@plaster") and symbols for sprites and the HUD (star, heart, check,
/// cross, lock, arrow, hand, smile, angry, bubble, person, clock, joystick, knob, circle, ring,
/// button, panel, speaker, muted, reload, shop). The game's own pictures (its dishes, its
/// money) are its to register in a PictureLibrary. A name matches a keyword when one of its
/// words is that keyword (or its plural), or, for keywords of five letters or more, contains
/// it; case-insensitive, after dropping any folder, extension and leading '@'
/// ("pictures/Star_icon.png" and "@bigheart" are a star and a heart, "joystick" is not a "tick").
class ProceduralPictures {
public:
    /// The name with folder, extension and '@' removed, camel-case words split by '_', lowercased.
    static std::string BaseName(const std::string& name);
    /// A seamlessly tiling pattern (256 x 256) for a known pattern keyword.
    static bool Pattern(const std::string& name, Image& out);
    /// An icon (128 x 128, transparent around the shape, dark outline) for a known icon keyword.
    static bool Icon(const std::string& name, Image& out);
    /// Shown for a sprite whose picture is neither a file nor a known icon: a white rounded square.
    static Image FallbackIcon();
};

}  // namespace eng
