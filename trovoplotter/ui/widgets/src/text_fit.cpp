// Cutting a text in its middle to fit a width.
#include <widgets/text_fit.hpp>

#include <imgui.h>

#include <vector>

namespace widgets {
namespace {

constexpr std::string_view ellipsis = "\u2026";

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

float width_of(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

}  // namespace

std::string elide_middle(std::string_view text, float width) {
    if (width_of(text) <= width) return std::string(text);
    const float room = width - width_of(ellipsis);
    if (room <= 0.0f) return std::string(ellipsis);
    // Where each character starts: the text is only ever cut there.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!continuation_byte(text[i])) starts.push_back(i);
    }
    // The end takes up to a third of the room, the start what is left of it.
    std::size_t tail = text.size();
    for (auto s = starts.rbegin(); s != starts.rend(); ++s) {
        if (width_of(text.substr(*s)) > room / 3.0f) break;
        tail = *s;
    }
    const float tail_width = width_of(text.substr(tail));
    std::size_t head = 0;
    for (std::size_t k = 1; k < starts.size() && starts[k] <= tail; ++k) {
        if (width_of(text.substr(0, starts[k])) + tail_width > room) break;
        head = starts[k];
    }
    return std::string(text.substr(0, head)) + std::string(ellipsis) +
           std::string(text.substr(tail));
}

}  // namespace widgets
