#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "GlTestWindow.h"
#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiSystem.h"

namespace eng {
namespace {

// A character seen from the front: a camera at z = -5 looking along +z at one leg that hangs
// from its hip at y = 1. The leg swings about x when the walk motion is on.
const char* const kCharacter = R"({"objects": [
  {"name": "Camera", "position": [0, 0.5, -5], "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
  {"name": "Player", "components": [{"type": "Animator", "motions": {"PlayerWalk": "Walk"}}], "children": [
    {"name": "Hip", "position": [0, 1, 0], "components": [{"type": "BodyPart", "part": "LegLeft"}], "children": [
      {"name": "Leg", "position": [0, -0.6, 0], "scale": [0.4, 1.2, 0.4],
       "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "color": [1, 1, 1, 1]}]}]}]}]})";

class CharacterPoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = test::SharedWindow();
        if (!window_) GTEST_SKIP() << "no GL context: " << test::WindowProblem();
        RegisterRenderComponents();
        LoadSceneJson(scene_, nlohmann::json::parse(kCharacter), "character.json");
        scene_.System<UiSystem>().SetScreenSize(window_->DrawableWidth(), window_->DrawableHeight());
        renderer_.Init(RESTAURANT_SOURCE_DIR "/assets");
        animator_ = scene_.FindFirst<Animator>();
    }

    // The frames drawn over a second of game time, a tenth of a second apart.
    std::vector<std::vector<std::uint8_t>> Frames() {
        std::vector<std::vector<std::uint8_t>> out;
        for (int i = 0; i < 6; ++i) {
            renderer_.Draw(scene_, window_->DrawableWidth(), window_->DrawableHeight());
            out.push_back(window_->ReadPixels());
            for (int k = 0; k < 6; ++k) scene_.Step(1.0f / 60);
        }
        return out;
    }
    static int DistinctFrames(const std::vector<std::vector<std::uint8_t>>& frames) {
        int distinct = 1;
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i] != frames[0]) ++distinct;
        return distinct;
    }

    SdlWindow* window_ = nullptr;
    Scene scene_;
    GlRenderer renderer_;
    Animator* animator_ = nullptr;
};

// The player's walk flag is PlayerWalk: the leg must stride while it is set, whatever the flag
// is called, because the character's data says which flag drives the walk.
TEST_F(CharacterPoseTest, ThePlayersOwnWalkFlagMakesItsLegsStride) {
    ASSERT_NE(animator_, nullptr);
    auto still = Frames();
    EXPECT_EQ(DistinctFrames(still), 1) << "no flag set: the leg hangs still";

    animator_->SetBool("PlayerWalk", true);
    auto walking = Frames();
    EXPECT_GT(DistinctFrames(walking), 3) << "walking: the leg moves from frame to frame";
}

// A flag that the character's data does not name moves nothing, even one called "Walk".
TEST_F(CharacterPoseTest, AFlagNoMotionNamesMovesNothing) {
    ASSERT_NE(animator_, nullptr);
    auto rest = Frames();
    animator_->SetBool("Walk", true);
    auto named = Frames();
    EXPECT_EQ(DistinctFrames(named), 1);
    EXPECT_EQ(named[0], rest[0]);
}

}  // namespace
}  // namespace eng
