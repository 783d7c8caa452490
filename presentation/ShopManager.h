#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class SkinnedMeshRenderer;
}

namespace game {

/// Skin selection: the chosen material goes on the player and the shop's preview, its button
/// gets the tick, and the choice is saved.
class ShopManager : public eng::Component {
public:
    std::vector<std::string> playerMaterials;          // one material per skin
    std::vector<eng::Ref<eng::GameObject>> tickImages;  // parallel to playerMaterials
    eng::Ref<eng::SkinnedMeshRenderer> player;
    eng::Ref<eng::SkinnedMeshRenderer> shopPlayer;
    eng::Ref<eng::GameObject> shopScreen;               // opened by the HUD's shop button
    eng::Ref<eng::GameObject> shopPreview;              // the preview character, shown with it

    static void Reflect(eng::Reflector<ShopManager>& r);
    void Start() override;
    void Buy(int btnId);
    void OpenShop();
    void CloseShop();

private:
    void Apply(size_t skin);
};

}  // namespace game
