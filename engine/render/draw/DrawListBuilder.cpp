/*
 * Turns one frame of a scene into a DrawList. With a camera, Build walks the object tree for
 * meshes and world rectangles; then it walks the tree again for the HUD, and last it groups the
 * meshes into instanced draws. World rectangles wait in a scratch buffer until they are sorted by
 * depth, and go into the shared vertex buffer before the first HUD rectangle. What has to outlast
 * a frame, such as running bursts and the time a sprite's picture changed, is kept in bursts_ and
 * seen_.
 */
#include "engine/render/draw/DrawListBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/BodyPart.h"
#include "engine/render/Camera.h"
#include "engine/render/LookVariant.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/RectElement.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace eng {

namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Weighted brightness in which green counts most. The text methods compare it with 0.5 to choose a
// rim: pure green (0.59) gets one, pure red (0.3) does not.
float Luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Alpha is left alone, so a dimmed button gets darker without becoming see-through.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Keeps a zero scale off zero so that normals (divided by scale) stay finite.
float SafeScale(float s) {
    if (std::fabs(s) >= 1e-5f) return s;
    // The sign is kept because AddMesh works out mirroring from it: -1e-7 becomes -1e-5, and 0
    // becomes 1e-5.
    return s < 0 ? -1e-5f : 1e-5f;
}

// Repeatable pseudo-random numbers for particles: the same burst looks the same each run.
float Hash01(std::uint32_t a, std::uint32_t b) {
    // The mixing relies on unsigned arithmetic, which wraps by definition. Multiplication binds
    // tighter than ^, so a is multiplied before b is folded in.
    std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    // The low 24 bits fit a float exactly. The result can be 0 and can also be exactly 1, so code
    // that scales it to an index has to allow for the top value.
    return static_cast<float>(h & 0xffffff) / 16777215.0f;
}

// A number of its own for an object or a component, the same in every run of the same game (its
// handle, not its address), so that looks and bursts repeat.
std::uint32_t Identity(const Object& o) {
    // The generation is mixed in as well as the index, so two handles that share an index but not
    // a generation normally get different numbers.
    const Handle h = o.GetHandle();
    return h.index * 2654435761u ^ (h.generation * 40503u);
}

}  // namespace

// Clearing the vectors keeps their memory, so a list that is passed in again for the next frame
// seldom has to allocate.
void DrawList::Clear() {
    hasCamera = false;
    background = {};
    viewProj = Mat4{};
    hudWidth = hudHeight = 0;
    instances.clear();
    groups.clear();
    groundGroups = 0;
    opaqueGroups = 0;
    quadVertices.clear();
    worldRuns.clear();
    hudRuns.clear();
    culled = 0;
}

void DrawListBuilder::Build(const Scene& scene, int width, int height, DrawResources& resources, DrawList& out) {
    out.Clear();
    // A view with no area gets an empty list, and frame_ stands still, so remembered state does
    // not age meanwhile.
    if (width <= 0 || height <= 0) return;
    ++frame_;
    scene_ = &scene;
    resources_ = &resources;
    out_ = &out;
    viewWidth_ = width;
    viewHeight_ = height;
    // The positions cached by tag hold for one frame, as objects move between frames. The other
    // vectors are emptied but keep their memory.
    tagged_.clear();
    ground_.clear();
    opaque_.clear();
    transparent_.clear();
    worldScratch_.clear();
    worldItems_.clear();

    const Camera* camera = Camera::Main(scene);
    out.background = camera ? camera->backgroundColor : kBackground;
    // Without a camera the whole world part is skipped: no meshes, sprites or bursts are gathered
    // and bursts_ stays as it was, but the HUD is still built.
    if (camera) {
        out.hasCamera = true;
        out.viewProj = camera->ViewProjection(width, height);
        const float* m = out.viewProj.Data();
        // Gribb-Hartmann: each clip plane is the last row plus or minus another row.
        for (int p = 0; p < 6; ++p) {
            // Planes 0 and 1 use the x row, 2 and 3 the y row, 4 and 5 the z row, each with plus
            // and then minus. Plane 3 is thus the last row minus the y row, the top of the view.
            int row = p / 2;
            float sign = p % 2 == 0 ? 1.0f : -1.0f;
            // The matrix is stored by columns, so the element at (row, c) is m[c * 4 + row]. A
            // point is inside where the plane's value is 0 or more. The planes are not normalised;
            // AddMesh makes up for their length.
            for (int c = 0; c < 4; ++c) planes_[p][c] = m[c * 4 + 3] + sign * m[c * 4 + row];
        }
        Quat rot = camera->transform().Rotation();
        cameraPosition_ = camera->transform().Position();
        cameraForward_ = rot * Vec3{0, 0, 1};
        cameraRight_ = rot * Vec3{1, 0, 0};
        cameraUp_ = rot * Vec3{0, 1, 0};
        for (const GameObject* root : scene.Roots()) CollectWorld(*root, Placement{{}, Quat::Identity(), {1, 1, 1}}, PoseContext{});
        const double now = scene.time.time;
        // Packs the live bursts to the front in place and cuts off the rest: if B of A, B, C is
        // over, C is copied to slot 1 and the size becomes 2. Bursts started by the walk above are
        // drawn in this same frame, at age 0.
        size_t kept = 0;
        for (const Burst& b : bursts_) {
            float t = static_cast<float>(now - b.start);
            // A negative age, when the scene's clock stands before the burst's start, drops the
            // burst too.
            if (t < 0 || t >= b.duration) continue;
            size_t first = worldScratch_.size();
            AddBurstQuads(b.position, 1.0f, t, b.duration, b.count, b.color, b.seed);
            // A burst of no particles adds no item. The others are filed one unit nearer than they
            // are, so that they are drawn after things at the same spot.
            if (worldScratch_.size() > first)
                worldItems_.push_back({Dot(b.position - cameraPosition_, cameraForward_) - 1.0f, resources.White(), first,
                                       worldScratch_.size() - first});
            bursts_[kept++] = b;
        }
        bursts_.resize(kept);
    }

    // The HUD goes in the same vertex buffer as the world's rectangles, after them.
    FlushWorldQuads();
    const UiSystem* ui = scene.FindSystem<UiSystem>();
    // The HUD may have a pixel size of its own; without a UiSystem it takes the size of the view.
    out.hudWidth = ui ? ui->ScreenWidth() : width;
    out.hudHeight = ui ? ui->ScreenHeight() : height;
    // Kept as a bare address because CollectHud compares it and does not read through it.
    pressedButton_ = ui ? static_cast<const void*>(ui->PressedButton()) : nullptr;
    for (const GameObject* root : scene.Roots()) CollectHud(*root);
    // Celebrations fall over everything, the HUD too, for the second they last.
    for (const ParticleEffect* effect : screenEffects_) AddScreenConfetti(*effect);
    // These pointers were gathered by this frame's walk; dropping them here keeps them from
    // outliving their components.
    screenEffects_.clear();
    // Every 120 frames, entries unused for more than 120 frames go: at frame 240 one last used at
    // 119 is dropped and one from 120 stays. This sweep is what lets go of objects that are gone.
    if (frame_ % 120 == 0) {
        // The loop has no step of its own, since erase already returns the next entry.
        for (auto it = seen_.begin(); it != seen_.end();) {
            if (it->second.frame + 120 < frame_) it = seen_.erase(it);
            else ++it;
        }
    }

    // Meshes: the ground's layers from the lowest, opaque ones grouped by texture and mesh,
    // see-through ones far to near.
    GroupMeshes(ground_, Pass::Ground);
    // This count and the one after the next pass mark where ground and opaque groups end, so the
    // three passes have to stay in this order.
    out.groundGroups = out.groups.size();
    GroupMeshes(opaque_, Pass::Opaque);
    out.opaqueGroups = out.groups.size();
    GroupMeshes(transparent_, Pass::Transparent);
    // The helpers borrow these pointers for the length of one Build; clearing them keeps no hold
    // on the caller's objects.
    scene_ = nullptr;
    resources_ = nullptr;
    out_ = nullptr;
}

