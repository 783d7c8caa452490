/*
 * Applies a skin by its index, which picks both the material and the tick image and is also the
 * number stored. Start restores the stored choice, while Buy switches to a new one and stores it.
 * Both check the index against the material list before calling Apply. Opening and closing the
 * shop only toggles two objects and leaves the selection alone.
 */
#include "presentation/ShopManager.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"

namespace game {

void ShopManager::Reflect(eng::Reflector<ShopManager>& r) {
    r.Field("playerMaterials", &ShopManager::playerMaterials)
        .Field("tickImages", &ShopManager::tickImages)
        .Ref("player", &ShopManager::player)
        .Ref("shopPlayer", &ShopManager::shopPlayer)
        .Ref("shopScreen", &ShopManager::shopScreen)
        .Ref("shopPreview", &ShopManager::shopPreview)
        .Method("Buy", &ShopManager::Buy)
        .Method("OpenShop", &ShopManager::OpenShop)
        .Method("CloseShop", &ShopManager::CloseShop);
}

// Does no range check: callers must pass a skin below playerMaterials.size(). Either renderer may
// be unset.
void ShopManager::Apply(size_t skin) {
    if (auto* p = player.Get()) p->SetMaterial(playerMaterials[skin]);
    if (auto* p = shopPlayer.Get()) p->SetMaterial(playerMaterials[skin]);
}

void ShopManager::Start() {
    auto& store = scene().Service<eng::KeyValueStore>();
    // With nothing stored yet, the materials and ticks stay as the scene set them.
    if (!store.HasKey(keys::SelectedSkinKey)) return;
    int i = store.GetInt(keys::SelectedSkinKey, 0);
    // A number from a scene that had more skins: keep the scene's look rather than index past.
    if (i < 0 || static_cast<size_t>(i) >= playerMaterials.size()) {
        eng::Log::Debug("stored skin ", i, " is not in the list; keeping the scene's look");
        return;
    }
    Apply(static_cast<size_t>(i));
    // The tick list may be shorter than the material list; such a skin is applied without a tick.
    if (static_cast<size_t>(i) < tickImages.size())
        if (auto* tick = tickImages[static_cast<size_t>(i)].Get()) tick->SetActive(true);
}

void ShopManager::Buy(int btnId) {
    // With three materials, ids 0 to 2 pass; 3 or -1 changes nothing and stores nothing.
    if (btnId < 0 || static_cast<size_t>(btnId) >= playerMaterials.size()) return;
    // Every tick is cleared first, since the previous choice is not remembered here, and at most
    // one ends up shown.
    for (auto& t : tickImages)
        if (auto* tick = t.Get()) tick->SetActive(false);
    Apply(static_cast<size_t>(btnId));
    if (static_cast<size_t>(btnId) < tickImages.size())
        if (auto* tick = tickImages[static_cast<size_t>(btnId)].Get()) tick->SetActive(true);
    scene().Service<eng::KeyValueStore>().SetInt(keys::SelectedSkinKey, btnId);
}

void ShopManager::OpenShop() {
    if (auto* s = shopScreen.Get()) s->SetActive(true);
    if (auto* p = shopPreview.Get()) p->SetActive(true);
}

void ShopManager::CloseShop() {
    if (auto* s = shopScreen.Get()) s->SetActive(false);
    if (auto* p = shopPreview.Get()) p->SetActive(false);
}

}  // namespace game
