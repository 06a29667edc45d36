// The decoding modal: "Decoding...", the file's name and a spinner, above everything else.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

namespace trovoplotter {

// The popup's name, for tests that look for it.
inline constexpr const char* decoding_modal_id = "##decoding";

// Shows the modal while `file_name` is present and closes it in the first frame it is absent.
// It has no buttons and ignores Escape and clicks beside it. The heading uses `heading_font`
// when given.
void show_decoding_modal(const std::optional<std::string>& file_name, ImFont* heading_font);

}  // namespace trovoplotter
