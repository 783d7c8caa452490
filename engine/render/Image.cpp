/*
 * Reads picture files into RGBA8 memory and writes them as PNG through stb. The pixel limit is
 * checked from the header before decoding, so an oversized picture is turned down before memory
 * for its pixels is needed. CheckFile answers with a reason, where empty text means the file may
 * be loaded; LoadFile asks it first and puts the path in front of the reason.
 */
#include "engine/render/Image.h"

#include <cstdio>
#include <cstring>

// Private copies: other modules may carry their own stb implementations.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace eng {

namespace {

// A PNG's size from its header; false when it is not a PNG. stb refuses very large ones
// as an "unknown image type", which would hide why.
bool PngSize(const std::string& path, int64_t& w, int64_t& h) {
    // 24 bytes reach just past the size: an 8-byte signature, a 4-byte chunk length, "IHDR", then
    // the width at 16 and the height at 20.
    unsigned char b[24];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    // The count is tested first because a short read leaves the rest of `b` unset.
    if (got < sizeof b || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        // Each byte is widened before its shift, so a top byte of 0x80 or more does not turn the
        // number negative.
        return (int64_t{b[at]} << 24) | (int64_t{b[at + 1]} << 16) | (int64_t{b[at + 2]} << 8) | int64_t{b[at + 3]};
    };
    w = be32(16);
    h = be32(20);
    return true;
}

}  // namespace

std::string Image::CheckFile(const std::string& path) {
    int64_t pw = 0, ph = 0;
    int w = 0, h = 0, channels = 0;
    if (PngSize(path, pw, ph)) {
        if (pw * ph > kMaxPixels)
            return "is " + std::to_string(pw) + " x " + std::to_string(ph) + " pixels; at most " +
                   std::to_string(kMaxPixels) + " (4096 x 4096) are drawn";
    }
    if (!stbi_info(path.c_str(), &w, &h, &channels)) return std::string("is not a picture that can be read (") + stbi_failure_reason() + ")";
    // The cast makes the product 64-bit. Exactly 4096 x 4096 passes; 4096 x 4097 does not.
    if (static_cast<int64_t>(w) * h > kMaxPixels)
        return "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " + std::to_string(kMaxPixels) +
               " (4096 x 4096) are drawn";
    return {};
}

bool Image::LoadFile(const std::string& path, Image& out, std::string* error) {
    if (std::string why = CheckFile(path); !why.empty()) {
        if (error) *error = "cannot read picture " + path + ": " + why;
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = "cannot read picture " + path + ": " + stbi_failure_reason();
        return false;
    }
    // `out` is touched only once decoding has succeeded, so a failed load keeps the earlier
    // picture.
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // The pixels were copied by assign, and stb's buffer is the caller's to free.
    stbi_image_free(data);
    return true;
}

bool Image::SavePng(const std::string& path) const {
    if (Empty()) return false;
    // The last argument is the bytes from one row to the next; rows lie without gaps.
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace eng
