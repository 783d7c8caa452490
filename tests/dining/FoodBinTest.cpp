#include <string>

#include <gtest/gtest.h>

#include "dining/Food.h"
#include "dining/FoodBin.h"
#include "dining/FoodSpawner.h"
#include "engine/audio/AudioDevice.h"
#include "player/PlayerManager.h"
#include "support/SceneJson.h"
#include "support/TestWorld.h"

namespace dining_test {
namespace {

using testing_support::Json;

// The counter fixture with a bin on the floor beside it.
Json CounterWithBin() {
    Json doc = testing_support::ReadJson(testing_support::Fixture("fixtures/counter.json"));
    doc["objects"].push_back(Json::parse(R"({"name": "Bin", "position": [5, 0, -4], "components": [
        {"type": "FoodBin", "mouth": {"ref": "mouth"}, "flySeconds": 0.3, "stagger": 0.05},
        {"type": "BoxCollider", "isTrigger": true, "size": [1.4, 1.2, 1.4], "center": [0, 0.6, 0]}],
        "children": [{"name": "Mouth", "id": "mouth", "position": [0, 1, 0.9]}]})"));
    for (Json& o : doc["objects"])
        if (Json* audio = testing_support::ComponentOf(o, "AudioManager")) (*audio)["audioClips"].push_back("Bin");
    return doc;
}

size_t Plays(testing_support::TestWorld& w, const char* clip) {
    size_t n = 0;
    for (auto& r : w.engine->Audio().Records()) n += r.clip == clip;
    return n;
}

// Walking onto the bin throws the whole stack in, a dish still jumping on too: the stack and
// its anchor are as at the start, the dishes are gone once they have flown in, and the counter
// has refilled every slot once.
TEST(FoodBin, WalkingOntoItThrowsTheWholeStackIn) {
    testing_support::SceneFile file("bin", CounterWithBin());
    testing_support::TestWorld w(file.Path());
    w.Step();
    auto* player = w.Get<game::PlayerManager>("Player");
    eng::GameObject* anchor = w.Object("Player")->Child(1);
    const float anchorStart = anchor->transform.Position().y;
    eng::Vec3 slot0 = w.Object("Counter/Spawn0")->transform.Position();
    w.Object("Player")->transform.SetPosition({slot0.x, 0, slot0.z});
    ASSERT_TRUE(w.StepUntil([&] { return player->collectedFood.size() >= 3; }, 2.0));
    ASSERT_TRUE(player->collectedFood.back()->IsJumping()) << "the third dish is still on its way";
    std::vector<eng::Ref<game::Food>> carried = player->collectedFood;

    w.Object("Player")->transform.SetPosition({5, 0, -4});
    w.Step(2);
    EXPECT_TRUE(player->collectedFood.empty());
    EXPECT_NEAR(anchor->transform.Position().y, anchorStart, 1e-4f);
    EXPECT_EQ(Plays(w, "Bin"), 1u);
    EXPECT_EQ(w.Get<game::FoodBin>("Bin")->ThrownCount(), 3);
    for (auto& dish : carried) {
        ASSERT_TRUE(dish.Get());
        EXPECT_TRUE(dish->IsDiscarded());
        EXPECT_EQ(dish->gameObject().Parent(), nullptr);
    }
    w.StepSeconds(0.3 + 2 * 0.05 + 0.1);
    for (auto& dish : carried) EXPECT_FALSE(dish.Get()) << "destroyed in the bin";
    int inSlot[2] = {0, 0};
    for (eng::GameObject* child : w.Object("Counter")->Children())
        if (auto* f = child->GetComponent<game::Food>()) ++inSlot[f->foodIndex];
    EXPECT_EQ(inSlot[0], 1);
    EXPECT_EQ(inSlot[1], 1);

    // Empty hands throw nothing and make no sound.
    w.Object("Player")->transform.SetPosition({0, 0, -4});
    w.Step(2);
    w.Object("Player")->transform.SetPosition({5, 0, -4});
    w.Step(2);
    EXPECT_EQ(Plays(w, "Bin"), 1u);
}

}  // namespace
}  // namespace dining_test
