#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Mat4.h"
#include "engine/render/draw/DrawList.h"
#include "engine/render/draw/DrawListBuilder.h"
#include "engine/render/gl/GlMeshCache.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/gl/TextRenderer.h"

namespace eng {

class Scene;

/// What the last Draw did (for the bench mode and tests).
struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;  ///< meshes drawn after culling
    int culled = 0;         ///< meshes outside the view
    int quads = 0;          ///< sprite, text, particle and HUD rectangles
    size_t meshUploads = 0; ///< meshes held in GL
};

/// Draws a scene with OpenGL 3.3 core (the part that OpenGL ES 3.0 / WebGL2 shares): a
/// DrawListBuilder lists the frame, this submits it. Meshes are flat-lit with one directional
/// light and a sky/ground ambient, material colour times texture, instanced by mesh and
/// texture; flat rectangles (sprites, text, particles, the HUD) go in one vertex buffer, each
/// kind with its own program. Needs a current GL context for its whole life; Release frees its
/// GL objects while that context is still current.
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
    /// The pictures the game draws for itself (its dishes, its money), found by exact name after
    /// the assets folder; add them before the first frame that shows them.
    PictureLibrary& Pictures() { return textures_.Pictures(); }
    bool IsReady() const { return ready_; }

    /// Draws one frame into the current framebuffer of `width` x `height` pixels. Without a
    /// main camera only the background and the HUD are drawn. The HUD is laid out in the
    /// scene's UiSystem screen size when it has one (stretched to the framebuffer), else in
    /// the framebuffer's pixels.
    void Draw(const Scene& scene, int width, int height);
    /// Draw in two halves, so that a caller can list the next frame while GL still draws the
    /// last one: Prepare lists the frame (CPU work, and uploads of anything not yet in GL);
    /// Submit draws what was prepared and flushes it to GL. Submit without a Prepare since the
    /// last Submit draws nothing.
    void Prepare(const Scene& scene, int width, int height);
    void Submit();

    const RenderStats& Stats() const { return stats_; }
    TextRenderer& Text() { return text_; }
    GlTextureCache& Textures() { return textures_; }
    const GlMeshCache* Meshes() const { return meshes_.get(); }
    /// The list the last Draw submitted.
    const DrawList& LastList() const { return list_; }

    /// Shown when there is no camera.
    static constexpr Color kBackground = DrawListBuilder::kBackground;

    void Release();

private:
    // The caches as the list builder sees them.
    struct Resources : DrawResources {
        explicit Resources(GlRenderer& r) : renderer(r) {}
        const DrawMesh* FindMesh(const Mesh& mesh) override;
        unsigned int MaterialTexture(const std::string& name) override;
        Picture SpritePicture(const std::string& name) override;
        unsigned int White() override;
        void LayoutText(const std::string& utf8, float lineHeight, TextAlignment alignment, float maxWidth, FontFace face,
                        std::vector<TextQuad>& out) override;
        float OutlineWidth(float pixels, float lineHeightPixels, FontFace face) const override;
        GlRenderer& renderer;
    };

    void BuildPrograms();
    void DrawMeshGroups(size_t first, size_t end);
    static constexpr size_t kTrianglesPerFlush = 2000;
    void DrawQuadRuns(const std::vector<DrawList::QuadRun>& runs, const Mat4& viewProj, bool hud);
    void EnsureQuadIndices(size_t quads);

    bool ready_ = false;
    std::string assetsRoot_;
    GlProgram meshProgram_;       // textured
    GlProgram meshPlainProgram_;  // colour only: saves a texture fetch per pixel
    // One program a kind of rectangle, and one more for the HUD's shapes, whose pixel size is
    // a uniform instead of derivatives.
    static constexpr int kHudShapeProgram = DrawList::kQuadModes;
    static constexpr int kQuadPrograms = DrawList::kQuadModes + 1;
    GlProgram quadPrograms_[kQuadPrograms];
    int meshViewProj_ = -1;
    int meshPlainViewProj_ = -1;
    int quadViewProj_[kQuadPrograms] = {-1, -1, -1, -1, -1};
    int hudPixel_ = -1;
    unsigned int instanceBuffer_ = 0;
    unsigned int quadVao_ = 0, quadBuffer_ = 0, quadIndexBuffer_ = 0;
    size_t quadIndexCapacity_ = 0;
    /// Material samplers by wrap (clamp 0, repeat 1) and filter (linear 0, nearest 1): index
    /// repeat * 2 + nearest.
    unsigned int samplers_[4] = {};
    std::unique_ptr<GlMeshCache> meshes_;
    GlTextureCache textures_;
    TextRenderer text_;
    RenderStats stats_;
    bool prepared_ = false;
    int width_ = 0, height_ = 0;  // of the prepared frame
    std::uint64_t frame_ = 0;
    DrawListBuilder builder_;
    DrawList list_;
};

}  // namespace eng
