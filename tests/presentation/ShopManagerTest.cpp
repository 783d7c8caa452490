/*
 * Checks that a chosen skin reaches the player, the preview and the ticks, and that it lasts in
 * the save store. Each test builds a world from the fixture scene, chooses skins through the shop
 * manager, then reads back material names, tick states and the stored number. Tests that need a
 * restart or a prepared save share one save file between worlds.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "presentation/ShopManager.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TestWorld.h"

namespace {

using game::ShopManager;
using testing_support::Fixture;
using testing_support::SaveFile;
using testing_support::TestWorld;
namespace keys = game::keys;

const std::string kScene = Fixture("fixtures/presentation.json");
const char* const kSceneLook = "SceneLook";

struct Shop {
    explicit Shop(const std::string& save = ":memory:") : w(kScene, save) { w.Step(); }
    ShopManager& Manager() { return *w.scene().FindFirst<ShopManager>(); }
    std::string Look(const char* id) { return w.ById(id)->GetComponent<eng::SkinnedMeshRenderer>()->material.name; }
    /// Which ticks are shown, as a string of 0 and 1 per skin.
    std::string Ticks() {
        // Character i stands for skin i, so with only skin 1 ticked this gives "010".
        std::string out;
        for (int i = 0; i < 3; ++i) out += w.ById("tick" + std::to_string(i))->ActiveSelf() ? '1' : '0';
        return out;
    }
    TestWorld w;
};

TEST(Skins, ChoosingASkinDressesBothCharactersTicksItAndSavesIt) {
    Shop s;
    EXPECT_EQ(s.Look("player-body"), kSceneLook);
    EXPECT_EQ(s.Ticks(), "000");
    struct Step {
        int skin;
        const char* material;
        // The row for skin 1 comes twice because choosing the current skin again must leave it on,
        // not toggle it off.
        const char* ticks;
    } steps[] = {{1, "SkinRed", "010"}, {1, "SkinRed", "010"}, {2, "SkinGreen", "001"}, {0, "PlayerSkin", "100"}};
    for (auto& step : steps) {
        s.Manager().Buy(step.skin);
        EXPECT_EQ(s.Look("player-body"), step.material);
        EXPECT_EQ(s.Look("preview-body"), step.material);
        EXPECT_EQ(s.Ticks(), step.ticks);
        // The fallback is -1 because 0 is a real skin and would hide a missing key.
        EXPECT_EQ(s.w.engine->Store().GetInt(keys::SelectedSkinKey, -1), step.skin);
    }
}

TEST(Skins, TheChoiceIsBackAfterARestartAndGoneAfterAWipe) {
    SaveFile save("skin");
    {
        // This world ends with the block, before the next one opens the same save file.
        Shop s(save.Path());
        s.Manager().Buy(0);
    }
    Shop s(save.Path());
    EXPECT_EQ(s.Look("player-body"), "PlayerSkin") << "skin 0 is a choice too";
    EXPECT_EQ(s.Look("preview-body"), "PlayerSkin");
    EXPECT_EQ(s.Ticks(), "100");

    s.w.Key('p');
    s.w.Step();
    s.w.Key('r');
    s.w.Step(2);
    EXPECT_EQ(s.Look("player-body"), kSceneLook);
    EXPECT_EQ(s.Look("preview-body"), kSceneLook);
    EXPECT_EQ(s.Ticks(), "000");
}

TEST(Skins, AStoredSkinThatIsNoLongerInTheListIsIgnored) {
    // With skins 0 to 2, 3 is the first index past the end and -1 lies just below the start.
    for (int stored : {3, 99, -1}) {
        SCOPED_TRACE(stored);
        SaveFile save("skin-gone");
        save.Seed([&](eng::KeyValueStore& kv) { kv.SetInt(keys::SelectedSkinKey, stored); });
        Shop s(save.Path());
        EXPECT_EQ(s.Look("player-body"), kSceneLook);
        EXPECT_EQ(s.Look("preview-body"), kSceneLook);
        EXPECT_EQ(s.Ticks(), "000");
        // The fallback 0 differs from all three stored values, so an erased key would fail here.
        EXPECT_EQ(s.w.engine->Store().GetInt(keys::SelectedSkinKey, 0), stored) << "the stored number is left alone";
        s.Manager().Buy(2);
        EXPECT_EQ(s.Look("player-body"), "SkinGreen") << "choosing a skin still works";
    }
}

}  // namespace
