// Saving part of what the window shows as a PNG file: the rectangle in framebuffer pixels, and
// the file written from pixels as OpenGL reads them back (bottom row first).
#pragma once

#include <support/result.hpp>

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace trovoplotter {

// A rectangle of framebuffer pixels, counted from the bottom left as OpenGL counts them.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The pixels that show the rectangle [min, max] of ImGui points, clipped to the framebuffer.
// `scale` is ImGui's framebuffer scale (pixels per point).
PixelRect framebuffer_rect(ImVec2 min, ImVec2 max, ImVec2 scale, int framebuffer_width, int framebuffer_height);

// Writes `rgba` (width x height pixels, 4 bytes each, bottom row first) as a PNG, top row first.
support::Status write_png_bottom_up(const std::filesystem::path& path, int width, int height,
                                    std::span<const std::uint8_t> rgba);

}  // namespace trovoplotter