// Sorts the items of one pass, joins neighbours with equal keys into one instanced draw, then
// copies their instances to the list. Because just neighbours are joined, the sort order decides
// how many draws come out.
void DrawListBuilder::GroupMeshes(std::vector<MeshItem>& items, Pass pass) {
    auto sameKey = [](const MeshItem& a, const MeshItem& b) {
        return a.groundLayer == b.groundLayer && a.mesh == b.mesh && a.texture == b.texture && a.repeat == b.repeat &&
               a.nearest == b.nearest && a.mirrored == b.mirrored;
    };
    const size_t firstGroup = out_->groups.size();
    if (pass != Pass::Transparent) {
        // Equal keys together (the ground's by layer first), each group near to far inside.
        std::sort(items.begin(), items.end(), [](const MeshItem& a, const MeshItem& b) {
            // A field is compared when those before it are equal, which brings equal keys
            // together. Each field that sameKey tests has to appear here, or one key could end up
            // split over several groups.
            if (a.groundLayer != b.groundLayer) return a.groundLayer < b.groundLayer;
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.repeat != b.repeat) return a.repeat < b.repeat;
            if (a.nearest != b.nearest) return a.nearest < b.nearest;
            if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
            return a.depth < b.depth;
        });
    } else {
        // Blending needs far-to-near order even at the price of more draws: meshes A, B, A at
        // depths 9, 7, 5 make three groups. The stable sort keeps the walk's order for equal
        // depths, so such items do not swap from frame to frame.
        std::stable_sort(items.begin(), items.end(), [](const MeshItem& a, const MeshItem& b) { return a.depth > b.depth; });
    }
    size_t i = 0;
    while (i < items.size()) {
        size_t j = i + 1;
        // The farthest point need not belong to the item with the greatest depth: depth 4 with
        // radius 1 reaches 5, while depth 3 with radius 3 reaches 6.
        float farthest = items[i].depth + items[i].radius;
        while (j < items.size() && sameKey(items[j], items[i])) {
            farthest = std::max(farthest, items[j].depth + items[j].radius);
            ++j;
        }
        // For now i is an index into items; the last loop reads it and then replaces it with a
        // position in the list's instances.
        out_->groups.push_back({items[i].mesh, items[i].texture, items[i].repeat, items[i].nearest, items[i].mirrored, i, j - i,
                                farthest});
        i = j;
    }
    // The other passes must not be reordered: the ground depends on its layer order and
    // see-through groups on far to near.
    if (pass == Pass::Opaque) {
        // Textured before plain colour (one program switch), and within each, groups whose
        // farthest point is nearer first. The textured ones are the floors and walls: few
        // triangles and most of the pixels, so the GL side can hand them over to be drawn while
        // it still sets up the many small triangles of the furniture and the people.
        std::sort(out_->groups.begin() + static_cast<std::ptrdiff_t>(firstGroup), out_->groups.end(),
                  [](const DrawList::MeshGroup& a, const DrawList::MeshGroup& b) {
                      if ((a.texture != 0) != (b.texture != 0)) return a.texture != 0;
                      return a.farthest < b.farthest;
                  });
    }
    // Instances go into the buffer in drawing order; groups then point at their own range.
    for (size_t g = firstGroup; g < out_->groups.size(); ++g) {
        DrawList::MeshGroup& group = out_->groups[g];
        size_t from = group.firstInstance;
        group.firstInstance = out_->instances.size();
        for (size_t k = 0; k < group.count; ++k) out_->instances.push_back(items[from + k].instance);
    }
}

// ---------------------------------------------------------------- world

