#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/scene/Reflect.h"

namespace eng {
class MeshRenderer;
}

namespace game {

class BuyPoint;

/// A ring round a buy point that fills as it is paid: of `segments`, the share of `price`
/// already paid is drawn in `paidColor`, the rest in `unpaidColor` (or lit while stood on).
class PadProgress : public eng::Component {
public:
    eng::Ref<BuyPoint> pad;
    int price = 1;  // the designed price, > 0
    std::vector<eng::Ref<eng::MeshRenderer>> segments;  // in the order they fill
    eng::Color paidColor{0.35f, 0.95f, 0.4f, 1};
    eng::Color unpaidColor{0.2f, 0.24f, 0.32f, 1};
    // Optional: while the player stands on the pad its unpaid segments light up in this colour,
    // from the first frame; during the wait before the first payment they pulse between it and
    // `unpaidColor` every `pulseSeconds`. Alpha 0: the ring shows payment only.
    eng::Color standingColor{0, 0, 0, 0};
    float pulseSeconds = 0.5f;  // seconds, > 0

    static void Reflect(eng::Reflector<PadProgress>& r);
    void Start() override;
    void LateUpdate() override;

    /// How many segments show paid now.
    int Filled() const { return filled; }

private:
    void Paint();
    eng::Color UnpaidLook() const;
    int filled = -1;
    eng::Color painted{};  // the unpaid segments' colour as last painted
};

}  // namespace game
