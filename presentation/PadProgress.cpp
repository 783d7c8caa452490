/*
 * Shows a pad's payment as a row of coloured segments. Start and LateUpdate both call Paint, which
 * derives the fill from what the pad still costs and asks UnpaidLook for the colour of the rest.
 */
#include "presentation/PadProgress.h"

#include <algorithm>
#include <cmath>

#include "economy/BuyPoint.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void PadProgress::Reflect(eng::Reflector<PadProgress>& r) {
    r.Ref("pad", &PadProgress::pad)
        .Field("price", &PadProgress::price)
        .Positive()
        .Unit("coins")
        .Field("segments", &PadProgress::segments)
        .Field("paidColor", &PadProgress::paidColor)
        .Field("unpaidColor", &PadProgress::unpaidColor)
        .Field("standingColor", &PadProgress::standingColor)
        .Field("pulseSeconds", &PadProgress::pulseSeconds)
        .Positive()
        .Unit("s")
        .Computed("filled", [](const PadProgress& p) { return p.filled; });
}

void PadProgress::Start() { Paint(); }

void PadProgress::LateUpdate() { Paint(); }

void PadProgress::Paint() {
    const BuyPoint* bp = pad.Get();
    if (!bp || price <= 0) return;
    // purchaseAmount is what remains to pay; clamping keeps the fill within the row if it exceeds
    // the price or drops below zero. The wide type keeps the product below from overflowing.
    long long paid = std::clamp(price - bp->purchaseAmount, 0, price);
    int n = static_cast<int>(segments.size());
    // Rounds down, so a segment lights once its full share is paid: 30 of 50 coins over 5 segments
    // gives 3, and 29 gives 2.
    int now = static_cast<int>(paid * n / price);
    const eng::Color unpaid = UnpaidLook();
    // The colour is compared too, or the pulse would freeze while no coins move.
    if (now == filled && unpaid == painted) return;
    filled = now;
    painted = unpaid;
    for (int i = 0; i < n; ++i)
        if (eng::MeshRenderer* r = segments[static_cast<std::size_t>(i)].Get()) r->color = i < filled ? paidColor : unpaid;
}

eng::Color PadProgress::UnpaidLook() const {
    const BuyPoint* bp = pad.Get();
    // A standingColor with zero alpha switches the pulse off.
    if (standingColor.a <= 0 || !bp || !bp->IsStoodOn()) return unpaidColor;
    const float waited = bp->SpendDelay() - bp->WaitLeft();
    if (bp->WaitLeft() <= 0 || !(pulseSeconds > 0)) return standingColor;
    // Bright at the first frame, dimmest half a pulse later.
    const float k = 0.5f - 0.5f * std::cos(2 * eng::kPi * waited / pulseSeconds);
    const eng::Color& a = standingColor;
    const eng::Color& b = unpaidColor;
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

}  // namespace game