void DrawListBuilder::CollectWorld(const GameObject& object, const Placement& parent, const PoseContext& pose) {
    // Returning here hides the whole subtree, since children are reached through their parent. The
    // placement is handed down by value, so each object is composed once and a pose given to a
    // parent also moves what hangs from it.
    if (!object.ActiveSelf()) return;
    // Composed exactly as Transform composes world placement.
    const Transform& t = object.transform;
    // The local position is scaled and turned by the parent before it is added: under an unturned
    // parent at (5, 0, 0) with scale 2, a local (1, 0, 0) lands at (7, 0, 0).
    Placement at{parent.position + parent.rotation * Scale(parent.scale, t.LocalPosition()),
                 (parent.rotation * t.LocalRotation()).Normalized(), Scale(parent.scale, t.LocalScale())};
    // A root takes its own rotation as it is, without the normalising step above.
    if (object.Parent() == nullptr) at.rotation = t.LocalRotation();

    // A character's motions pose its parts at draw time only: the scene's transforms, and so
    // the game's state, never change for them.
    PoseContext inner = pose;
    // The changes go into a copy of the context, so the motions reach this object and its
    // descendants but not its siblings.
    if (const Animator* anim = object.GetComponent<Animator>(); anim && anim->enabled) {
        inner.motions = anim->ActiveMotions();
        inner.animated = true;
        // Characters out of step with each other, the same way every frame.
        inner.identity = Identity(object);
        // The shift lies between 0 and 3 seconds and depends on the identity alone, so it is the
        // same in each frame; the 11 merely selects one of the hash's numbers for that identity.
        inner.seconds = static_cast<float>(scene_->time.time) + Hash01(inner.identity, 11) * 3.0f;
        if (!anim->carryTag.empty()) {
            int carried = 0;
            for (const GameObject* child : object.Children())
                if (child->ActiveSelf() && child->tag == anim->carryTag) ++carried;
            Seen& seen = Remember(&object);
            // A negative count means that nothing was counted before, so the first sight of a
            // character is not taken for a change.
            if (seen.carried >= 0 && seen.carried != carried) seen.changedAt = scene_->time.time;
            seen.carried = carried;
            inner.sinceCarryChange = static_cast<float>(scene_->time.time - seen.changedAt);
        }
    }
    if (inner.animated) {
        if (const BodyPart* part = object.GetComponent<BodyPart>(); part && part->enabled) {
            PartPose p = BodyPart::Pose(part->part, inner.motions, inner.seconds);
            if (!p.IsRest()) {
                // The offset is in the parent's space and so takes the parent's scale and
                // rotation, while the turn is multiplied on the right and acts about the part's
                // own axes. An amount of 0.5 halves both.
                at.position = at.position + parent.rotation * Scale(parent.scale, p.offset * part->amount);
                at.rotation = (at.rotation * Quat::Euler(p.euler * part->amount)).Normalized();
            }
            // A squash and stretch when a dish is taken or served: down and wide, then back.
            constexpr float kPunch = 0.32f;
            if (part->part == BodyPartKind::Root && inner.sinceCarryChange < kPunch) {
                float k = inner.sinceCarryChange / kPunch;
                // One full sine swing that dies out over 0.32 seconds. At k = 0.25 with amount 1,
                // e is 0.75: the height is scaled by 0.865 and the width by 1.105. In the second
                // half e is negative and the body stretches.
                float e = std::sin(k * kPi * 2.0f) * (1.0f - k) * part->amount;
                at.scale = Scale(at.scale, Vec3{1.0f + 0.14f * e, 1.0f - 0.18f * e, 1.0f + 0.14f * e});
            }
        }
    }

    for (const auto& owned : object.Components()) {
        const Component* c = owned.get();
        if (!c->enabled) continue;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(c)) {
            const LookVariant* look = object.GetComponent<LookVariant>();
            std::optional<Color> variant;
            if (look && look->enabled && !look->colors.empty()) {
                // Parts under one Animator that share a key and a list length pick the same index.
                // The factor spreads the hash over whole numbers before the remainder is taken:
                // 0.5 gives 32767, which with 5 colours picks index 2.
                auto pick = static_cast<size_t>(Hash01(inner.identity, static_cast<std::uint32_t>(look->key) + 101) * 65535.0f);
                variant = look->colors[pick % look->colors.size()];
                // A variant colour with no alpha hides the part: this mesh is left out and the
                // loop goes on to the next component.
                if (variant->a <= 0) continue;
            }
            // The shape comes from the MeshFilter beside the renderer; without one there is
            // nothing to draw.
            if (auto* filter = object.GetComponent<MeshFilter>())
                AddMesh(at, filter->CurrentMesh(), *mr, variant, mr->groundLayer);
        } else if (auto* smr = dynamic_cast<const SkinnedMeshRenderer*>(c)) {
            std::shared_ptr<const Mesh> mesh = smr->SharedMesh();
            if (mesh) AddMesh(at, *mesh, *smr);
        } else if (auto* sprite = dynamic_cast<const SpriteRenderer*>(c)) {
            AddSprite(*sprite, at);
        } else if (auto* text = dynamic_cast<const WorldText*>(c)) {
            AddWorldText(*text, at);
        } else if (auto* effect = dynamic_cast<const ParticleEffect*>(c)) {
            if (effect->IsPlaying()) {
                AddParticles(*effect, at);
                // Queued and not drawn yet, because its rectangles have to follow the HUD's in the
                // buffer.
                if (effect->onScreen) screenEffects_.push_back(effect);
            }
            if (!effect->burstOnTag.empty()) {
                Seen& seen = Remember(effect);
                // Fires on the change alone: an object first seen with the tag already on starts
                // nothing. The burst copies position and colour, so it stays put when the object
                // moves. Its duration is held at 0.05 or more, which keeps AddBurstQuads from
                // dividing by zero, and the frame number in the seed makes repeated bursts differ.
                if (seen.tagKnown && seen.tag != object.tag && object.tag == effect->burstOnTag)
                    bursts_.push_back({at.position, effect->color, std::clamp(effect->count, 0, 200), scene_->time.time,
                                       std::max(effect->duration, 0.05f),
                                       Identity(*effect) ^
                                           static_cast<std::uint32_t>(frame_)});
                // Recorded even when nothing fires, so that leaving the tag and coming back to it
                // starts another burst.
                seen.tag = object.tag;
                seen.tagKnown = true;
            }
        } else if (auto* shadow = dynamic_cast<const BlobShadow*>(c)) {
            // The absolute values let a mirrored object keep its shadow, since AddShadow refuses a
            // radius of 0 or less.
            AddShadow(at.position, shadow->radius * std::max(std::fabs(at.scale.x), std::fabs(at.scale.z)), shadow->opacity);
        }
    }
    for (const GameObject* child : object.Children()) CollectWorld(*child, at, inner);
}

