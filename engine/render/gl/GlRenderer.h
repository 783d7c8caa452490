#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Mat4.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/TextRenderer.h"

namespace eng {

class GameObject;
class ParticleEffect;
class Renderer;
class Scene;
class SpriteRenderer;
class WorldText;

/// What the last Draw did (for the bench mode and tests).
struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;  ///< meshes drawn after culling
    int culled = 0;         ///< meshes outside the view
    int quads = 0;          ///< sprite, text, particle and HUD rectangles
    size_t meshUploads = 0; ///< meshes held in GL
};

/// Draws a scene with OpenGL 3.3 core (the part that OpenGL ES 3.0 / WebGL2 shares): the
/// main camera's view of every active MeshRenderer / SkinnedMeshRenderer (flat-lit with one
/// directional light and a sky/ground ambient, material colour times texture, instanced by
/// mesh and texture), sprites, world text and particle bursts, then the HUD (UiImage, UiButton
/// sprites, UiText) in screen pixels over it. Needs a current GL context for its whole life;
/// Release frees its GL objects while that context is still current.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Compiles the shaders and loads the fonts; pictures are read from `assetsRoot` (the
    /// assets folder) as they are first drawn. Throws RenderError (one line) when a shader does
    /// not build or no font can be read.
    void Init(const std::string& assetsRoot);
    bool IsReady() const { return ready_; }

    /// Draws one frame into the current framebuffer of `width` x `height` pixels. Without a
    /// main camera only the background and the HUD are drawn. The HUD is laid out in the
    /// scene's UiSystem screen size when it has one (stretched to the framebuffer), else in
    /// the framebuffer's pixels.
    void Draw(const Scene& scene, int width, int height);

    const RenderStats& Stats() const { return stats_; }
    TextRenderer& Text() { return text_; }
    GlTextureCache& Textures() { return textures_; }
    const GlMeshCache* Meshes() const { return meshes_.get(); }

    /// Shown when there is no camera.
    static constexpr Color kBackground{0.53f, 0.77f, 0.92f, 1.0f};

    void Release();

private:
    struct MeshInstance {
        float position[4];
        float rotation[4];
        float scale[4];
        float color[4];
    };
    struct MeshItem {
        GpuMesh* mesh;
        unsigned int texture;  // 0: plain colour
        bool repeat;
        bool mirrored;
        float depth;   // of the centre along the view
        float radius;  // world units
        MeshInstance instance;
    };
    struct MeshGroup {
        GpuMesh* mesh;
        unsigned int texture;
        bool repeat;
        bool mirrored;
        size_t firstInstance;
        size_t count;
        float farthest;  // depth + radius of its farthest member
    };
    struct QuadVertex {
        float position[3];
        float uv[2];
        std::uint8_t color[4];
        std::uint8_t outline[4];
        float params[4];  // mode, radius or outline width, shape size x, y
    };
    struct WorldQuadItem {
        float depth;
        unsigned int texture;
        size_t first;  // in worldScratch_
        size_t count;
    };
    struct QuadRun {
        unsigned int texture;
        int mode;  // which quad program: picture, text, shape, soft disc
        size_t firstQuad;
        size_t quadCount;
    };
    struct Placement {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };

    void BuildPrograms();
    // The motions of the character being walked through, for its body parts.
    struct PoseContext {
        bool animated = false;
        std::uint32_t motions = 0;
        float seconds = 0;
        std::uint32_t identity = 0;  // of the character, for its look
        float sinceCarryChange = 1e9f;  // seconds since it took or gave a dish
    };
    // What the renderer remembers of an object between frames, to animate changes it sees
    // (a dish taken, an order shown, a tag turned). Render state only; the game never sees it.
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
    void AddBubble(const SpriteRenderer& sprite, const Placement& at, float depth);
    void CollectWorld(const GameObject& object, const Placement& parent, const PoseContext& pose);
    void AddMesh(const Placement& at, const Mesh& mesh, const Renderer& renderer, std::optional<Color> color = {});
    void AddShadow(Vec3 at, float radius, float opacity);
    void AddSprite(const SpriteRenderer& sprite, const Placement& at);
    void AddWorldText(const WorldText& text, const Placement& at);
    void AddParticles(const ParticleEffect& effect, const Placement& at);
    void CollectHud(const GameObject& object);
    void GroupMeshes(std::vector<MeshItem>& items, bool opaque);
    void DrawMeshGroups(size_t first, size_t end);
    void DrawQuadRuns(const std::vector<QuadRun>& runs, const Mat4& viewProj);
    void FlushWorldQuads();

    // Quad building: corners bottom-left, bottom-right, top-right, top-left.
    void PushQuad(std::vector<QuadVertex>& out, const Vec3 corners[4], const float uv[4], Color color, Color outline,
                  const float params[4]);
    void AppendRun(std::vector<QuadRun>& runs, unsigned int texture, size_t quads);
    void HudRect(Vec2 center, Vec2 size, Color color, const std::string& sprite);
    void HudText(const std::string& text, Vec2 center, Vec2 size, float lineHeight, Color color, int alignment);
    void EnsureQuadIndices(size_t quads);

    bool ready_ = false;
    std::string assetsRoot_;
    GlProgram meshProgram_;       // textured
    GlProgram meshPlainProgram_;  // colour only: saves a texture fetch per pixel
    static constexpr int kQuadModes = 4;
    GlProgram quadPrograms_[kQuadModes];
    int meshViewProj_ = -1;
    int meshPlainViewProj_ = -1;
    int quadViewProj_[kQuadModes] = {-1, -1, -1, -1};
    unsigned int instanceBuffer_ = 0;
    unsigned int quadVao_ = 0, quadBuffer_ = 0, quadIndexBuffer_ = 0;
    size_t quadIndexCapacity_ = 0;
    unsigned int samplerRepeat_ = 0, samplerClamp_ = 0;
    std::unique_ptr<GlMeshCache> meshes_;
    GlTextureCache textures_;
    TextRenderer text_;
    RenderStats stats_;
    std::uint64_t frame_ = 0;

    // Per-frame state and scratch, kept to reuse their memory.
    const Scene* scene_ = nullptr;
    Mat4 viewProj_;
    float planes_[6][4] = {};
    Vec3 cameraPosition_, cameraForward_, cameraRight_, cameraUp_;
    int hudWidth_ = 0, hudHeight_ = 0;
    const void* pressedButton_ = nullptr;
    std::vector<MeshItem> opaque_, transparent_;
    std::vector<MeshInstance> instances_;
    std::vector<MeshGroup> groups_;
    std::vector<QuadVertex> worldScratch_, quadVertices_;
    std::vector<WorldQuadItem> worldItems_;
    std::vector<QuadRun> worldRuns_, hudRuns_;
    std::vector<TextQuad> textScratch_;
    std::unordered_map<const void*, Seen> seen_;
    std::vector<Burst> bursts_;
    std::vector<const ParticleEffect*> screenEffects_;
};

}  // namespace eng
