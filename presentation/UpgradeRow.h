#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

/// One line of the upgrades panel, made from the panel's row template for each upgrade: its
/// picture, name, level and the buy button with the next price. `Upgrades` fills it in.
class UpgradeRow : public eng::Component {
public:
    eng::Ref<eng::UiImage> icon;
    eng::Ref<eng::UiText> nameText;
    eng::Ref<eng::UiText> levelText;
    eng::Ref<eng::UiText> priceText;
    eng::Ref<eng::UiButton> buyButton;

    static void Reflect(eng::Reflector<UpgradeRow>& r);
};

}  // namespace game
