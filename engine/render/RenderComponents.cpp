/*
 * Makes the rendering components known to the scene loader: each type is registered under a name,
 * along with a picture check and a validator for scenes. The validator first hands the scene's
 * material and texture settings to its MaterialLibrary, then checks values that depend on more
 * than one field.
 */
#include "engine/render/RenderComponents.h"

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/Image.h"
#include "engine/scene/AssetRef.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/BodyPart.h"
#include "engine/render/LookVariant.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"

namespace eng {

namespace {

// Reports a failed check at the component's path with the field name appended, so that the message
// points at the value to change.
void Require(bool ok, LoadContext& ctx, const Component* c, const char* field, const std::string& what) {
    if (!ok) ctx.Fail(ctx.PathOf(c) + "/" + field, what);
}

// What one field's limits cannot say: the fields' own limits are checked as they are read.
// Objects of the file only: templates are built and dropped before these checks run.
void CheckRenderValues(Scene& scene, LoadContext& ctx) {
    if (ctx.info && (ctx.info->Settings().contains("materials") || ctx.info->Settings().contains("textures")))
        scene.Data<MaterialLibrary>().LoadSettings(ctx.info->Settings(), ctx);
    // Equal planes fail too: with nearClip at 0.3, farClip has to be above 0.3.
    for (Camera* c : scene.FindAll<Camera>(true))
        Require(c->farClip > c->nearClip, ctx, c, "farClip", "must be beyond nearClip");
}

}  // namespace

void RegisterRenderComponents() {
    // The flag keeps a second call from registering the names again and from adding the validator
    // twice.
    static bool done = false;
    if (done) return;
    done = true;
    SetPictureCheck(&Image::CheckFile);
    Registry& r = Registry::Instance();
    r.Register<Camera>("Camera");
    r.Register<MeshFilter>("MeshFilter");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.Register<SpriteRenderer>("SpriteRenderer");
    r.Register<ParticleEffect>("ParticleEffect");
    r.Register<WorldText>("WorldText");
    r.Register<Animator>("Animator");
    r.Register<BodyPart>("BodyPart");
    r.Register<BlobShadow>("BlobShadow");
    r.Register<LookVariant>("LookVariant");
    AddSceneValidator(CheckRenderValues);
}

}  // namespace eng
