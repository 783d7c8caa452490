#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

/// An RGBA8 picture in memory, rows top-down (as PNG files store them).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< width * height * 4 bytes

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
    const std::uint8_t* Pixel(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }

    /// Most pixels a picture file may hold (4096 x 4096): a larger one is refused, not read.
    static constexpr int64_t kMaxPixels = int64_t{4096} * 4096;
    /// Reads a picture file's header only. Empty when it is a picture within kMaxPixels, else
    /// why not, to follow the file's name in a message.
    static std::string CheckFile(const std::string& path);
    /// Reads a PNG (or any format stb_image knows) as RGBA. False, with `error` set, when the
    /// file is missing, unreadable or larger than kMaxPixels.
    static bool LoadFile(const std::string& path, Image& out, std::string* error = nullptr);
    /// Writes a PNG; false when the file cannot be written.
    bool SavePng(const std::string& path) const;
};

}  // namespace eng