// Culls the mesh against the view, settles its material and colour, and files it for the ground,
// opaque or see-through pass.
void DrawListBuilder::AddMesh(const Placement& at, const Mesh& mesh, const Renderer& renderer, std::optional<Color> color,
                              int groundLayer) {
    const DrawMesh* gpu = resources_->FindMesh(mesh);
    if (!gpu) return;
    Vec3 scale{SafeScale(at.scale.x), SafeScale(at.scale.y), SafeScale(at.scale.z)};
    Vec3 position = at.position;
    Vec3 center = position + at.rotation * Scale(scale, gpu->bounds.center);
    // The sphere is centred on the mesh's bounds, as a mesh may sit far from its pivot. Using the
    // largest axis scale makes it hold every vertex under uneven scaling too.
    float maxScale = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    float radius = gpu->radius * maxScale;
    for (const auto& p : planes_) {
        float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // Culled when the whole sphere lies outside one plane. The radius is multiplied by the
        // plane's length instead of normalising the plane: with length 2 and radius 1 the limit is
        // -2.
        if (p[0] * center.x + p[1] * center.y + p[2] * center.z + p[3] < -radius * len) {
            ++out_->culled;
            return;
        }
    }
    const Material& material = renderer.SharedMaterial();
    // A colour passed in, the look variant's, wins over the renderer's override and the material's
    // colour.
    if (!color) color = renderer.EffectiveColor();
    MeshItem item;
    item.mesh = gpu;
    item.texture = material.texture ? resources_->MaterialTexture(material.texture->name) : 0;
    // White is also what a missing picture yields. Turned into 0, plain colour, such an item can
    // share a group with untextured ones.
    if (item.texture == resources_->White()) item.texture = 0;
    item.repeat = material.texture && material.texture->wrapMode == WrapMode::Repeat;
    item.nearest = material.texture && material.texture->filter == FilterMode::Nearest;
    // An odd number of negative axes turns the triangles' winding round: scale (-1, 1, 1) is
    // mirrored, (-1, -1, 1) is not.
    item.mirrored = ((scale.x < 0) != (scale.y < 0)) != (scale.z < 0);
    item.depth = Dot(center - cameraPosition_, cameraForward_);
    item.radius = radius;
    // Negative layers become 0, which means not on the ground.
    item.groundLayer = std::max(groundLayer, 0);
    item.instance = {{position.x, position.y, position.z, 0},
                     {at.rotation.x, at.rotation.y, at.rotation.z, at.rotation.w},
                     {scale.x, scale.y, scale.z, 0},
                     {color->r, color->g, color->b, color->a}};
    // See-through ones blend over what is behind them whatever their layer.
    if (color->a < 0.999f) {
        // Layers play no part in the far-to-near sort, but sameKey compares them; a common 0 lets
        // neighbours of different layers still share a draw.
        item.groundLayer = 0;
        transparent_.push_back(item);
    } else {
        (item.groundLayer > 0 ? ground_ : opaque_).push_back(item);
    }
}

// Lays a flat square in the world's XZ plane, whatever the object's rotation. Adding 1000 to its
// depth makes it sort as very far away: a shadow at depth 10 counts as 1010 and is drawn before a
// sprite at 30, while shadows keep their order among themselves.
void DrawListBuilder::AddShadow(Vec3 at, float radius, float opacity) {
    if (radius <= 0 || opacity <= 0) return;
    float r = radius;
    // Lifted slightly, so that it does not compete for the same depth with a floor at the object's
    // height.
    float y = at.y + 0.015f;
    Vec3 corners[4] = {{at.x - r, y, at.z - r}, {at.x + r, y, at.z - r}, {at.x + r, y, at.z + r}, {at.x - r, y, at.z + r}};
    const float uv[4] = {0, 0, 1, 1};
    const float params[4] = {3, 0, 0, 0};  // a disc that fades to its rim
    size_t first = worldScratch_.size();
    PushQuad(worldScratch_, corners, uv, {0.12f, 0.07f, 0.03f, opacity}, {}, params);
    // Drawn before anything standing on it.
    worldItems_.push_back({Dot(at - cameraPosition_, cameraForward_) + 1000.0f, resources_->White(), first, 4});
}

// Files the picture as one rectangle. A bubble becomes an item of its own, slightly farther away,
// so that the sort puts it behind the picture.
void DrawListBuilder::AddSprite(const SpriteRenderer& sprite, const Placement& at) {
    // A display with no picture (an order not taken yet) shows nothing.
    if (sprite.sprite.empty()) return;
    Picture picture = resources_->SpritePicture(sprite.sprite);
    Vec2 h = sprite.size * 0.5f;
    // Lower left, lower right, upper right, upper left: the order in which PushQuad hands out
    // texture coordinates.
    Vec3 local[4] = {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}};
    Vec3 corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = at.position + at.rotation * Scale(at.scale, local[k]);
    const float uv[4] = {0, 0, 1, 1};
    float params[4] = {0, 0, 0, 0};
    Vec2 size = sprite.size;
    // Shapes are drawn in mode 2 with a corner radius: on a 2 x 1 sprite a rounded rectangle gets
    // 0.2, and a circle gets 0.5, half the shorter side.
    if (picture.kind == PictureKind::RoundedRect) {
        params[0] = 2;
        params[1] = 0.2f * std::min(size.x, size.y);
    } else if (picture.kind == PictureKind::Circle) {
        params[0] = 2;
        params[1] = 0.5f * std::min(size.x, size.y);
    }
    params[2] = size.x;
    params[3] = size.y;
    // Shapes carry the white texture, which lets neighbouring shapes share a run.
    unsigned int texture = picture.kind == PictureKind::Texture ? picture.texture : resources_->White();
    const float depth = Dot(at.position - cameraPosition_, cameraForward_);
    const float alpha = FadeOver(sprite, at);
    if (sprite.bubble) AddBubble(sprite, at, depth, alpha);
    size_t first = worldScratch_.size();
    Color color = sprite.color;
    color.a *= alpha;
    PushQuad(worldScratch_, corners, uv, color, {}, params);
    worldItems_.push_back({depth, texture, first, 4});
}

// The whole text is one item, sorted by the depth of its anchor, so its glyphs stay together. They
// are laid out in the text's plane and then placed by the transform, as a sprite's corners are.
void DrawListBuilder::AddWorldText(const WorldText& text, const Placement& at) {
    if (text.text.empty() || text.fontSize <= 0) return;
    textScratch_.clear();
    resources_->LayoutText(text.text, text.fontSize, text.alignment, 0, FontFace::Bold, textScratch_);
    if (textScratch_.empty()) return;
    // Light labels get a dark rim so they read over any floor.
    bool rim = Luminance(text.color) > 0.5f;
    // The rim's alpha follows the text's, so both fade together: text at 0.5 has a rim at 0.425.
    Color outline{0.1f, 0.08f, 0.08f, 0.85f * text.color.a};
    const float params[4] = {1, rim ? 0.22f : 0.0f, 0, 0};
    size_t first = worldScratch_.size();
    for (const TextQuad& q : textScratch_) {
        Vec3 local[4] = {{q.x0, q.y0, 0}, {q.x1, q.y0, 0}, {q.x1, q.y1, 0}, {q.x0, q.y1, 0}};
        Vec3 corners[4];
        for (int k = 0; k < 4; ++k) corners[k] = at.position + at.rotation * Scale(at.scale, local[k]);
        const float uv[4] = {q.u0, q.v0, q.u1, q.v1};
        PushQuad(worldScratch_, corners, uv, text.color, outline, params);
    }
    worldItems_.push_back({Dot(at.position - cameraPosition_, cameraForward_), resources_->White(), first,
                           worldScratch_.size() - first});
}

