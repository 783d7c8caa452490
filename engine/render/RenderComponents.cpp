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

void Require(bool ok, LoadContext& ctx, const Component* c, const char* field, const std::string& what) {
    if (!ok) ctx.Fail(ctx.PathOf(c) + "/" + field, what);
}

// Values a field codec cannot judge alone. Objects of the file only: templates are built and
// dropped before these checks run.
void CheckRenderValues(Scene& scene, LoadContext& ctx) {
    if (ctx.info && (ctx.info->Settings().contains("materials") || ctx.info->Settings().contains("textures")))
        scene.Data<MaterialLibrary>().LoadSettings(ctx.info->Settings(), ctx);
    for (Camera* c : scene.FindAll<Camera>(true)) {
        Require(c->fieldOfView > 0 && c->fieldOfView < 180, ctx, c, "fieldOfView", "must be between 0 and 180 degrees");
        Require(c->nearClip > 0, ctx, c, "nearClip", "must be above 0");
        Require(c->farClip > c->nearClip, ctx, c, "farClip", "must be beyond nearClip");
        Require(c->orthographicSize > 0, ctx, c, "orthographicSize", "must be above 0");
    }
    for (ParticleEffect* p : scene.FindAll<ParticleEffect>(true)) {
        Require(p->count >= 0, ctx, p, "count", "must not be negative");
        Require(p->duration >= 0, ctx, p, "duration", "must not be negative");
    }
    for (SpriteRenderer* s : scene.FindAll<SpriteRenderer>(true)) {
        Require(s->size.x >= 0 && s->size.y >= 0, ctx, s, "size", "must not be negative");
        Require(s->patienceSeconds >= 0, ctx, s, "patienceSeconds", "must not be negative");
    }
    for (WorldText* t : scene.FindAll<WorldText>(true))
        Require(t->fontSize > 0, ctx, t, "fontSize", "must be above 0");
    for (BodyPart* b : scene.FindAll<BodyPart>(true))
        Require(b->amount >= 0 && b->amount <= 2, ctx, b, "amount", "must be between 0 and 2");
    for (BlobShadow* b : scene.FindAll<BlobShadow>(true)) {
        Require(b->radius > 0, ctx, b, "radius", "must be above 0");
        Require(b->opacity >= 0 && b->opacity <= 1, ctx, b, "opacity", "must be between 0 and 1");
    }
}

}  // namespace

void RegisterRenderComponents() {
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
