#pragma once
#include <string>
#include <unordered_map>

#include "engine/render/draw/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/PictureLibrary.h"

namespace eng {

/// GL textures by name, made on first use and kept. Material textures come from PNG files
/// under the assets folder, from the pictures the game registered, or are generated ("@wood",
/// or any name whose file is missing and that names a known pattern); sprites likewise, with
/// generated symbols.
/// Every texture is stored with premultiplied alpha. Needs a current GL context.
class GlTextureCache {
public:
    explicit GlTextureCache(std::string assetsRoot = "") : assetsRoot_(std::move(assetsRoot)) {}
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    void SetAssetsRoot(std::string root) { assetsRoot_ = std::move(root); }
    /// The game's pictures by name; add them before the first frame that shows them.
    PictureLibrary& Pictures() { return pictures_; }
    /// A texture for a material (mipmapped, for tiling surfaces). Unknown names are white.
    unsigned int MaterialTexture(const std::string& name);
    /// A picture for a sprite or a HUD image.
    Picture SpritePicture(const std::string& name);
    /// 1 x 1 opaque white.
    unsigned int White();
    /// Frees every texture (the context must still be current).
    void Release();
    /// Reads the PNG `name` from the assets folder; false for generated names ("@..."), missing
    /// files, and names that would leave the folder (absolute, or with ".."). Needs no GL.
    bool LoadAsset(const std::string& name, Image& out) const;

private:
    unsigned int Upload(const Image& image, bool mipmaps);

    std::string assetsRoot_;
    PictureLibrary pictures_;
    std::unordered_map<std::string, unsigned int> materials_;
    std::unordered_map<std::string, Picture> sprites_;
    unsigned int white_ = 0;
};

}  // namespace eng
