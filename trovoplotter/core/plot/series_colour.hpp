// The colour of palette entry k: hues a golden-ratio step apart, so that neighbouring entries
// differ clearly. Each plotted series keeps an entry of its own while it is plotted (see
// add_signal_auto), so no two series of the window share a colour.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trovoplotter {

struct LinearRgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

struct Srgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    bool operator==(const Srgb8&) const = default;
};

// HSV(fract(k x 0.618034), 0.85, 0.9), all in single precision, taken as linear-light RGB.
LinearRgb series_linear_colour(std::size_t position);

// The linear colour encoded as 8-bit sRGB, each channel rounded half up, fully opaque.
Srgb8 series_colour(std::size_t position);

// One linear-light channel in [0, 1] as an 8-bit sRGB value, rounded half up (clamped).
std::uint8_t encode_srgb8(float linear);

}  // namespace trovoplotter
