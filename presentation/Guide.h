#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "economy/BuyPoint.h"
#include "engine/scene/Reflect.h"

namespace eng {
class MeshRenderer;
class UiText;
}

namespace game {

class BuyPoint;
class FoodBin;
class PlayerManager;
class Table;
class CameraFollow;
class WaiterSpawner;

/// Leads a new player: a bouncing arrow over the next thing to walk to and a one-line goal on
/// the HUD, through pick up, serve, collect and pay into `firstPad`. Carrying dishes, it points
/// at a seated customer who ordered one of them; when nobody seated ordered any, at the nearest
/// bin (a scene without bins: no arrow). Once that pad is paid (saved under GuideDoneKey) the
/// goal line never shows again and the arrow only points at the cheapest pad the money covers,
/// else at a bin for a stack nobody wants, else at an open hiring spot that is not full and
/// whose waiter the money covers. With `upgradesMarker` set and an upgrade the cheapest thing
/// the money covers, the marker shows (beside the HUD's upgrades button) instead of the arrow.
/// Also announces what a paid pad opened ("New table!", "New room!") and every hire, and pans
/// the camera to a new room. Everything is scene data; a scene without a Guide has none of it.
class Guide : public eng::Component {
public:
    static constexpr const char* GuideDoneKey = "guideDone";

    eng::Ref<eng::GameObject> arrow;       // moved over the target; hidden when there is none
    eng::Ref<eng::GameObject> goalWindow;  // the HUD line's panel, hidden after the first pad
    eng::Ref<eng::UiText> goalText;
    eng::Ref<eng::GameObject> counter;     // where the first dishes are picked up
    eng::Ref<BuyPoint> firstPad;
    eng::Ref<CameraFollow> cameraFollow;   // optional: pans to a new room
    eng::Ref<eng::GameObject> upgradesMarker;  // optional HUD marker at the upgrades button
    float arrowHeight = 2.6f;              // units above the target
    float bounceHeight = 0.5f;             // units
    float bouncesPerSecond = 1.4f;         // > 0
    float spinDegreesPerSecond = 90;
    float hideWithin = 1.2f;               // units: no arrow over what the player stands on
    /// Optional: while the arrow covers the player's body on screen, its meshes are drawn at
    /// this share of their alpha, so the player always shows through. 1: never faded.
    float arrowFadedAlpha = 1;
    float roomPanSeconds = 1.6f;
    std::string pickUpText = "Pick up food at the counter";
    std::string serveText = "Serve the customer";
    std::string binText = "Drop them in the bin";
    std::string collectText = "Collect the money";
    std::string payText = "Pay here to unlock a table";
    std::string newTableText = "New table!";
    std::string newRoomText = "New room!";
    std::string waiterHiredText = "Waiter hired!";

    static void Reflect(eng::Reflector<Guide>& r);
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    bool TutorialDone() const { return done; }
    /// True while the arrow is drawn faded over the player.
    bool ArrowFaded() const { return arrowFaded; }
    /// The step shown now ("" after the first pad): for tests and the state dump.
    const std::string& Goal() const { return goal; }

private:
    struct SeenPad {
        eng::Ref<BuyPoint> pad;
        BuyPointKind kind;
        eng::Vec3 unlockedAt;
    };
    struct SeenSpot {
        eng::Ref<WaiterSpawner> spot;
        int hired;
    };

    bool TutorialTarget(eng::Vec3& at);
    bool LaterTarget(eng::Vec3& at);
    bool UpgradeIsCheapest();
    void ShowUpgradesMarker(bool shown);
    bool StackTarget(const PlayerManager& player, eng::Vec3& at, bool& toBin);
    void PlaceArrow(bool shown, eng::Vec3 at);
    bool ArrowCoversPlayer() const;
    void FadeArrow(bool faded);
    void WatchPads();
    void WatchHires();
    void Announce(const std::string& text) const;
    void FinishTutorial();

    bool done = false;
    std::string goal;
    float clock = 0;
    std::vector<SeenPad> pads;
    std::vector<SeenSpot> spots;
    struct ArrowPart {
        eng::Ref<eng::MeshRenderer> renderer;
        std::optional<eng::Color> color;  // its own colour override, put back when unfaded
    };
    std::vector<ArrowPart> arrowParts;
    bool arrowFaded = false;
    // Kept from frame to frame so the per-frame look-ups allocate nothing.
    mutable std::vector<BuyPoint*> padScratch;
    mutable std::vector<WaiterSpawner*> spotScratch;
    std::vector<Table*> tableScratch;
    std::vector<FoodBin*> binScratch;
};

}  // namespace game
