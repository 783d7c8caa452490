#include "presentation/PadProgress.h"

#include <algorithm>

#include "economy/BuyPoint.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void PadProgress::Reflect(eng::Reflector<PadProgress>& r) {
    r.Ref("pad", &PadProgress::pad)
        .Field("price", &PadProgress::price)
        .Field("segments", &PadProgress::segments)
        .Field("paidColor", &PadProgress::paidColor)
        .Field("unpaidColor", &PadProgress::unpaidColor)
        .Computed("filled", [](const PadProgress& p) { return p.filled; });
}

void PadProgress::Start() { Paint(); }

void PadProgress::LateUpdate() { Paint(); }

void PadProgress::Paint() {
    const BuyPoint* bp = pad.Get();
    if (!bp || price <= 0) return;
    long long paid = std::clamp(price - bp->purchaseAmount, 0, price);
    int n = static_cast<int>(segments.size());
    int now = static_cast<int>(paid * n / price);
    if (now == filled) return;
    filled = now;
    for (int i = 0; i < n; ++i)
        if (eng::MeshRenderer* r = segments[static_cast<std::size_t>(i)].Get()) r->color = i < filled ? paidColor : unpaidColor;
}

}  // namespace game
