/*
 * Ties the game's component classes to the names used in scene files and hooks the game's own
 * scene checks into the loader. Classes go into eng::Registry::Instance(), the same registry
 * RegisterUiComponents fills, and ValidateGameScene goes in through eng::AddSceneValidator. The
 * HUD classes come from eng::RegisterUiComponents, which this function does not call.
 */
#include "game/GameComponents.h"

#include "dining/CashBatch.h"
#include "dining/Customer.h"
#include "dining/CustomerSpawner.h"
#include "dining/FoodBin.h"
#include "dining/Door.h"
#include "dining/Food.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "economy/AwayEarnings.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/NavMeshBakeEditor.h"
#include "economy/Upgrades.h"
#include "economy/WaiterSpawner.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneLoader.h"
#include "game/SceneRules.h"
#include "player/CameraFollow.h"
#include "player/CameraScript.h"
#include "player/Joystick.h"
#include "player/PlayerController.h"
#include "player/PlayerManager.h"
#include "presentation/AudioManager.h"
#include "presentation/CanvasUiManager.h"
#include "presentation/GrowIn.h"
#include "presentation/Guide.h"
#include "presentation/MoneyFly.h"
#include "presentation/NoticePopUp.h"
#include "presentation/PadProgress.h"
#include "presentation/RisingText.h"
#include "presentation/SaveStatus.h"
#include "presentation/ShopManager.h"
#include "presentation/ShopPreviewFrame.h"
#include "presentation/StackLabel.h"
#include "presentation/TextureManager.h"
#include "presentation/UpgradeRow.h"
#include "staff/Cashier.h"
#include "staff/GameEvents.h"
#include "staff/Waiter.h"

namespace game {

void RegisterGameComponents() {
    // Local to this function and kept for the life of the process, so a second call returns before
    // it can register a class or add the validator again.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = eng::Registry::Instance();
    // Each string is the name a scene file uses for the class. If a C++ class is renamed, its
    // string has to stay, or scene files written with the old name no longer match it; a new
    // component class needs its own line here.
    r.Register<Table>("Table");
    r.Register<Customer>("Customer");
    r.Register<CustomerSpawner>("CustomerSpawner");
    r.Register<Food>("Food");
    r.Register<FoodSpawner>("FoodSpawner");
    r.Register<FoodBin>("FoodBin");
    r.Register<CashBatch>("CashBatch");
    r.Register<Door>("Door");
    r.Register<Joystick>("Joystick");
    r.Register<PlayerController>("PlayerController");
    r.Register<PlayerManager>("PlayerManager");
    r.Register<CameraFollow>("CameraFollow");
    r.Register<CameraScript>("CameraScript");
    r.Register<GameManager>("GameManager");
    r.Register<BuyPoint>("BuyPoint");
    r.Register<NavMeshBakeEditor>("NavMeshBakeEditor");
    r.Register<WaiterSpawner>("WaiterSpawner");
    r.Register<Upgrades>("Upgrades");
    r.Register<AwayEarnings>("AwayEarnings");
    r.Register<GameEvents>("GameEvents");
    r.Register<Waiter>("Waiter");
    r.Register<Cashier>("Cashier");
    r.Register<CanvasUiManager>("CanvasUiManager");
    r.Register<NoticePopUp>("NoticePopUp");
    r.Register<Guide>("Guide");
    r.Register<SaveStatus>("SaveStatus");
    r.Register<StackLabel>("StackLabel");
    r.Register<ShopPreviewFrame>("ShopPreviewFrame");
    r.Register<GrowIn>("GrowIn");
    r.Register<MoneyFly>("MoneyFly");
    r.Register<PadProgress>("PadProgress");
    r.Register<RisingText>("RisingText");
    r.Register<UpgradeRow>("UpgradeRow");
    r.Register<AudioManager>("AudioManager");
    r.Register<ShopManager>("ShopManager");
    r.Register<TextureManager>("TextureManager");
    // Covers the rules that span several components, such as a menu dish needing a counter that
    // makes it.
    eng::AddSceneValidator(ValidateGameScene);
}

}  // namespace game
