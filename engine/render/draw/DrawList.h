#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/BoundingBox.h"
#include "engine/render/Color.h"
#include "engine/render/Mat4.h"
#include "engine/render/TextAlignment.h"

namespace eng {

struct Mesh;

/// How a sprite or HUD picture is drawn: a texture, or a shape the quad shader draws itself
/// (rounded panels keep their corner radius at any stretch; circles stay round).
enum class PictureKind { Texture, RoundedRect, Circle };

struct Picture {
    PictureKind kind = PictureKind::Texture;
    unsigned int texture = 0;  ///< texture (premultiplied alpha) for PictureKind::Texture
    float aspect = 1;          ///< width / height of the picture
};

/// One glyph of laid-out text: a rectangle in the text's own plane (y up, units of the line
/// height asked for) and its texture rectangle in the font atlas (0..1, v = 0 at the atlas's
/// first row).
struct TextQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

/// Which face of the renderer's fonts.
enum class FontFace { Regular = 0, Bold = 1 };

/// A mesh as the draw list knows it: where it is held for drawing (the address is its key) and
/// its extent, for culling and for drawing near things first.
struct DrawMesh {
    BoundingBox bounds;  ///< local space
    float radius = 0;    ///< of a sphere around bounds.center that holds every vertex
};

/// What building a draw list asks of the side that draws: meshes, textures and text layout.
/// Textures are plain numbers to the list (the GL side's texture names); 0 is none.
class DrawResources {
public:
    virtual ~DrawResources() = default;
    /// The mesh as held for drawing; nullptr for an empty or malformed one (nothing to draw).
    virtual const DrawMesh* FindMesh(const Mesh& mesh) = 0;
    /// The texture of a material's picture; White() when there is no such picture.
    virtual unsigned int MaterialTexture(const std::string& name) = 0;
    virtual Picture SpritePicture(const std::string& name) = 0;
    /// A 1 x 1 opaque white texture: shapes and plain rectangles use it.
    virtual unsigned int White() = 0;
    /// Lays text out around the origin (see TextRenderer::Layout); appends to `out`.
    virtual void LayoutText(const std::string& utf8, float lineHeight, TextAlignment alignment, float maxWidth,
                            FontFace face, std::vector<TextQuad>& out) = 0;
    /// Distance-field units per pixel of outline (see TextRenderer::OutlineWidth).
    virtual float OutlineWidth(float pixels, float lineHeightPixels, FontFace face) const = 0;
};

/// One frame as the GL side submits it: mesh instances grouped into instanced draws (opaque
/// groups first, then see-through ones far to near), then flat rectangles (the world's, far to
/// near, then the HUD's) in runs that share a texture and a kind.
struct DrawList {
    /// Kinds of rectangle, each its own program: picture 0, text 1, shape 2, soft disc 3.
    static constexpr int kQuadModes = 4;
    static constexpr int kShapeMode = 2;

    /// A transform as the shader rebuilds it (position, rotation, lossy scale) and a colour.
    struct MeshInstance {
        float position[4];
        float rotation[4];
        float scale[4];
        float color[4];
    };
    struct MeshGroup {
        const DrawMesh* mesh;
        unsigned int texture;  // 0: plain colour
        bool repeat;
        bool nearest;  // sampled texel by texel (FilterMode::Nearest)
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
    struct QuadRun {
        unsigned int texture;
        int mode;  // the kind of its rectangles
        size_t firstQuad;
        size_t quadCount;
    };

    bool hasCamera = false;
    Color background;
    Mat4 viewProj;
    int hudWidth = 0, hudHeight = 0;  ///< the HUD's pixels (stretched over the framebuffer)

    std::vector<MeshInstance> instances;
    std::vector<MeshGroup> groups;
    size_t groundGroups = 0;  ///< groups before this lie on the ground: in order, no depth test
    size_t opaqueGroups = 0;  ///< groups before this are opaque
    std::vector<QuadVertex> quadVertices;  ///< four corners a rectangle: world first, then HUD
    std::vector<QuadRun> worldRuns, hudRuns;
    int culled = 0;  ///< meshes outside the view

    void Clear();
};

}  // namespace eng
