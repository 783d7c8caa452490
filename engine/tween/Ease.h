#pragma once
// Easing curves for tweens: each maps the time fraction of a tween to its value fraction.
#include <utility>
#include <vector>

namespace eng {

/// The usual easing curves (In = slow start, Out = slow end, InOut = both).
/// Back and Elastic leave [0, 1] on the way (overshoot); every curve gives 0 at 0 and 1 at 1.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

/// The ease every tween starts with.
constexpr Ease kDefaultEase = Ease::OutQuad;

/// Value fraction of `ease` at time fraction `t`; t is clamped to [0, 1], and the ends are exact
/// (0 at t = 0, 1 at t = 1) so a finished tween lands on its end value.
float Evaluate(Ease ease, float t);

// Declared in engine/scene/FieldCodec.h; repeated here so that naming an Ease in a component's
// fields does not pull the scene-file machinery into every tween user.
template <class E>
struct EnumNames;

/// Scene-file names of the eases: "Linear", "OutQuad", "InOutBack", ...
template <>
struct EnumNames<Ease> {
    static std::vector<std::pair<const char*, Ease>> Names();
};

}  // namespace eng
