// In the shipped game, on the phone screens it ships for, nothing drawn over the play area hides
// what a player needs to see: the goal line and the banners stay off the room's top (its sign,
// counter and pads) and off the guide's arrow, the arrow fades while it covers the player, and
// "MAX" over a full stack stays off the sign's text. Rectangles are worked out on screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenRect.h"
#include "engine/render/WorldText.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiSystem.h"
#include "names/SaveKeys.h"
#include "player/PlayerManager.h"
#include "presentation/Guide.h"
#include "presentation/NoticePopUp.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TestWorld.h"

namespace eng {
// Found by the failure messages through the type's own namespace.
std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
    return out << "x " << r.min.x << " to " << r.max.x << ", y " << r.min.y << " to " << r.max.y;
}
}  // namespace eng

namespace {

using eng::ScreenRect;
using testing_support::SaveFile;
using testing_support::Source;
using testing_support::TestWorld;

struct Screen {
    int width, height;
};
// Phones held upright (tall and taller), the designed screen, a phone on its side.
const Screen kScreens[] = {{1170, 2532}, {1080, 2400}, {720, 1280}, {2532, 1170}};

std::string Name(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

struct Shipped {
    Shipped(const Screen& s, const std::string& save = ":memory:") : w(Source("scenes/default.json"), save), screen(s) {
        w.engine->GetInput().SetScreenSize(s.width, s.height);
        w.Step();
    }

    const eng::Camera& Cam() { return *eng::Camera::Main(w.scene()); }

    /// What an object and its active descendants draw.
    ScreenRect World(const eng::GameObject& o) {
        eng::BoundingBox box;
        EXPECT_TRUE(eng::DrawnBounds(o, box)) << o.name << " draws nothing";
        ScreenRect r;
        EXPECT_TRUE(eng::ProjectBox(Cam(), box, screen.width, screen.height, r)) << o.name << " is behind the camera";
        return r;
    }
    /// By path, or by scene id and then the names of descendants ("bp-area2/Ring").
    const eng::GameObject* Find(const std::string& name) {
        const eng::GameObject* o = w.Object(name);
        if (o) return o;
        const size_t slash = name.find('/');
        o = w.ById(name.substr(0, slash));
        for (size_t at = slash; o && at != std::string::npos;) {
            const size_t next = name.find('/', at + 1);
            const std::string part = name.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            const eng::GameObject* found = nullptr;
            for (const eng::GameObject* c : o->Children())
                if (c->name == part) found = c;
            o = found;
            at = next;
        }
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    ScreenRect World(const std::string& name) {
        const eng::GameObject* o = Find(name);
        return o ? World(*o) : ScreenRect{};
    }
    /// A line of world text: about 0.6 of its line height a character wide, one line high.
    ScreenRect Text(const eng::WorldText& t) {
        const eng::Transform& at = t.transform();
        const eng::Vec3 s = at.LossyScale();
        const float halfW = 0.3f * t.fontSize * static_cast<float>(t.text.size()) * s.x, halfH = 0.5f * t.fontSize * s.y;
        eng::BoundingBox box{at.Position(), {}};
        for (float x : {-halfW, halfW})
            for (float y : {-halfH, halfH}) box = box.Encapsulated(at.Position() + at.Rotation() * eng::Vec3{x, y, 0});
        ScreenRect r;
        EXPECT_TRUE(eng::ProjectBox(Cam(), box, screen.width, screen.height, r));
        return r;
    }
    /// A HUD element's rectangle.
    ScreenRect Hud(const std::string& id) {
        const auto* e = w.ById(id)->GetComponent<eng::RectElement>();
        const eng::Vec2 c = e->ScreenPosition(), half = e->ScaledSize() * 0.5f;
        return {c - half, c + half};
    }

    TestWorld w;
    Screen screen;
};

// The top of the first room as a new player sees it: the sign over the counter, the counter with
// its dishes, the pads by the back wall.
const char* const kRoomTop[] = {"room1-sign", "room1-counter", "bp-waiter1/Ring", "bp-waiter1/Icon",
                                "bp-area2/Ring", "bp-area2/Icon"};

TEST(ShippedOcclusion, AtTheStartTheGoalLineAndABannerLeaveTheArrowAndTheRoomsTopInSight) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(Name(s));
        Shipped shipped(s);
        TestWorld& w = shipped.w;
        w.StepSeconds(0.5);
        game::NoticePopUp::Instance->ShowMessage("New table!");
        w.StepSeconds(0.3);  // the banner at its full size
        const eng::GameObject* arrow = w.ById("guide-arrow");
        ASSERT_TRUE(arrow && arrow->ActiveInHierarchy()) << "the arrow shows the way to the counter";
        ASSERT_TRUE(w.ById("goal-window")->ActiveInHierarchy());
        const ScreenRect goal = shipped.Hud("goal-window"), banner = shipped.Hud("notice-panel");
        EXPECT_FALSE(goal.Overlaps(banner)) << "goal line " << goal << ", banner " << banner;
        EXPECT_FALSE(goal.Overlaps(shipped.World(*arrow))) << "the goal line covers the arrow";
        EXPECT_FALSE(banner.Overlaps(shipped.World(*arrow))) << "the banner covers the arrow";
        for (const char* path : kRoomTop) {
            SCOPED_TRACE(path);
            const ScreenRect part = shipped.World(path);
            EXPECT_FALSE(goal.Overlaps(part)) << "goal line " << goal << " over " << part;
            EXPECT_FALSE(banner.Overlaps(part)) << "banner " << banner << " over " << part;
        }
    }
}

// Wherever the player stands in front of the arrow's target or behind it, the arrow fades while
// it covers the player's body on screen and shows in full once it is clear of it.
TEST(ShippedOcclusion, TheArrowFadesWhileItCoversThePlayer) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(Name(s));
        SaveFile save("arrow-fade");
        save.Seed([](eng::KeyValueStore& store) {
            store.SetString(game::Guide::GuideDoneKey, "");
            store.SetInt(game::keys::MoneyKey, 20);  // the 16 pad, and nothing dearer
        });
        Shipped shipped(s, save.Path());
        TestWorld& w = shipped.w;
        eng::GameObject& player = *w.ById("player");
        const eng::GameObject& arrow = *w.ById("guide-arrow");
        const eng::Vec3 pad = w.ById("bp-table4")->transform.Position();
        int covered = 0, clear = 0;
        for (float behind : {-3.0f, -2.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f}) {
            SCOPED_TRACE(behind);
            player.transform.SetPosition(pad + eng::Vec3{0, 0, behind});
            w.StepSeconds(1);  // the camera settles
            ASSERT_TRUE(arrow.ActiveInHierarchy()) << "the arrow points at the pad the money covers";
            const ScreenRect a = shipped.World(arrow), body = shipped.World(*player.Children()[0]);
            const bool faded = arrow.GetComponentInChildren<eng::MeshRenderer>()->EffectiveColor().a < 0.99f;
            ScreenRect near = body;
            near.min = near.min - eng::Vec2{20, 20};
            near.max = near.max + eng::Vec2{20, 20};
            if (a.Overlaps(body)) {
                ++covered;
                EXPECT_TRUE(faded) << "arrow " << a << " over the player " << body;
            } else if (!a.Overlaps(near)) {
                ++clear;
                EXPECT_FALSE(faded) << "arrow " << a << " clear of the player " << body;
            }
        }
        EXPECT_GT(covered, 0) << "the arrow was seen over the player";
        EXPECT_GT(clear, 0) << "and clear of it";
    }
}

