/*
 * Turns picture names into GL textures and remembers the answer for each name. A first request
 * tries a file, then the registered pictures, then the generated ones, and Upload puts the result
 * into GL; sprites may instead get a shape kind. Materials and sprites have separate maps, so a
 * name used both ways is uploaded twice, with mipmaps only for the material. Misses are stored as
 * well, so a picture added under a name already asked for is not seen until Release empties the
 * maps.
 */
#include "engine/render/gl/GlTextureCache.h"

#include "engine/scene/AssetRef.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/ProceduralPictures.h"

namespace eng {

namespace {

// Adding 127 before the division rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
// Alpha 255 leaves a channel as it was, and alpha 0 makes it 0, so linear filtering picks up no
// colour from invisible pixels.
void Premultiply(Image& image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        unsigned a = image.rgba[i + 3];
        for (size_t k = 0; k < 3; ++k) image.rgba[i + k] = static_cast<std::uint8_t>((image.rgba[i + k] * a + 127) / 255);
    }
}

bool Contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

constexpr int kHalfSizeFrom = 256;

}  // namespace

GlTextureCache::~GlTextureCache() = default;

// With an empty root no file is read, and callers go on to registered and generated pictures.
bool GlTextureCache::LoadAsset(const std::string& name, Image& out) const {
    if (name.empty() || name[0] == '@' || assetsRoot_.empty()) return false;
    // Picture names come from scene files: never read outside the assets folder.
    if (!IsSafeAssetPath(name)) return false;
    return Image::LoadFile(assetsRoot_ + "/" + name, out, nullptr);
}

// Works on a copy, so the caller's image keeps its straight alpha and row order. The new texture
// stays bound to GL_TEXTURE_2D on return, which MaterialTexture relies on.
unsigned int GlTextureCache::Upload(const Image& source, bool mipmaps) {
    Image image = source;
    Premultiply(image);
    // Pictures are stored top row first; GL's v = 0 is the bottom row.
    std::vector<std::uint8_t> flipped(image.rgba.size());
    const size_t stride = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.rgba[static_cast<size_t>(y) * stride], stride,
                    &flipped[static_cast<size_t>(image.height - 1 - y) * stride]);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        // Nearest mip level, filtered within it: floors at a slant without the cost of trilinear.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return id;
}

unsigned int GlTextureCache::White() {
    if (!white_) {
        Image w(1, 1);
        w.rgba = {255, 255, 255, 255};
        white_ = Upload(w, true);  // complete for the mipmapping samplers too
    }
    return white_;
}

unsigned int GlTextureCache::MaterialTexture(const std::string& name) {
    auto it = materials_.find(name);
    if (it != materials_.end()) return it->second;
    Image image;
    bool found = LoadAsset(name, image) || pictures_.Make(name, image) || ProceduralPictures::Pattern(name, image) ||
                 ProceduralPictures::Icon(name, image);
    unsigned int id = 0;
    if (found) {
        // Upload leaves this texture bound, so the base level set below applies to it. Both sides
        // must reach the limit: 256 x 256 is drawn from its 128 x 128 level, while 512 x 128 keeps
        // its full size.
        id = Upload(image, true);
        // Surfaces are drawn from one level (choosing a level per pixel costs software GL
        // about 7 % of its frame): for a big picture the half-size one, whose texels are about a
        // pixel on the floors and walls of the game's camera.
        if (image.width >= kHalfSizeFrom && image.height >= kHalfSizeFrom)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 1);
    } else {
        Log::Debug("render: no picture for texture '", name, "', drawing plain colour");
        // Many names can share this one id, which is why Release compares against white_ before
        // deleting.
        id = White();
    }
    materials_.emplace(name, id);
    return id;
}

Picture GlTextureCache::SpritePicture(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    Picture picture;
    Image image;
    std::string base = ProceduralPictures::BaseName(name);
    if (LoadAsset(name, image) || pictures_.Make(name, image)) {
        picture.texture = Upload(image, false);
        picture.aspect = static_cast<float>(image.width) / static_cast<float>(image.height);
    } else if (Contains(base, "button") || Contains(base, "panel") || Contains(base, "rounded") || Contains(base, "box")) {
        // Matched anywhere in the name, so "checkbox" becomes a box here before Icon could find
        // its "check".
        picture.kind = PictureKind::RoundedRect;
    } else if (base == "circle" || base == "dot" || base == "disc") {
        picture.kind = PictureKind::Circle;
    } else if (ProceduralPictures::Icon(name, image) || ProceduralPictures::Pattern(name, image)) {
        picture.texture = Upload(image, false);
        picture.aspect = static_cast<float>(image.width) / static_cast<float>(image.height);
    } else {
        Log::Debug("render: no picture for sprite '", name, "', drawing a plain rounded square");
        picture.kind = PictureKind::RoundedRect;
    }
    sprites_.emplace(name, picture);
    return picture;
}

// The shared white texture is skipped in both loops and deleted once after them. Clearing the maps
// and white_ makes later requests upload afresh instead of returning dead ids.
void GlTextureCache::Release() {
    for (auto& [name, id] : materials_)
        if (id != white_) glDeleteTextures(1, &id);
    for (auto& [name, p] : sprites_)
        if (p.texture && p.texture != white_) glDeleteTextures(1, &p.texture);
    if (white_) glDeleteTextures(1, &white_);
    materials_.clear();
    sprites_.clear();
    white_ = 0;
}

}  // namespace eng