void DrawListBuilder::AddParticles(const ParticleEffect& effect, const Placement& at) {
    // The lower limit keeps the later division by duration away from zero.
    const float duration = std::max(effect.duration, 1e-3f);
    const float t = Clamp(effect.Elapsed(), 0.0f, duration);
    const float scale = std::max(std::fabs(at.scale.x), std::max(std::fabs(at.scale.y), std::fabs(at.scale.z)));
    // The seed changes with every play, so two bursts of one effect differ.
    const auto seed = Identity(effect) * 31u +
                      static_cast<std::uint32_t>(effect.PlayCount());
    size_t first = worldScratch_.size();
    AddBurstQuads(at.position, scale, t, duration, std::clamp(effect.count, 0, 500), effect.color, seed);
    if (worldScratch_.size() > first)
        worldItems_.push_back({Dot(at.position - cameraPosition_, cameraForward_), resources_->White(), first,
                               worldScratch_.size() - first});
}

// Works out each particle from the seed, its number and the burst's age, so no particle state is
// kept between frames. It needs a duration above 0, which both callers see to.
void DrawListBuilder::AddBurstQuads(Vec3 position, float scale, float t, float duration, int count, Color color,
                               std::uint32_t seed) {
    const float progress = t / duration;
    // Fades slowly at first and faster later: halfway through it is still 0.75, and at the end 0.
    const float fade = 1.0f - progress * progress;
    for (int i = 0; i < count; ++i) {
        auto k = static_cast<std::uint32_t>(i);
        // Each particle uses four hash inputs, k * 4 to k * 4 + 3, so its angle, lift, speed and
        // size vary independently.
        float angle = Hash01(seed, k * 4) * 2.0f * kPi;
        float up = 0.35f + 0.65f * Hash01(seed, k * 4 + 1);
        float speed = (2.0f + 2.5f * Hash01(seed, k * 4 + 2)) * scale;
        // The more a particle goes up, the less it spreads: the sideways factor falls from 0.79 at
        // the lowest lift to 0.4 at the highest.
        Vec3 dir = Normalized(Vec3{std::cos(angle) * (1.0f - up * 0.6f), up, std::sin(angle) * (1.0f - up * 0.6f)});
        // Straight flight plus a fall that grows with the square of time: after 1 second at scale
        // 1 the particle is 2 units below its straight path.
        Vec3 p = position + dir * (speed * t) + Vec3{0, -4.0f * scale * t * t * 0.5f, 0};
        float size = (0.05f + 0.05f * Hash01(seed, k * 4 + 3)) * scale * (1.0f - 0.5f * progress);
        // Confetti: each particle the effect's colour, some lighter, some round, some square.
        float light = 0.45f * Hash01(seed + 7, k);
        Color c{color.r + (1.0f - color.r) * light, color.g + (1.0f - color.g) * light,
                color.b + (1.0f - color.b) * light, color.a * fade};
        // Spanning the square with the camera's own axes keeps the particle facing the viewer.
        Vec3 r = cameraRight_ * size, u = cameraUp_ * size;
        Vec3 corners[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
        const float uv[4] = {0, 0, 1, 1};
        // The shape is declared as 2 x 2, so radius 1 makes odd particles round, and 0.15 leaves
        // even ones nearly square.
        const float params[4] = {2, i % 2 ? 1.0f : 0.15f, 2.0f, 2.0f};
        PushQuad(worldScratch_, corners, uv, c, {}, params);
    }
}

// Writes straight into the final buffer in HUD pixels, unsorted, so it has to run after CollectHud
// to lie on top.
void DrawListBuilder::AddScreenConfetti(const ParticleEffect& effect) {
    if (effect.shower) {
        AddConfettiShower(effect);
        return;
    }
    const float duration = std::max(effect.duration, 1e-3f);
    const float t = Clamp(effect.Elapsed(), 0.0f, duration);
    // Stays at full strength until the last 30 percent: for a 2 second burst it starts to drop at
    // 1.4 seconds and is 0.5 at 1.7.
    const float fade = Clamp((duration - t) / (0.3f * duration), 0.0f, 1.0f);
    const auto seed = Identity(effect) * 17u +
                      static_cast<std::uint32_t>(effect.PlayCount());
    const Color palette[5] = {effect.color, {1, 0.85f, 0.2f, 1}, {0.35f, 0.75f, 1, 1}, {1, 0.4f, 0.55f, 1}, {0.5f, 0.9f, 0.4f, 1}};
    const float w = static_cast<float>(out_->hudWidth), h = static_cast<float>(out_->hudHeight);
    // Three pieces for each particle asked for: 20 gives 60, and from 80 upwards the limit of 240
    // holds.
    const int count = std::clamp(effect.count * 3, 0, 240);
    for (int i = 0; i < count; ++i) {
        auto k = static_cast<std::uint32_t>(i);
        // Thrown up from below both edges, then falling and drifting, each piece spinning.
        bool left = i % 2 == 0;
        float vx = (left ? 1.0f : -1.0f) * (150.0f + 450.0f * Hash01(seed, k * 5));
        float vy = 900.0f + 900.0f * Hash01(seed, k * 5 + 1);
        float x = (left ? 0.0f : w) + vx * t + 30.0f * std::sin(t * 6.0f + static_cast<float>(i));
        // Rises and falls under 1600 pixels per second squared: a piece thrown at 900 peaks after
        // about 0.56 seconds, some 253 pixels above its start.
        float y = h * 0.15f + vy * t - 0.5f * 1600.0f * t * t;
        float size = 9.0f + 9.0f * Hash01(seed, k * 5 + 2);
        float spin = t * (4.0f + 6.0f * Hash01(seed, k * 5 + 3)) + static_cast<float>(i);
        // The cosine narrows the piece to nothing and widens it again, which looks like spinning.
        // It can be negative, hence the absolute value in params, where 1 is added so that the
        // width does not reach 0.
        float cx = std::cos(spin) * size, sy = 0.55f * size;
        Color c = palette[i % 5];
        c.a = fade;
        Vec3 corners[4] = {{x - cx, y - sy, 0}, {x + cx, y - sy, 0}, {x + cx, y + sy, 0}, {x - cx, y + sy, 0}};
        const float uv[4] = {0, 0, 1, 1};
        const float params[4] = {2, 0.0f, 2.0f * std::fabs(cx) + 1.0f, 2.0f * sy};
        PushQuad(out_->quadVertices, corners, uv, c, {}, params);
    }
    AppendRun(out_->hudRuns, resources_->White(), static_cast<size_t>(count));
}

// Follows the same scheme as AddScreenConfetti, but takes positions, speeds and sizes as shares of
// the HUD's size.
void DrawListBuilder::AddConfettiShower(const ParticleEffect& effect) {
    const float duration = std::max(effect.duration, 1e-3f);
    const float t = Clamp(effect.Elapsed(), 0.0f, duration);
    const float fade = Clamp((duration - t) / (0.35f * duration), 0.0f, 1.0f);
    const auto seed = Identity(effect) * 31u + static_cast<std::uint32_t>(effect.PlayCount());
    const Color palette[8] = {effect.color,           {1, 0.85f, 0.2f, 1}, {0.35f, 0.75f, 1, 1}, {1, 0.4f, 0.55f, 1},
                              {0.5f, 0.9f, 0.4f, 1}, {0.7f, 0.45f, 1, 1}, {1, 0.6f, 0.2f, 1},  {1, 1, 1, 1}};
    const float w = static_cast<float>(out_->hudWidth), h = static_cast<float>(out_->hudHeight);
    // Sized and timed by the screen, so any burst length sweeps the screen from top to bottom.
    const float unit = 0.009f * std::max(w, h);
    // Chosen so that gravity alone pulls a piece down 0.85 of the height over the whole burst:
    // with a height of 1000 and 2 seconds it is 425, and 0.5 * 425 * 4 = 850.
    const float gravity = 1.7f * h / (duration * duration);
    const int count = std::clamp(effect.count * 8, 0, 480);
    for (int i = 0; i < count; ++i) {
        // Steps by 7 because a piece uses the hash inputs k to k + 6; a smaller step would make
        // neighbours share numbers.
        auto k = static_cast<std::uint32_t>(i) * 7;
        // Popped out across the top, then falling, drifting side to side and tumbling.
        float x0 = w * (-0.05f + 1.1f * Hash01(seed, k));
        float y0 = h * (0.75f + 0.4f * Hash01(seed, k + 1));
        float vx = w * 0.25f * (Hash01(seed, k + 2) - 0.5f);
        float vy = h * 0.35f * Hash01(seed, k + 3);
        float sway = unit * (2.0f + 4.0f * Hash01(seed, k + 4));
        float x = x0 + vx * t + sway * std::sin(t * 5.0f + static_cast<float>(i));
        float y = y0 + vy * t - 0.5f * gravity * t * t;
        float length = unit * (0.8f + 0.7f * Hash01(seed, k + 5)), width = 0.45f * length;
        float spinRate = 5.0f + 9.0f * Hash01(seed, k + 6);
        float angle = spinRate * t * 0.6f + static_cast<float>(i);
        // The flip about the long axis shows as the piece narrowing and widening.
        float flip = std::fabs(std::cos(spinRate * t + static_cast<float>(i) * 0.7f));
        // The half width keeps at least 15 percent, so a piece seen edge-on does not vanish.
        float half = 0.5f * length, thin = 0.5f * width * (0.15f + 0.85f * flip);
        Vec3 along{std::cos(angle) * half, std::sin(angle) * half, 0};
        Vec3 across{-std::sin(angle) * thin, std::cos(angle) * thin, 0};
        Vec3 p{x, y, 0};
        // Steps of 5 modulo 8 visit all eight colours, as 5 and 8 share no factor; the hash shifts
        // the index to break up the pattern.
        Color c = palette[(i * 5 + static_cast<int>(8.0f * Hash01(seed, k + 3))) % 8];
        c.a = fade;
        Vec3 corners[4] = {p - along - across, p + along - across, p + along + across, p - along + across};
        const float uv[4] = {0, 0, 1, 1};
        const float params[4] = {2, 0.0f, 2.0f * half, 2.0f * thin};
        PushQuad(out_->quadVertices, corners, uv, c, {}, params);
    }
    AppendRun(out_->hudRuns, resources_->White(), static_cast<size_t>(count));
}

// Creates the entry on first use. The frame stamp is what spares it from the sweep in Build, so
// lasting state should be fetched through here each frame it is needed.
DrawListBuilder::Seen& DrawListBuilder::Remember(const void* key) {
    Seen& s = seen_[key];
    s.frame = frame_;
    return s;
}

bool DrawListBuilder::ToScreen(Vec3 world, Vec2& pixel) const {
    const float* m = out_->viewProj.Data();
    const float v[4] = {world.x, world.y, world.z, 1};
    float clip[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) clip[row] += m[c * 4 + row] * v[c];
    // At or behind the camera the division below would give a mirrored or unbounded point, so the
    // call fails and leaves pixel untouched.
    if (clip[3] <= 1e-5f) return false;
    // Maps -1..1 to pixels: 0.5 across a view 800 wide gives 1.5 * 0.5 * 800 = 600.
    pixel = {(clip[0] / clip[3] + 1) * 0.5f * static_cast<float>(viewWidth_),
             (clip[1] / clip[3] + 1) * 0.5f * static_cast<float>(viewHeight_)};
    return true;
}

// Returns a factor for the sprite's alpha: fadedAlpha when a tagged object lies under it on
// screen, else 1. The test works in pixels, so the distance between the two in depth plays no
// part.
float DrawListBuilder::FadeOver(const SpriteRenderer& sprite, const Placement& at) {
    if (sprite.fadeOverTag.empty()) return 1.0f;
    auto found = tagged_.find(sprite.fadeOverTag);
    // The tree is searched once per tag and frame, however many sprites ask. An empty result is
    // cached too, so a tag that nobody wears costs one search.
    if (found == tagged_.end()) {
        std::vector<Vec3> positions;
        std::vector<const GameObject*> open(scene_->Roots().begin(), scene_->Roots().end());
        while (!open.empty()) {
            const GameObject* o = open.back();
            open.pop_back();
            // Skipping the object before its children are pushed leaves out its whole subtree.
            if (!o->ActiveSelf()) continue;
            if (o->tag == sprite.fadeOverTag) positions.push_back(o->transform.Position());
            open.insert(open.end(), o->Children().begin(), o->Children().end());
        }
        found = tagged_.emplace(sprite.fadeOverTag, std::move(positions)).first;
    }
    // The bubble's reach on screen, a little wider than the picture, against the body's feet
    // and chest.
    const float reach = 0.75f * std::max(sprite.size.x * at.scale.x, sprite.size.y * at.scale.y);
    Vec2 centre, edge;
    // A second point, reach units to the camera's right, gives the radius in pixels at this depth.
    // If either point cannot be projected, the sprite stays unfaded.
    if (!ToScreen(at.position, centre) || !ToScreen(at.position + cameraRight_ * reach, edge)) return 1.0f;
    const float radius = (edge - centre).Length();
    for (Vec3 body : found->second) {
        for (float up : {0.0f, 1.0f}) {
            Vec2 p;
            if (ToScreen(body + Vec3{0, up, 0}, p) && (p - centre).Length() < radius) return sprite.fadedAlpha;
        }
    }
    return 1.0f;
}

// Files tail, disc and ring as one item 0.05 behind the picture. Inside the item nothing is
// sorted, so the order of the pushes decides what lies on top.
void DrawListBuilder::AddBubble(const SpriteRenderer& sprite, const Placement& at, float depth, float alpha) {
    Seen& seen = Remember(&sprite);
    // A change of picture restarts the clock that the ring runs on when the game does not set
    // ringLeft.
    if (seen.sprite != sprite.sprite) {
        seen.sprite = sprite.sprite;
        seen.spriteSince = scene_->time.time;
    }
    // A 1 x 1 picture gets a radius of 0.68, just short of its half diagonal of 0.71, so nearly
    // the whole picture lies on the disc.
    const float r = 0.68f * std::max(sprite.size.x, sprite.size.y);
    auto corners = [&](float radius, Vec2 centre, Vec3 out[4]) {
        Vec3 local[4] = {{centre.x - radius, centre.y - radius, 0}, {centre.x + radius, centre.y - radius, 0},
                         {centre.x + radius, centre.y + radius, 0}, {centre.x - radius, centre.y + radius, 0}};
        for (int k = 0; k < 4; ++k) out[k] = at.position + at.rotation * Scale(at.scale, local[k]);
    };
    const float uv[4] = {0, 0, 1, 1};
    const float circle[4] = {2, 1.0f, 2.0f, 2.0f};
    size_t first = worldScratch_.size();
    Vec3 c[4];
    // The bubble's tail points down at the head.
    corners(r * 0.3f, {0.35f * r, -0.85f * r}, c);
    Color bubble = *sprite.bubble;
    bubble.a *= alpha;
    PushQuad(worldScratch_, c, uv, bubble, {}, circle);
    corners(r, {0, 0}, c);
    PushQuad(worldScratch_, c, uv, bubble, {}, circle);
    float left = -1;
    // A share set by the game wins over the clock. Otherwise, with 20 seconds of patience and a
    // picture 5 seconds old, left is 0.75. With neither it stays at -1 and no ring is drawn.
    if (sprite.ringLeft >= 0) left = std::min(sprite.ringLeft, 1.0f);
    else if (sprite.patienceSeconds > 0)
        left = Clamp(1.0f - static_cast<float>(scene_->time.time - seen.spriteSince) / sprite.patienceSeconds, 0.0f, 1.0f);
    if (left >= 0) {
        // Blends each channel from red at 0 to green at 1: half the time left gives 0.625, 0.525,
        // 0.25.
        Color ring{0.95f + (0.3f - 0.95f) * left, 0.25f + (0.8f - 0.25f) * left, 0.2f + (0.3f - 0.2f) * left, alpha};
        const int dots = 32;
        // Rounded up, so the last dot stays until the time is over: 0.01 still shows one dot, 0.5
        // shows 16, and 0 shows none.
        int shown = static_cast<int>(std::ceil(left * dots));
        // Dots drop off at the end of the round first, so what is left still begins at the top.
        for (int i = 0; i < shown; ++i) {
            // Clockwise from the top, as a clock's hand runs.
            float a = 0.5f * kPi - 2.0f * kPi * (static_cast<float>(i) + 0.5f) / dots;
            corners(0.12f * r, {std::cos(a) * r * 1.08f, std::sin(a) * r * 1.08f}, c);
            PushQuad(worldScratch_, c, uv, ring, {}, circle);
        }
    }
    worldItems_.push_back({depth + 0.05f, resources_->White(), first, worldScratch_.size() - first});
}

// Must run before the first HUD rectangle is pushed, since world rectangles come first in the
// buffer.
void DrawListBuilder::FlushWorldQuads() {
    // Far to near, so that see-through edges blend over what is behind them.
    std::stable_sort(worldItems_.begin(), worldItems_.end(),
                     [](const WorldQuadItem& a, const WorldQuadItem& b) { return a.depth > b.depth; });
    for (const WorldQuadItem& item : worldItems_) {
        out_->quadVertices.insert(out_->quadVertices.end(), worldScratch_.begin() + static_cast<std::ptrdiff_t>(item.first),
                             worldScratch_.begin() + static_cast<std::ptrdiff_t>(item.first + item.count));
        // Items count vertices and runs count rectangles, hence the division by 4. The call has to
        // follow its copy at once, because AppendRun counts back from the end of the buffer.
        AppendRun(out_->worldRuns, item.texture, item.count / 4);
    }
}

// ---------------------------------------------------------------- HUD

void DrawListBuilder::CollectHud(const GameObject& object) {
    // HUD rectangles are not sorted: a parent is drawn before its children and an earlier sibling
    // before a later one, so the tree's order decides what covers what.
    if (!object.ActiveSelf()) return;
    const RectElement* rect = object.GetComponent<RectElement>();
    // A missing or disabled rectangle hides just this object's own drawing; its children are still
    // visited.
    if (rect && rect->enabled) {
        Vec3 p = object.transform.Position();
        Vec2 center{p.x, p.y};
        Vec2 size = rect->ScaledSize();
        const UiButton* button = object.GetComponent<UiButton>();
        if (button && !button->enabled) button = nullptr;
        // Buttons answer the pointer: dimmed when they cannot be pressed, darker while held.
        float shade = 1.0f;
        if (button && !button->interactable) shade = 0.6f;
        else if (button && static_cast<const void*>(button) == pressedButton_) shade = 0.82f;
        const UiImage* image = object.GetComponent<UiImage>();
        // A disabledColor with alpha 0 does not count as set, and the 0.6 shade applies instead.
        const bool disabledLook = button && !button->interactable && button->disabledColor.a > 0;
        // An enabled image takes the place of the button's own sprite, so the two are not drawn
        // over each other.
        if (image && image->enabled) {
            HudRect(center, size, disabledLook ? button->disabledColor : Shade(image->color, shade), image->sprite);
        } else if (button && !button->sprite.empty()) {
            HudRect(center, size, disabledLook ? button->disabledColor : Shade(button->color, shade), button->sprite);
        }
        if (const UiText* text = object.GetComponent<UiText>(); text && text->enabled && !text->text.empty()) {
            // Text grows with the object's world scale and the HUD's: font size 20 at scale 1 and
            // HUD scale 1.5 gives lines of 30 pixels.
            float scaleY = std::fabs(object.transform.LossyScale().y) * rect->HudScale();
            HudText(text->text, center, size, text->fontSize * scaleY, text->color, static_cast<int>(text->alignment));
        }
    }
    for (const GameObject* child : object.Children()) CollectHud(*child);
}

void DrawListBuilder::HudRect(Vec2 center, Vec2 size, Color color, const std::string& sprite) {
    // Empty or fully clear rectangles are dropped before they cost vertices or split a run.
    if (size.x <= 0 || size.y <= 0 || color.a <= 0) return;
    Vec2 h = size * 0.5f;
    Vec3 corners[4] = {{center.x - h.x, center.y - h.y, 0}, {center.x + h.x, center.y - h.y, 0},
                       {center.x + h.x, center.y + h.y, 0}, {center.x - h.x, center.y + h.y, 0}};
    const float uv[4] = {0, 0, 1, 1};
    // Starts out as a shape on the white texture; a real picture switches to mode 0 and its own
    // texture.
    float params[4] = {2, 0, size.x, size.y};
    unsigned int texture = resources_->White();
    // A 200 x 100 panel would get a radius of 20 and is held at 12, while a bar 10 pixels high
    // gets 2.
    if (sprite.empty()) {
        // Plain panels get softly rounded corners; thin bars stay nearly square.
        params[1] = std::min(12.0f, 0.2f * std::min(size.x, size.y));
    } else {
        Picture picture = resources_->SpritePicture(sprite);
        if (picture.kind == PictureKind::Texture) {
            params[0] = 0;
            texture = picture.texture;
        } else if (picture.kind == PictureKind::Circle) {
            params[1] = 0.5f * std::min(size.x, size.y);
        } else {
            // Rounder than a plain panel: a shorter side of 40 gives 12, and one of 100 gives the
            // limit of 24.
            params[1] = std::min(24.0f, 0.3f * std::min(size.x, size.y));
        }
    }
    PushQuad(out_->quadVertices, corners, uv, color, {}, params);
    AppendRun(out_->hudRuns, texture, 1);
}

void DrawListBuilder::HudText(const std::string& text, Vec2 center, Vec2 size, float lineHeight, Color color, int alignment) {
    if (lineHeight <= 0 || color.a <= 0) return;
    // The caller passes its alignment as a number, which has to match TextAlignment: 0 left, 1
    // centre, 2 right.
    auto align = static_cast<TextAlignment>(alignment);
    textScratch_.clear();
    resources_->LayoutText(text, lineHeight, align, size.x, FontFace::Bold, textScratch_);
    if (textScratch_.empty()) return;
    // The glyphs are laid out around an origin, which is put on the matching edge: with centre 100
    // and width 80, left text starts from 60 and right text ends at 140.
    float x = align == TextAlignment::Left ? center.x - size.x * 0.5f
                                           : (align == TextAlignment::Right ? center.x + size.x * 0.5f : center.x);
    bool rim = Luminance(color) > 0.5f;
    // Asks for 1.6 pixels at this line height, so the rim looks equally wide at different text
    // sizes until the limit of 0.4 takes over.
    const float params[4] = {1, rim ? std::min(resources_->OutlineWidth(1.6f, lineHeight, FontFace::Bold), 0.4f) : 0.0f, 0, 0};
    Color outline{0.12f, 0.1f, 0.12f, 0.75f * color.a};
    for (const TextQuad& q : textScratch_) {
        Vec3 corners[4] = {{x + q.x0, center.y + q.y0, 0}, {x + q.x1, center.y + q.y0, 0},
                           {x + q.x1, center.y + q.y1, 0}, {x + q.x0, center.y + q.y1, 0}};
        const float uv[4] = {q.u0, q.v0, q.u1, q.v1};
        PushQuad(out_->quadVertices, corners, uv, color, outline, params);
    }
    // Text reads the font atlas only: the bound picture may stay.
    AppendRun(out_->hudRuns, out_->hudRuns.empty() ? resources_->White() : out_->hudRuns.back().texture, textScratch_.size());
}

// Adds exactly four vertices, which the counting by fours elsewhere depends on. uv holds the first
// and the opposite corner: 0, 0, 1, 1 becomes (0,0), (1,0), (1,1), (0,1) along the corners.
void DrawListBuilder::PushQuad(std::vector<DrawList::QuadVertex>& out, const Vec3 corners[4], const float uv[4], Color color,
                          Color outline, const float params[4]) {
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int k = 0; k < 4; ++k) {
        DrawList::QuadVertex v;
        v.position[0] = corners[k].x;
        v.position[1] = corners[k].y;
        v.position[2] = corners[k].z;
        v.uv[0] = us[k];
        v.uv[1] = vs[k];
        v.color[0] = Byte(color.r);
        v.color[1] = Byte(color.g);
        v.color[2] = Byte(color.b);
        v.color[3] = Byte(color.a);
        v.outline[0] = Byte(outline.r);
        v.outline[1] = Byte(outline.g);
        v.outline[2] = Byte(outline.b);
        v.outline[3] = Byte(outline.a);
        // Repeated on all four corners; AppendRun reads the mode back from the first one.
        for (int p = 0; p < 4; ++p) v.params[p] = params[p];
        out.push_back(v);
    }
}

// Call it right after pushing, as the rectangles are taken to be the last ones in the buffer: with
// 40 vertices and 3 quads the first is number 7.
void DrawListBuilder::AppendRun(std::vector<DrawList::QuadRun>& runs, unsigned int texture, size_t quads) {
    if (quads == 0) return;
    size_t firstQuad = out_->quadVertices.size() / 4 - quads;
    // The quads of one call are of one kind.
    const int mode = std::clamp(static_cast<int>(out_->quadVertices[firstQuad * 4].params[0] + 0.5f), 0, DrawList::kQuadModes - 1);
    // Extends the last run when mode and texture match and its rectangles end where these begin: a
    // run of 5 from quad 2 takes in quads that start at 7. Fewer runs mean fewer draws, and the
    // order is unchanged.
    if (!runs.empty() && runs.back().mode == mode && runs.back().texture == texture &&
        runs.back().firstQuad + runs.back().quadCount == firstQuad) {
        runs.back().quadCount += quads;
        return;
    }
    runs.push_back({texture, mode, firstQuad, quads});
}

}  // namespace eng
