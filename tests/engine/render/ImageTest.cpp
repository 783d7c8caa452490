#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tests/support/TempPath.h"

namespace eng {
namespace {

// A PNG's signature and header chunk only: enough for the size to be read, not the pixels.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string b = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
    };
    be32(13);
    b += "IHDR";
    be32(width);
    be32(height);
    b += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    be32(0);                                      // the checksum, not looked at for the size
    return b;
}

// A picture's size is read from its header before anything is decoded: one larger than the
// bound is refused with its size, not drawn plain (or at the cost of gigabytes).
TEST(Image, PicturesLargerThanTheBoundAreRefusedBeforeDecoding) {
    const std::string small = testing_support::TempPath("small.png");
    Image(2, 3).SavePng(small);
    const struct {
        const char* name;
        std::string bytes;  // empty: the file written by SavePng
        std::string says;
    } cases[] = {
        {"within the bound", "", ""},
        {"8000 x 8000", PngHeader(8000, 8000), "is 8000 x 8000 pixels; at most 16777216 (4096 x 4096) are drawn"},
        {"20000 x 20000", PngHeader(20000, 20000), "is 20000 x 20000 pixels"},
        {"not a picture", "RIFF....WAVE", "is not a picture that can be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = small;
        if (!c.bytes.empty()) {
            path = testing_support::TempPath("case.png");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        }
        const std::string why = Image::CheckFile(path);
        Image image;
        std::string error;
        const bool loaded = Image::LoadFile(path, image, &error);
        if (c.says.empty()) {
            EXPECT_EQ(why, "");
            EXPECT_TRUE(loaded) << error;
            EXPECT_EQ(image.width * image.height, 6);
        } else {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace eng
