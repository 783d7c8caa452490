/*
 * Loads a text and an image from JSON, changes both through their setters and reads the result
 * back from the scene's state dump. A second scene checks that a font size of zero is refused at
 * load.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace eng {
namespace {

TEST(UiTextTest, TextAndImageLoadSetAndDump) {
    RegisterUiComponents();
    Scene scene;
    LoadSceneJson(scene, Json::parse(R"({"objects": [{"name": "Money", "components": [
        {"type": "RectElement"},
        {"type": "UiImage", "sprite": "pictures/coin.png", "raycastTarget": false},
        {"type": "UiText", "text": "0", "fontSize": 48, "alignment": "Right", "color": [1, 0.8, 0]}]}]})"),
                  "hud.json");
    UiText* text = scene.FindFirst<UiText>();
    UiImage* image = scene.FindFirst<UiImage>();
    // Stops here if loading gave no component, before the pointers are used.
    ASSERT_NE(text, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(text->Text(), "0");
    EXPECT_EQ(text->alignment, TextAlignment::Right);
    text->SetText("1,250");
    image->SetSprite("pictures/gem.png");
    Json comps = DumpSceneState(scene)["objects"][0]["components"];
    EXPECT_EQ(comps["UiText"]["text"], "1,250");
    EXPECT_EQ(comps["UiText"]["fontSize"], 48.0);
    // Colour channels are floats, so 0.8 comes back widened to double as 0.800000011920929. The
    // fourth value, left out of the JSON, is dumped as 1.
    EXPECT_EQ(comps["UiText"]["color"], Json::parse("[1, 0.800000011920929, 0, 1]"));
    EXPECT_EQ(comps["UiImage"]["sprite"], "pictures/gem.png");
    EXPECT_EQ(comps["UiImage"]["raycastTarget"], false);

    Scene bad;
    EXPECT_THROW(LoadSceneJson(bad, Json::parse(R"({"objects": [{"components": [
        {"type": "UiText", "fontSize": 0}]}]})"), "hud.json"), std::exception);
}

}  // namespace
}  // namespace eng
