// PNG files of window regions, written with stb_image_write.
#include <trovoplotter/ui/png_snapshot.hpp>

#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace trovoplotter {

// Converts a window rectangle to framebuffer pixels, and writes a block of pixels as a PNG file.
// Both functions bridge the same difference: windows and PNG files count rows from the top, the
// framebuffer from the bottom. The first therefore returns `y` measured from the bottom edge, and
// the second expects the bottom row first. They share no state, but a rectangle that comes out
// empty makes the second fail with a message.
PixelRect framebuffer_rect(ImVec2 min, ImVec2 max, ImVec2 scale, int framebuffer_width, int framebuffer_height) {
    // Whole pixels that the rectangle covers, in top-left coordinates first.
    const auto to_pixels = [](float points, float per_point, int limit, bool round_up) {
        // Rounds outwards so that partly covered pixels count: at scale 1.5, a left edge of 10.5
        // gives 15.75 and so 15, a right edge of 20.5 gives 30.75 and so 31. Clamping comes before
        // the cast, which is undefined for values outside int.
        const double pixels = static_cast<double>(points) * per_point;
        const double whole = round_up ? std::ceil(pixels) : std::floor(pixels);
        return static_cast<int>(std::clamp(whole, 0.0, static_cast<double>(limit)));
    };
    const int left = to_pixels(min.x, scale.x, framebuffer_width, false);
    const int right = to_pixels(max.x, scale.x, framebuffer_width, true);
    const int top = to_pixels(min.y, scale.y, framebuffer_height, false);
    const int bottom = to_pixels(max.y, scale.y, framebuffer_height, true);
    PixelRect rect;
    rect.x = left;
    // In a framebuffer 600 high, a bottom edge at 200 from the top becomes y = 400.
    rect.y = framebuffer_height - std::max(bottom, top);
    rect.width = std::max(right - left, 0);
    rect.height = std::max(bottom - top, 0);
    return rect;
}

support::Status write_png_bottom_up(const std::filesystem::path& path, int width, int height,
                                    std::span<const std::uint8_t> rgba) {
    // A negative width would turn into a huge size if cast directly, so it is raised to 0 first.
    const std::size_t row = static_cast<std::size_t>(std::max(width, 0)) * 4;
    if (width <= 0 || height <= 0 || rgba.size() < row * static_cast<std::size_t>(height))
        return support::fail("Cannot save " + path.string() + ": the plot area is empty");
    std::vector<std::uint8_t> top_down(row * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        // With a height of 3, output row 0 is copied from input row 2.
        std::memcpy(top_down.data() + y * row, rgba.data() + (static_cast<std::size_t>(height) - 1 - y) * row, row);
    }
    // The writer returns only success or failure. Clearing errno keeps an older error out of the
    // message.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, top_down.data(), static_cast<int>(row))) {
        const int error = errno;
        return support::fail("Cannot save " + path.string() + (error ? std::string(": ") + std::strerror(error) : ""));
    }
    return support::success();
}

}  // namespace trovoplotter
