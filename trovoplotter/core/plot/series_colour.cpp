// Series colours: golden-ratio hues through the standard HSV conversion, then sRGB encoding.
#include <trovoplotter/core/plot/series_colour.hpp>

#include <cmath>

namespace trovoplotter {

namespace {

constexpr float hue_step = 0.618034f;
constexpr float saturation = 0.85f;
constexpr float brightness = 0.9f;

// Takes h in turns. Hue 0.618034 lies 3.708 sectors round, so sector 3 with f = 0.708 gives p =
// 0.135, q = 0.358 and the colour (0.135, 0.358, 0.9).
LinearRgb hsv_to_rgb(float h, float s, float v) {
    const float sector = std::floor(h * 6.0f);
    const float f = h * 6.0f - sector;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    // The remainder brings h = 1, whose sector is 6, back to the red of sector 0.
    switch (static_cast<int>(sector) % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

}  // namespace

LinearRgb series_linear_colour(std::size_t position) {
    // Single precision on purpose: the hue sequence is defined by float arithmetic.
    const float turns = static_cast<float>(position) * hue_step;
    const float hue = turns - std::floor(turns);
    return hsv_to_rgb(hue, saturation, brightness);
}

std::uint8_t encode_srgb8(float linear) {
    // fmax returns the number when the other operand is NaN, so a NaN channel encodes as 0. The
    // clamp also keeps the scaled value within a byte before the cast.
    const double c = std::fmin(std::fmax(static_cast<double>(linear), 0.0), 1.0);
    // For example, 0.135 takes the power branch: 0.403 x 255 = 102.8, which rounds to 103.
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::floor(encoded * 255.0 + 0.5));
}

Srgb8 series_colour(std::size_t position) {
    const LinearRgb c = series_linear_colour(position);
    return {encode_srgb8(c.r), encode_srgb8(c.g), encode_srgb8(c.b), 255};
}

}  // namespace trovoplotter
