// Font loading. ImGui asserts on a font file it cannot read, so presence is checked first.
#include <trovoplotter/ui/fonts.hpp>

#include <fstream>

namespace trovoplotter {
namespace {

constexpr const char* regular_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* bold_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float body_size = 15.0f;
constexpr float heading_size = 19.0f;

// Latin with its extensions, general punctuation, Greek, the minus sign of the cursor table, and
// the replacement character that stands in for bytes of a file name that are not UTF-8. Must
// outlive the atlas build.
constexpr ImWchar glyph_ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2212, 0x2212, 0xFFFD, 0xFFFD, 0};

bool readable(const char* path) { return std::ifstream(path).good(); }

}  // namespace

ImFont* load_fonts(float scale) {
    ImGuiIO& io = ImGui::GetIO();
    if (!(scale > 0.0f)) scale = 1.0f;
    if (!readable(regular_font)) {
        ImFontConfig config;
        config.SizePixels = 13.0f * scale;
        io.Fonts->AddFontDefault(&config);
        return nullptr;
    }
    io.Fonts->AddFontFromFileTTF(regular_font, body_size * scale, nullptr, glyph_ranges);
    const char* heading = readable(bold_font) ? bold_font : regular_font;
    return io.Fonts->AddFontFromFileTTF(heading, heading_size * scale, nullptr, glyph_ranges);
}

}  // namespace trovoplotter
