// Display names of file paths.
#include <trovoplotter/core/app/display_name.hpp>

#include <support/utf8.hpp>

#include <optional>
#include <string_view>

namespace trovoplotter {
namespace {

// The last component of the path's text when it is a plain name. Trailing separators end no
// component ("dir/" ends in "dir"); a path of separators only ends in the root.
std::optional<std::string> normal_last_component(const std::filesystem::path& path) {
    std::string_view text = path.native();
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    const std::size_t slash = text.rfind('/');
    std::string last(slash == std::string_view::npos ? text : text.substr(slash + 1));
    if (last == "." || last == "..") return std::nullopt;
    return last;
}

}  // namespace

std::string display_name(const std::filesystem::path& path) {
    if (auto last = normal_last_component(path)) return support::utf8::to_lossy(*last);
    return support::utf8::to_lossy(path.native());
}

std::string dbc_display_name(const std::filesystem::path& path) {
    if (auto last = normal_last_component(path)) return support::utf8::to_lossy(*last);
    return {};
}

}  // namespace trovoplotter