// At the counter's middle, right under the sign, with a full stack: "MAX" is off the sign's text.
TEST(ShippedOcclusion, MaxOverAFullStackStaysOffTheSignsText) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(Name(s));
        Shipped shipped(s);
        TestWorld& w = shipped.w;
        auto* manager = w.scene().FindFirst<game::PlayerManager>();
        eng::GameObject& player = *w.ById("player");
        for (const char* take : {"room1-counter/take0", "room1-counter/take1"})
            for (int i = 0; i < 3 && !manager->StackFull(); ++i) {
                player.transform.SetPosition(w.ById(take)->transform.Position());
                w.StepSeconds(1.5);  // takes the dish there; the counter lays the next
                player.transform.SetPosition(w.ById(take)->transform.Position() + eng::Vec3{0, 0, -2});
                w.Step(2);
            }
        ASSERT_TRUE(manager->StackFull());
        const eng::Vec3 counter = w.ById("room1-counter")->transform.Position();
        player.transform.SetPosition({counter.x, 0, counter.z - 1.1f});
        w.StepSeconds(1);
        const eng::GameObject& label = *w.ById("stack-max");
        ASSERT_TRUE(label.ActiveInHierarchy());
        const ScreenRect max = shipped.Text(*label.GetComponent<eng::WorldText>());
        const ScreenRect sign = shipped.Text(*shipped.Find("room1-sign/Text")->GetComponent<eng::WorldText>());
        EXPECT_FALSE(max.Overlaps(sign)) << "MAX " << max << " on the sign's text " << sign;
    }
}

}  // namespace

// A pad's price reads whole: its text stays within the pad's ring on screen, so no wall or screen
// edge takes a digit from it ("$600" once read "$60" by the back wall).
TEST(ShippedOcclusion, APadsPriceStaysInsideItsRing) {
    const char* const pads[] = {"bp-waiter1", "bp-area2", "bp-table4", "bp-table5", "bp-table9", "bp-waiter2"};
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(Name(s));
        Shipped shipped(s);
        shipped.w.StepSeconds(0.5);
        int shown = 0;
        for (const char* id : pads) {
            const eng::GameObject* pad = shipped.w.ById(id);
            if (!pad || !pad->ActiveInHierarchy()) continue;
            SCOPED_TRACE(id);
            const auto* price = shipped.Find(std::string(id) + "/Price")->GetComponent<eng::WorldText>();
            ASSERT_TRUE(price && !price->text.empty());
            const ScreenRect text = shipped.Text(*price), ring = shipped.World(std::string(id) + "/Ring");
            EXPECT_GE(text.min.x, ring.min.x) << "\"" << price->text << "\" " << text << ", ring " << ring;
            EXPECT_LE(text.max.x, ring.max.x) << "\"" << price->text << "\" " << text << ", ring " << ring;
            ++shown;
        }
        EXPECT_GE(shown, 3) << "the first room's pads at the start";
    }
}
