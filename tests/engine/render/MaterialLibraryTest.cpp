/*
 * Checks how materials and textures declared in a scene's settings reach the renderers that name
 * them. Each document is built from the same valid settings, loaded, and then read through the
 * renderers, the scene's MaterialLibrary and the state dump. Materials refer to shared texture
 * objects, so a change made through the library shows in the materials that use the texture. The
 * refusal test spoils one spot of a document at a time and looks for the path of that spot in the
 * error.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"

namespace eng {
namespace {

// What is left out here matters as much as what is set: wood.png names no filter, "@checker" no
// wrap mode, "Tiles" no colour, and the two skins give three colour numbers without alpha. Tests
// below rely on the defaults that fill these gaps.
Json Settings() {
    return Json::parse(R"({
        "textures": {"textures/wood.png": {"wrapMode": "Repeat"}, "@checker": {"filter": "Nearest"}},
        "materials": {
            "Wood": {"color": [0.6, 0.4, 0.2, 1], "texture": "textures/wood.png"},
            "DarkWood": {"color": "#402010", "texture": "textures/wood.png"},
            "Tiles": {"texture": "@checker"},
            "ChefSkin": {"color": [1, 1, 1]},
            "WaiterSkin": {"color": [0, 0, 1]}
        }})");
}

Json Doc(Json objects, Json templates = Json::object()) {
    return {{"settings", Settings()}, {"objects", std::move(objects)}, {"templates", std::move(templates)}};
}

class MaterialLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderComponents(); }
    // Loads and returns the error text, empty when it loaded.
    std::string LoadError(const Json& doc) {
        // Inside the fixture this method's name hides the exception type, which is why the catch
        // below has to write eng::LoadError.
        Scene s;
        try {
            LoadSceneJson(s, doc, "materials.json");
        } catch (const eng::LoadError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(MaterialLibraryTest, RenderersShareMaterialsAndTexturesFromTheSettings) {
    Scene scene;
    LoadSceneJson(scene, Doc(Json::parse(R"([
        {"name": "Table", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer", "material": "Wood"}]},
        {"name": "Shelf", "components": [{"type": "MeshFilter"},
                                         {"type": "MeshRenderer", "material": "DarkWood", "color": [1, 0, 0, 0.5]}]},
        {"name": "Floor", "components": [{"type": "MeshFilter", "mesh": "Quad"}, {"type": "MeshRenderer"}]}
    ])")), "materials.json");
    // The checks below index this list in document order: Table, Shelf, Floor.
    auto renderers = scene.FindAll<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 3u);
    const Material& wood = renderers[0]->SharedMaterial();
    const Material& dark = renderers[1]->SharedMaterial();
    EXPECT_EQ(wood.name, "Wood");
    EXPECT_EQ(wood.color, (Color{0.6f, 0.4f, 0.2f, 1}));
    // "#402010" is read as two hex digits per channel: 0x40 = 64 and 0x10 = 16, each divided by
    // 255.
    EXPECT_NEAR(dark.color.r, 64 / 255.0f, 1e-6f);
    EXPECT_NEAR(dark.color.b, 16 / 255.0f, 1e-6f);
    ASSERT_NE(wood.texture, nullptr);
    EXPECT_EQ(wood.texture, dark.texture);  // one texture object for both
    EXPECT_EQ(wood.texture->wrapMode, WrapMode::Repeat);
    // Only the wrap mode was declared for this texture, so this is the default filter.
    EXPECT_EQ(wood.texture->filter, FilterMode::Linear);

    // A wrap-mode change through one material holds for every user of the texture.
    MaterialLibrary& lib = scene.Data<MaterialLibrary>();
    lib.FindTexture("textures/wood.png")->wrapMode = WrapMode::Clamp;
    EXPECT_EQ(dark.texture->wrapMode, WrapMode::Clamp);
    EXPECT_TRUE(lib.Find("Tiles")->texture->IsGenerated());
    // This is the checker's own default, not the change made above, which touched only the wood
    // texture.
    EXPECT_EQ(lib.Find("Tiles")->texture->wrapMode, WrapMode::Clamp);
    EXPECT_EQ(lib.Find("Tiles")->texture->filter, FilterMode::Nearest);

    EXPECT_EQ(renderers[0]->EffectiveColor(), wood.color);
    // The renderer's own colour replaces the material's instead of being multiplied with it; a
    // product with DarkWood's red would be about 0.25, not 1.
    EXPECT_EQ(renderers[1]->EffectiveColor(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(renderers[2]->SharedMaterial().name, "Default");
    EXPECT_EQ(renderers[2]->EffectiveColor(), Color::White());

    Json dump = DumpSceneState(scene);
    EXPECT_EQ(dump["objects"][1]["components"]["MeshRenderer"]["material"], "DarkWood");
    EXPECT_EQ(dump["objects"][1]["components"]["MeshRenderer"]["color"], Json::parse("[1, 0, 0, 0.5]"));
    // Indexing a non-const Json with a missing key yields null, so this holds whether the dump
    // leaves the colour out or writes null.
    EXPECT_TRUE(dump["objects"][0]["components"]["MeshRenderer"]["color"].is_null());
    EXPECT_EQ(dump["objects"][2]["components"]["MeshFilter"]["meshName"], "Quad");
}

TEST_F(MaterialLibraryTest, SkinSelectionSwapsTheBodyMaterial) {
    Scene scene;
    LoadSceneJson(scene, Doc(Json::parse(R"([
        {"name": "Player", "components": [{"type": "SkinnedMeshRenderer", "material": "ChefSkin"}]}
    ])")), "materials.json");
    SkinnedMeshRenderer* body = scene.FindFirst<SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->SharedMaterial().name, "ChefSkin");
    EXPECT_TRUE(body->SetMaterial("WaiterSkin"));
    EXPECT_EQ(body->SharedMaterial().color, (Color{0, 0, 1, 1}));
    // An unknown name is reported by the return value and leaves the current material in place, as
    // the next line checks.
    EXPECT_FALSE(body->SetMaterial("PirateSkin"));
    EXPECT_EQ(body->SharedMaterial().name, "WaiterSkin");
    EXPECT_EQ(body->SharedMesh()->name, "Capsule");
}

TEST_F(MaterialLibraryTest, LoadRefusesUnknownMaterialsAndBadDeclarations) {
    Json unknownInObject = Doc(Json::parse(R"([{"name": "T", "components": [{"type": "MeshRenderer", "material": "Stone"}]}])"));
    // No object uses this template, so the error shows that templates are checked at load and not
    // when they are first used.
    Json unknownInTemplate = Doc(Json::array(), Json::parse(R"({
        "Dish": {"name": "Dish", "components": [{"type": "MeshRenderer", "material": "Porcelain"}]}})"));
    Json badColor = Doc(Json::array());
    badColor["settings"]["materials"]["Wood"]["color"] = {255, 0, 0};
    Json escapingTexture = Doc(Json::array());
    escapingTexture["settings"]["materials"]["Wood"]["texture"] = "../secret.png";
    Json unknownKey = Doc(Json::array());
    unknownKey["settings"]["materials"]["Wood"]["shine"] = 1;
    Json badWrap = Doc(Json::array());
    badWrap["settings"]["textures"]["textures/wood.png"]["wrapMode"] = "Mirror";
    Json badFilter = Doc(Json::array());
    badFilter["settings"]["textures"]["@checker"]["filter"] = "Trilinear";

    struct Case {
        const char* name;
        Json doc;
        const char* path;
    };
    // Each path leads to the exact value at fault, down to index 0 for the first colour number out
    // of range. In the wrap mode path "textures" appears twice because the texture's own key
    // contains a slash, which is kept as it is.
    const Case cases[] = {
        {"unknown in object", unknownInObject, "/objects/0/components/0/material"},
        {"unknown in template", unknownInTemplate, "/templates/Dish/components/0/material"},
        {"colour 0..255", badColor, "/settings/materials/Wood/color/0"},
        {"texture outside assets", escapingTexture, "/settings/materials/Wood/texture"},
        {"unknown key", unknownKey, "/settings/materials/Wood/shine"},
        {"wrap mode", badWrap, "/settings/textures/textures/wood.png/wrapMode"},
        {"filter", badFilter, "/settings/textures/@checker/filter"},
    };
    for (const Case& c : cases) {
        std::string error = LoadError(c.doc);
        // A document that loads by mistake gives an empty error, which contains no path and so
        // fails here too.
        EXPECT_NE(error.find(c.path), std::string::npos) << c.name << ": " << error;
    }
    // The unspoiled settings must load; otherwise the refusals above could come from a fault they
    // all share.
    EXPECT_EQ(LoadError(Doc(Json::array())), "");
}

}  // namespace
}  // namespace eng
