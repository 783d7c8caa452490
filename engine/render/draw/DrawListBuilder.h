#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/draw/DrawList.h"

namespace eng {

class GameObject;
class ParticleEffect;
class Renderer;
class Scene;
class SpriteRenderer;
class WorldText;

/// Turns a scene into one frame's DrawList, without GL: the main camera's view of every active
/// MeshRenderer / SkinnedMeshRenderer (culled to the view, posed by the characters' motions),
/// blob shadows, sprites and order bubbles, world text, particle bursts, then the HUD (UiImage,
/// UiButton sprites, UiText) in screen pixels and the on-screen confetti over it. It remembers
/// what it saw between frames (a dish taken, an order shown, a tag turned) to animate the
/// change; the game never sees that state.
class DrawListBuilder {
public:
    /// Shown when there is no camera.
    static constexpr Color kBackground{0.53f, 0.77f, 0.92f, 1.0f};

    /// The frame of `scene` for a framebuffer of `width` x `height` pixels, into `out`. Without
    /// a main camera only the HUD is listed. The HUD is laid out in the scene's UiSystem screen
    /// size when it has one, else in the framebuffer's pixels.
    void Build(const Scene& scene, int width, int height, DrawResources& resources, DrawList& out);

private:
    struct MeshItem {
        const DrawMesh* mesh;
        unsigned int texture;  // 0: plain colour
        bool repeat;
        bool nearest;
        bool mirrored;
        float depth;   // of the centre along the view
        float radius;  // world units
        int groundLayer;  // > 0: drawn first, by layer
        DrawList::MeshInstance instance;
    };
    struct WorldQuadItem {
        float depth;
        unsigned int texture;
        size_t first;  // in worldScratch_
        size_t count;
    };
    struct Placement {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    // The motions of the character being walked through, for its body parts.
    struct PoseContext {
        bool animated = false;
        std::uint32_t motions = 0;
        float seconds = 0;
        std::uint32_t identity = 0;  // of the character, for its look
        float sinceCarryChange = 1e9f;  // seconds since it took or gave a dish
    };
    // What is remembered of an object between frames, to animate changes seen.
    struct Seen {
        std::uint64_t frame = 0;
        int carried = -1;
        double changedAt = -100;
        std::string tag;
        bool tagKnown = false;
        std::string sprite;
        double spriteSince = 0;
    };
    // A burst left behind where something happened (a note collected).
    struct Burst {
        Vec3 position;
        Color color;
        int count;
        double start;
        float duration;
        std::uint32_t seed;
    };

    Seen& Remember(const void* key);
    void AddBurstQuads(Vec3 position, float scale, float t, float duration, int count, Color color, std::uint32_t seed);
    void AddScreenConfetti(const ParticleEffect& effect);
    void AddConfettiShower(const ParticleEffect& effect);
    void AddBubble(const SpriteRenderer& sprite, const Placement& at, float depth, float alpha);
    /// How much of its alpha a sprite keeps: less while an object with its fadeOverTag is under it.
    float FadeOver(const SpriteRenderer& sprite, const Placement& at);
    /// Pixel position of a world point (x, y) and whether it is in front of the camera.
    bool ToScreen(Vec3 world, Vec2& pixel) const;
    void CollectWorld(const GameObject& object, const Placement& parent, const PoseContext& pose);
    void AddMesh(const Placement& at, const Mesh& mesh, const Renderer& renderer, std::optional<Color> color = {},
                 int groundLayer = 0);
    void AddShadow(Vec3 at, float radius, float opacity);
    void AddSprite(const SpriteRenderer& sprite, const Placement& at);
    void AddWorldText(const WorldText& text, const Placement& at);
    void AddParticles(const ParticleEffect& effect, const Placement& at);
    void CollectHud(const GameObject& object);
    enum class Pass { Ground, Opaque, Transparent };
    void GroupMeshes(std::vector<MeshItem>& items, Pass pass);
    void FlushWorldQuads();

    // Quad building: corners bottom-left, bottom-right, top-right, top-left.
    void PushQuad(std::vector<DrawList::QuadVertex>& out, const Vec3 corners[4], const float uv[4], Color color,
                  Color outline, const float params[4]);
    void AppendRun(std::vector<DrawList::QuadRun>& runs, unsigned int texture, size_t quads);
    void HudRect(Vec2 center, Vec2 size, Color color, const std::string& sprite);
    void HudText(const std::string& text, Vec2 center, Vec2 size, float lineHeight, Color color, int alignment);

    std::uint64_t frame_ = 0;
    std::unordered_map<const void*, Seen> seen_;
    std::vector<Burst> bursts_;

    // Per-frame state and scratch, kept to reuse their memory.
    const Scene* scene_ = nullptr;
    DrawResources* resources_ = nullptr;
    DrawList* out_ = nullptr;
    float planes_[6][4] = {};
    Vec3 cameraPosition_, cameraForward_, cameraRight_, cameraUp_;
    int viewWidth_ = 0, viewHeight_ = 0;
    /// This frame's positions of the objects carrying a tag sprites fade over, found once a tag.
    std::unordered_map<std::string, std::vector<Vec3>> tagged_;
    const void* pressedButton_ = nullptr;
    std::vector<MeshItem> ground_, opaque_, transparent_;
    std::vector<DrawList::QuadVertex> worldScratch_;
    std::vector<WorldQuadItem> worldItems_;
    std::vector<TextQuad> textScratch_;
    std::vector<const ParticleEffect*> screenEffects_;
};

}  // namespace eng
