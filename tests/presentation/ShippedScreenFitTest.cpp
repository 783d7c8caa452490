#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/Upgrades.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "player/CameraFollow.h"
#include "presentation/ShopManager.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::Source;
using testing_support::TestWorld;

// Phones held upright (tall and taller), the designed screen, a phone on its side, and the
// narrow browser window a phone's page gets.
struct Screen {
    int width, height;
};
const Screen kScreens[] = {{1170, 2532}, {1080, 2400}, {720, 1280}, {2532, 1170}, {390, 844}};

std::string Name(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

struct Shipped {
    explicit Shipped(const Screen& s) : w(Source("scenes/default.json")) {
        w.engine->GetInput().SetScreenSize(s.width, s.height);
        w.Step();
    }
    TestWorld w;
};

// The first room's pads, the one shown at the start and the ones that appear later where they
// stand: their whole ring lies on screen and below the HUD's top band.
TEST(ShippedScreenFit, EveryPadOfTheFirstRoomIsOnScreenAtTheStart) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(Name(s));
        Shipped shipped(s);
        TestWorld& w = shipped.w;
        const eng::Camera* cam = eng::Camera::Main(w.scene());
        ASSERT_NE(cam, nullptr);
        const auto* follow = cam->GetComponent<game::CameraFollow>();
        const float band = follow->screenInsetTop * w.scene().System<eng::UiSystem>().Scale();
        for (const char* id : {"bp-table4", "bp-table5", "bp-waiter1", "bp-area2"}) {
            SCOPED_TRACE(id);
            eng::GameObject* pad = w.ById(id);
            ASSERT_NE(pad, nullptr);
            const eng::Vec3 c = pad->transform.Position();
            const float r = 1.25f;  // the ring's radius
            for (eng::Vec3 edge : {eng::Vec3{-r, 0, 0}, eng::Vec3{r, 0, 0}, eng::Vec3{0, 0, -r}, eng::Vec3{0, 0, r}}) {
                eng::Vec3 p = cam->WorldToScreenPoint(c + edge, s.width, s.height);
                EXPECT_GT(p.z, 0);
                EXPECT_GE(p.x, 0) << "off the left edge";
                EXPECT_LE(p.x, s.width) << "off the right edge";
                EXPECT_GE(p.y, 0) << "off the bottom";
                EXPECT_LE(p.y, s.height - band) << "under the HUD's top band";
            }
        }
    }
}

// A see-through plain image that dims the game behind a panel may run past the edges.
bool Veil(const eng::GameObject& o) {
    const auto* image = o.GetComponent<eng::UiImage>();
    return image && image->Sprite().empty() && image->color.a < 1 && !o.GetComponent<eng::UiText>() &&
           !o.GetComponent<eng::UiButton>();
}

// Along each axis an element lies inside the screen.
void ExpectInside(const eng::RectElement& e, const Screen& s) {
    const eng::Vec2 c = e.ScreenPosition(), half = e.ScaledSize() * 0.5f;
    auto inside = [](float lo, float hi, float extent) {
        const float slack = 0.5f;
        return lo >= -slack && hi <= extent + slack;
    };
    EXPECT_TRUE(inside(c.x - half.x, c.x + half.x, static_cast<float>(s.width)))
        << e.gameObject().name << " runs off the screen's side: x " << c.x - half.x << " to " << c.x + half.x;
    EXPECT_TRUE(inside(c.y - half.y, c.y + half.y, static_cast<float>(s.height)))
        << e.gameObject().name << " runs off the screen's top or bottom: y " << c.y - half.y << " to " << c.y + half.y;
}

bool Drawn(const eng::GameObject& o) {
    if (const auto* image = o.GetComponent<eng::UiImage>(); image && image->enabled && image->color.a > 0) return true;
    if (const auto* text = o.GetComponent<eng::UiText>(); text && text->enabled && !text->text.empty()) return true;
    const auto* button = o.GetComponent<eng::UiButton>();
    return button && button->enabled && !button->sprite.empty();
}

// With the shop open, with the upgrades panel open, and again with every panel of the HUD
// shown at once.
TEST(ShippedScreenFit, EveryShownHudElementIsInsideTheScreen) {
    enum class Shown { Shop, Upgrades, Everything };
    for (const Screen& s : kScreens) {
        for (Shown shown : {Shown::Shop, Shown::Upgrades, Shown::Everything}) {
            SCOPED_TRACE(Name(s) + (shown == Shown::Everything ? ", every panel shown"
                                    : shown == Shown::Upgrades ? ", upgrades open"
                                                               : ", shop open"));
            Shipped shipped(s);
            TestWorld& w = shipped.w;
            if (shown != Shown::Upgrades) w.scene().FindFirst<game::ShopManager>()->OpenShop();
            if (shown != Shown::Shop) {
                auto* upgrades = w.scene().FindFirst<game::Upgrades>();
                ASSERT_NE(upgrades, nullptr);
                upgrades->OpenPanel();
            }
            if (shown == Shown::Everything)
                for (const char* id : {"room1hire-menu", "room2hire-menu", "notice-panel", "goal-window", "hint", "upgrades-marker"})
                    if (eng::GameObject* panel = w.ById(id)) panel->SetActive(true);
            w.Step();
            int checked = 0;
            for (eng::RectElement* e : w.scene().FindAll<eng::RectElement>()) {
                if (!e->gameObject().ActiveInHierarchy() || !Drawn(e->gameObject()) || Veil(e->gameObject())) continue;
                // The joystick shows only under a finger, wherever it is.
                if (e->gameObject().name.rfind("Joystick", 0) == 0) continue;
                ExpectInside(*e, s);
                ++checked;
            }
            EXPECT_GT(checked, 10) << "the shop and the HUD's buttons were looked at";
        }
    }
}

}  // namespace
