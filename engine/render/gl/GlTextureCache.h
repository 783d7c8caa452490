#pragma once
#include <string>
#include <unordered_map>

#include "engine/render/draw/DrawList.h"
#include "engine/render/gl/Image.h"

namespace eng {

/// GL textures by name, made on first use and kept. Material textures come from PNG files
/// under the assets folder or are generated ("@wood", or any name whose file is missing and
/// that names a known pattern); sprites likewise, with generated icons for food and symbols.
/// Every texture is stored with premultiplied alpha. Needs a current GL context.
class GlTextureCache {
public:
    explicit GlTextureCache(std::string assetsRoot = "") : assetsRoot_(std::move(assetsRoot)) {}
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    void SetAssetsRoot(std::string root) { assetsRoot_ = std::move(root); }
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
    std::unordered_map<std::string, unsigned int> materials_;
    std::unordered_map<std::string, Picture> sprites_;
    unsigned int white_ = 0;
};

}  // namespace eng
