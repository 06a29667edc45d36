// Window regions saved as PNG: the pixel rectangle that OpenGL reads, and images that come out
// the right way up.
#include <trovoplotter/ui/png_snapshot.hpp>

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace trovoplotter {
namespace {

TEST(PngSnapshot, FramebufferRectCountsFromTheBottomAndCoversPartPixels) {
    struct Case {
        ImVec2 min, max, scale;
        PixelRect expected;
    } cases[] = {
        {{10, 20}, {110, 70}, {1, 1}, {10, 730, 100, 50}},         // a 800 pixel high framebuffer
        {{10.5f, 20.5f}, {110.2f, 70.2f}, {1, 1}, {10, 729, 101, 51}},
        {{10, 20}, {110, 70}, {2, 2}, {20, 660, 200, 100}},        // two pixels per point
        {{-5, -5}, {2000, 900}, {1, 1}, {0, 0, 1000, 800}},        // clipped to the framebuffer
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framebuffer_rect(c.min, c.max, c.scale, 1000, 800), c.expected)
            << c.min.x << "," << c.min.y << " - " << c.max.x << "," << c.max.y << " x" << c.scale.x;
    }
}

TEST(PngSnapshot, RowsReadBackBottomFirstAreWrittenTopFirst) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "png_snapshot_test.png";
    // Two pixels wide, three high; the first row read back is the bottom one.
    const std::vector<std::uint8_t> bottom_up = {
        1, 0, 0, 255, 2, 0, 0, 255,  // bottom
        3, 0, 0, 255, 4, 0, 0, 255,
        5, 0, 0, 255, 6, 0, 0, 255,  // top
    };
    ASSERT_TRUE(write_png_bottom_up(path, 2, 3, bottom_up).ok());
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
    const std::vector<int> reds = {pixels[0], pixels[4], pixels[8], pixels[12], pixels[16], pixels[20]};
    EXPECT_EQ(reds, (std::vector<int>{5, 6, 3, 4, 1, 2}));
    stbi_image_free(pixels);
    std::filesystem::remove(path);

    const auto failed = write_png_bottom_up("/nonexistent-dir/x.png", 2, 3, bottom_up);
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_FALSE(write_png_bottom_up(path, 0, 3, bottom_up).ok());
}

}  // namespace
}  // namespace trovoplotter
