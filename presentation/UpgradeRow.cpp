/*
 * Registers the row's five widget references under their field names, so that a scene or template
 * can fill them in; no other behaviour is defined here.
 */
#include "presentation/UpgradeRow.h"

#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace game {

void UpgradeRow::Reflect(eng::Reflector<UpgradeRow>& r) {
    r.Ref("icon", &UpgradeRow::icon)
        .Ref("nameText", &UpgradeRow::nameText)
        .Ref("levelText", &UpgradeRow::levelText)
        .Ref("priceText", &UpgradeRow::priceText)
        .Ref("buyButton", &UpgradeRow::buyButton);
}

}  // namespace game
