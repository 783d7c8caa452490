#pragma once
// Tags, animation flags, sound cues and fixed texts that scene files and code share. Chosen once;
// scenes rely on them.

namespace game::names {

// Tags
inline constexpr const char* CarrierTag = "Carrier";
inline constexpr const char* DoorTag = "Door";
inline constexpr const char* TableTag = "Table";
inline constexpr const char* ServeTriggerTag = "ServeTrigger";
inline constexpr const char* BuyPointTag = "BuyPoint";
inline constexpr const char* MoneyTag = "Money";
inline constexpr const char* CollectedMoneyTag = "CollectedMoney";
inline constexpr const char* WaiterSpotTag = "WaiterSpot";
inline constexpr const char* ExitTag = "Exit";

// Animation flags
inline constexpr const char* WalkFlag = "Walk";
inline constexpr const char* PlayerWalkFlag = "PlayerWalk";
inline constexpr const char* EatFlag = "Eat";
inline constexpr const char* DoneEatingFlag = "DoneEating";

// Sound cues. A buy point's spend cue has the same text as the buy-point tag.
inline constexpr const char* SpendSound = BuyPointTag;
inline constexpr const char* UnlockSound = "Unlock";
inline constexpr const char* PickupSound = "Pickup";
inline constexpr const char* ServeSound = "Serve";
inline constexpr const char* CashSound = "Cash";
inline constexpr const char* HireSound = "Hire";
// Dishes thrown into a bin (a bin's own cue unless its scene names another).
inline constexpr const char* BinSound = "Bin";

// The order of a table whose customer has left; no dish is named so.
inline constexpr const char* NoOrderName = "-";
inline constexpr const char* MoneyPrefix = "$ ";
inline constexpr const char* BuyPointNamePrefix = "BuyPoint";
inline constexpr const char* TiledMeshName = "TiledCube";

}  // namespace game::names
