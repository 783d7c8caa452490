#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// Gives the mesh of its object one of several colours, picked per character (the nearest
/// Animator's object) and per `key`, so customers made from one template look different. The
/// pick is the window build's, from the character's identity: it draws on no random source of
/// the game and changes no state. A colour with alpha 0 hides the mesh (a hair style some
/// characters do not have).
class LookVariant : public Component {
public:
    std::vector<Color> colors;
    /// Parts with the same key pick the same entry (a shirt and its sleeves); any integer.
    int key = 0;

    static void Reflect(Reflector<LookVariant>& r) { r.Field("colors", &LookVariant::colors).Field("key", &LookVariant::key); }
};

}  // namespace eng
