# The game's components: one class per file in the five subsystem folders.
add_library(game STATIC
  dining/CashBatch.cpp
  dining/Customer.cpp
  dining/CustomerSpawner.cpp
  dining/Door.cpp
  dining/Food.cpp
  dining/FoodBin.cpp
  dining/FoodSpawner.cpp
  dining/Table.cpp
  economy/AwayEarnings.cpp
  economy/BuyPoint.cpp
  economy/GameManager.cpp
  economy/NavMeshBakeEditor.cpp
  economy/Upgrade.cpp
  economy/Upgrades.cpp
  economy/WaiterSpawner.cpp
  game/GameComponents.cpp
  game/ReloadCarry.cpp
  game/SceneRules.cpp
  player/CameraFollow.cpp
  player/CameraScript.cpp
  player/Joystick.cpp
  player/PlayerController.cpp
  player/PlayerManager.cpp
  presentation/AudioManager.cpp
  presentation/CanvasUiManager.cpp
  presentation/GamePictures.cpp
  presentation/GameSounds.cpp
  presentation/GrowIn.cpp
  presentation/Guide.cpp
  presentation/MoneyFly.cpp
  presentation/NoticePopUp.cpp
  presentation/PadProgress.cpp
  presentation/RisingText.cpp
  presentation/ShopManager.cpp
  presentation/ShopPreviewFrame.cpp
  presentation/SaveStatus.cpp
  presentation/StackLabel.cpp
  presentation/TextureManager.cpp
  presentation/UpgradeRow.cpp
  staff/Cashier.cpp
  staff/GameEvents.cpp
  staff/Waiter.cpp
)
target_include_directories(game PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(game PUBLIC engine_core engine_scene engine_store engine_physics engine_nav engine_tween
  engine_input engine_audio engine_haptics engine_render engine_ui)
restaurant_warnings(game)
